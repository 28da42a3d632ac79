// The framework's own screens on the ribbon: the cash-in and exchange lists and
// the two customisation dialogs.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterFrameworkScreens(TStudioSession &studio);
} // namespace tyke
