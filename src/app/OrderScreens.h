// The product and order screens on the ribbon: the order editor of each stage, the order
// list, product list, package list, point list and the
// product type editor.
#pragma once

namespace tyke {
class TStudioSession;
void RegisterOrderScreens(TStudioSession &studio);
} // namespace tyke
