/*
 * Builds the SQL for member balances, points and stock, and runs the guarded kind. Each change is
 * preceded by a repair statement for the same column, joined with " GO ". The plain builders apply
 * a signed amount, whereas the guarded ones take a decrease that runGuarded accepts only if its
 * last statement changed exactly one row. PointSpendSql and the stock builders end in " GO " so
 * that more text can follow directly.
 */
#include "members/LedgerSql.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "members/LedgerText.h"

#include <cmath>

namespace tyke {

namespace {

// The column name also selects the statement texts, for example "AccountRepair" and
// "AccountChange". The sign runs opposite to adjustMemberColumnSql: here 25 lowers the balance and
// -25 raises it.
QString memberMoneyChange(const QString &column, qint64 memberId, Money amount)
{
    const QString id = QString::number(memberId);
    // The balance goes down by a positive amount.
    return ledger::fill(column + QStringLiteral("Repair"), {id}) + QStringLiteral(" GO ")
        + ledger::fill(column + QStringLiteral("Change"), {ledger::signedTerm(amount > Money(), amount), id});
}

// The Decrease statement has to stay the last piece, because runGuarded judges the batch by the
// row count of that piece.
QString guardedDecrease(const QString &column, qint64 memberId, const QString &amount)
{
    const QString id = QString::number(memberId);
    return ledger::fill(column + QStringLiteral("Repair"), {id}) + QStringLiteral(" GO ")
        + ledger::fill(column + QStringLiteral("Decrease"), {amount, id, amount});
}

bool isTrue(const QVariant &v)
{
    // Flags: any non-zero value is true; NULL is false.
    return !v.isNull() && v.toDouble() != 0.0;
}

} // namespace

QString AccountChangeSql(qint64 memberId, Money amount)
{
    return memberMoneyChange(QStringLiteral("Account"), memberId, amount);
}

QString AvailableCreditedChangeSql(qint64 memberId, Money amount)
{
    return memberMoneyChange(QStringLiteral("AvailableCredited"), memberId, amount);
}

QString CreditedChangeSql(qint64 memberId, Money amount)
{
    return memberMoneyChange(QStringLiteral("Credited"), memberId, amount);
}

// The sign is dropped, so 40 and -40 both mean a decrease of 40; the other guarded builders do the
// same.
QString AccountDecreaseGuardedSql(qint64 memberId, Money amount)
{
    return guardedDecrease(QStringLiteral("Account"), memberId, amount.abs().toSqlText());
}

QString CreditedDecreaseGuardedSql(qint64 memberId, Money amount)
{
    return guardedDecrease(QStringLiteral("Credited"), memberId, amount.abs().toSqlText());
}

QString AvailableCreditedDecreaseGuardedSql(qint64 memberId, Money amount)
{
    return guardedDecrease(QStringLiteral("AvailableCredited"), memberId, amount.abs().toSqlText());
}

QString PointDecreaseGuardedSql(qint64 memberId, double points)
{
    return guardedDecrease(QStringLiteral("Point"), memberId, ledger::quantityText(std::fabs(points)));
}

// Positive points raise the total here. Empty text means there is nothing to run, not that
// something failed.
QString PointChangeSql(qint64 memberId, Money threshold, double points, const LedgerOptions &options)
{
    // With a start value of 100, a threshold of 80 gives no change, while exactly 100 passes.
    if (options.usePointStart && options.pointStart > threshold)
        return QString();
    if (options.inspectPoint)
        return QString();
    const QString id = QString::number(memberId);
    return ledger::fill(QStringLiteral("PointRepair"), {id}) + QStringLiteral(" GO ")
        + ledger::fill(QStringLiteral("PointChange"), {ledger::signedTerm(!(points > 0), points), id});
}

// Positive points lower the total, the reverse of PointChangeSql, and neither the start value nor
// the approval option is consulted.
QString PointSpendSql(qint64 memberId, double points)
{
    const QString id = QString::number(memberId);
    return ledger::fill(QStringLiteral("PointRepair"), {id}) + QStringLiteral(" GO ")
        + ledger::fill(QStringLiteral("PointChange"), {ledger::signedTerm(points > 0, points), id})
        + QStringLiteral(" GO ");
}

// Taking 3 passes -3 on, which stockChangeSql turns into a subtraction.
QString StockTakeSql(qint64 productId, double quantity)
{
    return ledger::stockChangeSql(productId, -quantity);
}

// Reads the exchange's lines at once and returns text to run later, so it must be called before
// those lines are deleted.
QString ExchangeStockRestoreSql(Database &db, qint64 exchangeId, bool *ok)
{
    auto read = [&db](const QString &sql, ResultSet &out) { return db.OpenQuery(sql, out); };
    return ledger::stockRestoreSql(read, QStringLiteral("U_ExchangeD"), exchangeId, ok);
}

QString SaleStockRestoreSql(Database &db, qint64 saleId, bool *ok)
{
    auto read = [&db](const QString &sql, ResultSet &out) { return db.OpenQuery(sql, out); };
    return ledger::stockRestoreSql(read, QStringLiteral("U_SaleP"), saleId, ok);
}

namespace ledger {

// Pieces that ran before a Failed or Refused result are not undone here; that is left to the
// caller.
GuardedRun runGuarded(Connection &conn, const QString &batch)
{
    const QStringList pieces = sql::splitBatch(batch);
    for (int i = 0; i < pieces.size(); ++i) {
        int changed = 0;
        if (!conn.execute(pieces[i], &changed))
            return GuardedRun::Failed;
        // Only the last piece is counted, since a repair may rightly change no row. Zero rows or
        // more than one both give Refused.
        if (i == pieces.size() - 1 && changed != 1)
            return GuardedRun::Refused;
    }
    return GuardedRun::Done;
}

// A positive quantity raises the stock. The leading space and closing " GO " let several of these
// texts be strung together, as stockRestoreSql does.
QString stockChangeSql(qint64 productId, double quantity)
{
    const QString product = QString::number(productId);
    // A product without a stock count starts from 0 rather than staying NULL.
    return QLatin1Char(' ') + fill(QStringLiteral("StockRepair"), {product}) + QStringLiteral(" GO ")
        + fill(QStringLiteral("StockChange"), {signedTerm(!(quantity > 0), quantity), product}) + QStringLiteral(" GO ");
}

// Any table other than U_ExchangeD is read as sale lines. ok may be null, but then a failed read
// looks the same as a voucher without stock lines: both return empty text.
QString stockRestoreSql(const SqlReader &read, const QString &detailTable, qint64 masterId, bool *ok)
{
    const QString select = fill(detailTable == QLatin1String("U_ExchangeD") ? QStringLiteral("ExchangeLines")
                                                                            : QStringLiteral("SaleLines"),
                                {QString::number(masterId)});
    ResultSet lines;
    if (!read(select, lines)) {
        if (ok)
            *ok = false;
        return QString();
    }
    QString out;
    for (int r = 0; r < lines.rowCount(); ++r) {
        // Lines not flagged as stock goods give nothing back. Two lines of one product, with 2 and
        // 3 pieces, produce two changes that add up to 5.
        if (!isTrue(lines.value(r, QStringLiteral("Stocks"))))
            continue;
        out += stockChangeSql(lines.integer(r, QStringLiteral("NameID")), lines.number(r, QStringLiteral("Number")));
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace ledger

} // namespace tyke
