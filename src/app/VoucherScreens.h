// The voucher screens of the member centre: cash-in, point and contact editors for
// their lists, the point plan and the contact action on the ribbon.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterVoucherScreens(TStudioSession &studio);
} // namespace tyke
