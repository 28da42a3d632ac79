// The member screens on the ribbon: member list, new member and the VIP type editor.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterMemberScreens(TStudioSession &studio);
} // namespace tyke
