// VIP card maintenance and the IC card reader on the ribbon.
#pragma once

namespace tyke {

class TStudioSession;

void RegisterCardScreens(TStudioSession &studio);

} // namespace tyke
