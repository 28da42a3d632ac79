// The SMS data module of a sign-in, the SMS workbench and today's reminders on the ribbon.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterSmsScreens(TStudioSession &studio);
} // namespace tyke
