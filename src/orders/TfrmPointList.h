// The point voucher list page: every point voucher, newest query on the creation date.
#pragma once
#include "framework/TfrmPageGrid.h"

namespace tyke {

class TfrmPointList : public TfrmPageGrid {
    Q_OBJECT
public:
    explicit TfrmPointList(FrameworkContext &context, QWidget *parent = nullptr);
};

} // namespace tyke
