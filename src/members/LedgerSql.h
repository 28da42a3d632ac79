// Statement builders of the member ledger: the SQL that moves a member's stored
// value, credit and points and a product's stock by a relative amount. They run
// nothing but the detail SELECT of the stock builders; the caller executes the text.
#pragma once
#include "engine/Money.h"
#include "engine/ResultSet.h"
#include "members/LedgerOptions.h"

#include <QString>
#include <functional>

namespace tyke {

class Connection;
class Database;

// Stored value goes down by amount (a negative amount gives back). NULL repaired
// first; no trailing " GO ".
QString AccountChangeSql(qint64 memberId, Money amount);
// Remaining credit goes down by amount, as AccountChangeSql.
QString AvailableCreditedChangeSql(qint64 memberId, Money amount);
// The credit line goes down by amount, as AccountChangeSql.
QString CreditedChangeSql(qint64 memberId, Money amount);

// Decreases of balances that must not go below zero: the NULL repair, " GO ", then
// a decrease by the amount (taken as positive) that changes the member's row only
// while at least that much is left. Run with ledger::runGuarded, which refuses when
// the last statement changed no row. No trailing " GO ".
QString AccountDecreaseGuardedSql(qint64 memberId, Money amount);
QString CreditedDecreaseGuardedSql(qint64 memberId, Money amount);
QString AvailableCreditedDecreaseGuardedSql(qint64 memberId, Money amount);
QString PointDecreaseGuardedSql(qint64 memberId, double points);
// Points go up by points; empty when the member's spending (threshold) has not
// reached PointStart while UsePointStart is on, or when point approval is on.
QString PointChangeSql(qint64 memberId, Money threshold, double points, const LedgerOptions &options);

// For the editors' own moves, with the same NULL repair: points spent in an
// exchange (down by points, no point rules: spending is never held back) and
// stock taken by a stock-kept line (down by quantity). Both end with " GO ".
QString PointSpendSql(qint64 memberId, double points);
QString StockTakeSql(qint64 productId, double quantity);

// Stock of every stock-kept line of the exchange voucher / order goes back up by
// the line's quantity. Each statement ends with " GO ". Build while the lines still
// exist. ok (when given) is false when the lines could not be read; the read-failure
// message has then been shown and the text is empty.
QString ExchangeStockRestoreSql(Database &db, qint64 exchangeId, bool *ok = nullptr);
QString SaleStockRestoreSql(Database &db, qint64 saleId, bool *ok = nullptr);

namespace ledger {

// Reads one result; false on failure. Lets the delete run its reads inside its own
// transaction and report a failure once.
using SqlReader = std::function<bool(const QString &sql, ResultSet &out)>;

enum class GuardedRun { Done, Refused, Failed };
// Runs a " GO " batch on the connection inside the caller's transaction; Refused
// when its last statement (the guarded decrease) changed no row. The caller rolls back.
GuardedRun runGuarded(Connection &conn, const QString &batch);

// Stock of a product up by quantity (down for a negative one), NULL repaired first.
QString stockChangeSql(qint64 productId, double quantity);

// The stock restore over a detail table (U_ExchangeD or U_SaleP) of master id.
QString stockRestoreSql(const SqlReader &read, const QString &detailTable, qint64 masterId, bool *ok);

} // namespace ledger

} // namespace tyke
