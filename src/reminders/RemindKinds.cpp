#include "reminders/RemindKinds.h"
