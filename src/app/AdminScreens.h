// The administration screens on the ribbon: company, departments and staff,
// right groups, backup, restore and database upkeep.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterAdminScreens(TStudioSession &studio);
} // namespace tyke
