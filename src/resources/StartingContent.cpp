#include "resources/StartingContent.h"

#include "engine/StudioSchema.h"

namespace tyke {

SchemaDefinition mainDatabaseDefinition()
{
    return studioMainSchema();
}

SchemaDefinition smsDatabaseDefinition()
{
    return studioSmsSchema();
}

} // namespace tyke
