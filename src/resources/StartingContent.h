// The rows a new studio database holds before first use, attached to the schema.
#pragma once
#include "engine/SchemaDefinition.h"

namespace tyke {
// The main and SMS schemas with their starting content.
SchemaDefinition mainDatabaseDefinition();
SchemaDefinition smsDatabaseDefinition();
} // namespace tyke
