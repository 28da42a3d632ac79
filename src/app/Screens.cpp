#include "app/Screens.h"

#include "app/AdminScreens.h"
#include "app/FrameworkScreens.h"
#include "app/AnalysisScreens.h"
#include "app/MemberScreens.h"
#include "app/OrderScreens.h"
#include "app/CardScreens.h"
#include "app/VoucherScreens.h"
#include "app/SmsScreens.h"
#include "shell/TStudioSession.h"

namespace tyke {

void plugInScreens(TStudioSession &studio)
{
    // One line per subsystem, e.g. RegisterMemberScreens(studio); each of them calls
    // studio.mainWindow().setActionHandler("actMemberList", ...) for the actions whose
    // screens it owns. Actions without a screen stay disabled.
    RegisterMemberScreens(studio);
    RegisterOrderScreens(studio);
    RegisterVoucherScreens(studio);
    RegisterFrameworkScreens(studio);
    RegisterSmsScreens(studio);
    RegisterCardScreens(studio);
    RegisterAnalysisScreens(studio);
    RegisterAdminScreens(studio);
}

} // namespace tyke
