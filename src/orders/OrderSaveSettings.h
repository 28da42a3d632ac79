// What an order save needs besides the order: the person saving, today, the
// approval switches, the point rules, which payment fields the editor shows and
// the captions its messages name.
#pragma once
#include "members/LedgerOptions.h"
#include "members/MemberRules.h"
#include "orders/OrderCalc.h"
#include "orders/OrderModel.h"

#include <QDate>
#include <QString>

namespace tyke {

struct FrameworkContext;

// Captions of the fields a refused save names (from the field catalogue).
struct OrderCaptions {
    QString name;    // the member's name field
    QString code;    // the order number field
    QString items;   // the item tab
};

struct OrderSaveSettings {
    OrderStage stage = OrderStage::List;
    qint64 userId = 0;           // the person signed in
    QString userName;
    QDate today;
    bool inspectMember = false;
    bool inspectCashIn = false;
    bool inspectPoint = false;
    bool inspectSale = false;
    LedgerOptions ledger;        // PointStart threshold and point approval
    MemberOptions member;        // the referral award
    OrderPointSettings points;
    bool accountShown = true;    // the stored-value payment field is shown
    bool creditShown = false;    // the credit fields are shown (UseCreditedPoint)
    OrderCaptions captions;

    // From the sign-in: options, the person, the catalogue's captions, the clock.
    static OrderSaveSettings fromContext(const FrameworkContext &ctx, OrderStage stage);
};

} // namespace tyke
