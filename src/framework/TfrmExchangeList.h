// The point-exchange voucher list with its lines: opens on today's vouchers.
#pragma once
#include "framework/TfrmPageGridTab.h"

namespace tyke {

class TfrmExchangeList : public TfrmPageGridTab {
    Q_OBJECT
public:
    explicit TfrmExchangeList(FrameworkContext &context, QWidget *parent = nullptr);
};

} // namespace tyke
