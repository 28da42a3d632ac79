// Where the screens of every subsystem are plugged into the main window.
#pragma once

namespace tyke {
class TStudioSession;
// Calls each subsystem's registration (TfrmMain::setActionHandler for its actions).
void plugInScreens(TStudioSession &studio);
} // namespace tyke
