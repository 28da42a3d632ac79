/*
 * Stops a file job when the open studio is on a server; false, also given for a null dm, lets it
 * proceed.
 */
#include "foundation/ServerUpkeep.h"

#include "foundation/MessageBoxes.h"
#include "foundation/TdmPublic.h"
#include "resources/StringTable.h"

namespace tyke {

bool refuseFileUpkeepOnServer(TdmPublic *dm, QWidget *parent)
{
    if (!dm || !dm->onServer())
        return false;
    ShowInformation(parent, Str(QStringLiteral("Database/ServerUpkeep")).arg(dm->location().serverLabel()));
    return true;
}

} // namespace tyke
