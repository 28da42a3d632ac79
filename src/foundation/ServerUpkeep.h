// Backup, restore and compaction work on the studio's file. A studio on a
// server has no file here: copying or replacing the unused local one would only
// look like success, so these say where the job is done instead.
#pragma once

class QWidget;

namespace tyke {

class TdmPublic;

// True (after telling the person) when the open studio is on a server.
bool refuseFileUpkeepOnServer(TdmPublic *dm, QWidget *parent);

} // namespace tyke
