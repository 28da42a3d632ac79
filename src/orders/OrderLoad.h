// Finding and loading an order for the order editor: the members (and their
// orders, newest first) a search finds, then the chosen member and order with its
// header, shoots, item lines and photos, each read on its own. Plain reads on a
// connection, so an editor can run them on a reader thread of its own.
#pragma once
#include "orders/OrderModel.h"
#include "orders/PackageLine.h"

#include <QList>
#include <QString>

namespace tyke {

class Connection;

// One row a search found: a member, and (outside the reservation) one of its
// orders, 0 when it has none.
struct OrderCandidate {
    qint64 memberId = 0;
    qint64 orderId = 0;
    QString name, childName, mobile, vipNo;
    QString code, package;       // the order's number and package
    QDate createDate;            // the order's date
    Money accountPayable;
};

// The statement of a search: members only in the reservation, members with their
// orders (newest order first) in the other stages. condition is the query bar's
// " AND ..." text; an empty one finds nothing. At most limit rows.
QString findOrderSql(OrderStage stage, const QString &condition, int limit);
// Runs the search. False when it could not be read (out is then empty).
bool FindOrderCandidates(Connection &conn, OrderStage stage, const QString &condition, QList<OrderCandidate> *out,
                         int limit = 200);

// How a load went. Without the member or the header nothing is loaded; a part
// that could not be read stays empty and is named here.
struct OrderLoadResult {
    bool ok = false;             // member (and header, when an order was asked for) read
    bool shootsRead = true, linesRead = true, photosRead = true;
    QString message;             // the read-failure text, when anything failed
};

// A fresh model for the stage with the member memberId and, outside the
// reservation, the order orderId (0: a new order for the member). The payments of
// this save are empty; the package keeps its stored ID, and its price when the
// package no longer exists is StandardMoney less the extra items.
OrderLoadResult LoadOrder(Connection &conn, OrderStage stage, qint64 memberId, qint64 orderId, OrderModel *out);

// An entry of the package pick list; entry 0 is "自选" (no package, one shoot).
struct PackageChoice {
    qint64 id = 0;
    QString name;
    int growing = 1;
    Money price;
    Money inPrice;
};
// "自选" and the live packages in the order the database returns them.
bool ReadPackageChoices(Connection &conn, QList<PackageChoice> *out);

// A package chosen: every shoot and item row goes, one shoot row per shoot of
// the package (at least one), one item row per package line at the member's
// discount; then the amounts and StandardMoney are computed again.
void ChoosePackage(OrderModel &order, const PackageChoice &package, const QList<PackageLine> &lines);

} // namespace tyke
