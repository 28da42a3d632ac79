// The member panel's part of an order save: a new member's insert, the columns of
// a stored member that the person changed, and its balances moved by difference.
#pragma once
#include "orders/OrderModel.h"

#include <QList>
#include <QString>

namespace tyke {

// The approval columns a saved record gets: with approval on it waits
// ("提交审核"), otherwise it is approved at once by the given person.
struct ApprovalValues {
    bool waits = false;
    qint64 inspectorId = 0;
    QString inspector;
    QDate today;
};

// A ledger move: a " GO " batch, and for a decrease that must not take a balance
// below zero the message the save is refused with when its last statement
// changes no row.
struct LedgerStep {
    QString sql;
    bool guarded = false;
    QString refusal;
};

struct NewMemberValues {
    qint64 id = 0;
    QString guid;
    qint64 personnelId = 0;    // in charge of the member: the order's sales person
    QString personnel;
    qint64 userId = 0;         // the person signed in
    QString userName;
    ApprovalValues approval;
};

// The insert of a new member with the panel's values; spending totals start at 0
// and the buy dates are left to the booking that counts the purchase.
QString orderMemberInsertSql(const OrderMemberFields &f, const NewMemberValues &v);

// The update of a stored member: only the columns whose value differs from the
// one loaded (PYCode with the name, Age with the birthday), then the approval
// columns. Balances are not among them. Empty when the person changed nothing.
QString orderMemberUpdateSql(qint64 memberId, const OrderMemberFields &now, const OrderMemberFields &loaded,
                             const ApprovalValues &approval);

// Stored value, credit line and credit left moved by what the person changed
// (now - loaded): increases relative, decreases guarded.
QList<LedgerStep> orderMemberBalanceSteps(qint64 memberId, const OrderMemberFields &now,
                                          const OrderMemberFields &loaded, const QString &memberName);

// The secondary-card list with the trailing comma the store keeps ("" stays "").
QString savedIntro(const QString &intro);

} // namespace tyke
