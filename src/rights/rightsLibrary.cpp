// Subsystem library anchor; classes arrive with their issues.
