// The cash-in voucher list: opens on today's vouchers.
#pragma once
#include "framework/TfrmPageGrid.h"

namespace tyke {

class TfrmCashInList : public TfrmPageGrid {
    Q_OBJECT
public:
    explicit TfrmCashInList(FrameworkContext &context, QWidget *parent = nullptr);
};

} // namespace tyke
