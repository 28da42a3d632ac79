// The product screens on the ribbon: product list, package list, point list and the
// product type editor.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterOrderScreens(TStudioSession &studio);
} // namespace tyke
