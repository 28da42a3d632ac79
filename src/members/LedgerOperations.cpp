/*
 * Builds and runs the SQL that moves a member's balance, reverses a voucher's points and removes
 * dependent rows. The builders in the ledger namespace do any reading first and return a " GO "
 * batch, reporting trouble through ok. The functions at the end run that text at once through
 * db.ExecuteSql, while the list delete passes the same texts to runBatch inside its own
 * transaction. An empty text is an error only when ok is false, so ok has to be checked first.
 */
#include "members/LedgerOperations.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "members/LedgerText.h"

namespace tyke {

namespace {

// Holds db by reference, so the reader must not outlive it. The list delete passes a reader over
// its own connection instead.
ledger::SqlReader readerOf(Database &db)
{
    return [&db](const QString &sql, ResultSet &out) { return db.OpenQuery(sql, out); };
}

// Turns " [Point] " into "Point", since the column lookup is made with the plain name; the
// brackets are put back for the SQL.
QString bare(const QString &column)
{
    QString c = column.trimmed();
    if (c.startsWith(QLatin1Char('[')) && c.endsWith(QLatin1Char(']')))
        c = c.mid(1, c.size() - 2);
    return c;
}

} // namespace

namespace ledger {

QString adjustMemberColumnSql(const Connection &conn, const QString &column, qint64 memberId, double value, bool *ok)
{
    // The column name becomes part of the statement: only real member columns pass.
    const QString name = bare(column);
    const ColumnKind kind = conn.columnKind(QStringLiteral("U_Member"), name);
    if (kind == ColumnKind::Unknown) {
        *ok = false;
        return QString();
    }
    *ok = true;
    const QString col = QLatin1Char('[') + name + QLatin1Char(']');
    const QString id = QString::number(memberId);
    // The direction travels as a flag beside the value: 5 adds, -5 subtracts, and 0 takes the
    // subtracting form.
    const bool subtract = !(value > 0);
    const QString term = kind == ColumnKind::Money ? signedTerm(subtract, Money::fromDouble(value))
                                                   : signedTerm(subtract, value);
    // A NULL total would swallow the change; start it from 0.
    return joinBatch({fill(QStringLiteral("ColumnRepair"), {col, col, id}),
                      fill(QStringLiteral("ColumnChange"), {col, col, term, id})});
}

// The sign of points decides the direction. A sale that earned 50 has them subtracted and one
// recorded with -20 has them added, while an exchange that spent 30 has them added back. The
// voucher id matters only for U_Sale, where it finds the referral awards.
QString reverseVoucherPointsSql(const SqlReader &read, qint64 voucherId, qint64 memberId, double points,
                                const QString &table, bool *ok)
{
    *ok = true;
    bool subtract = false;
    if (table == QLatin1String("U_Sale") || table == QLatin1String("U_Point") || table == QLatin1String("U_CashIn"))
        subtract = points > 0; // earned points are taken back
    else if (table == QLatin1String("U_Exchange"))
        subtract = points < 0; // spent points are given back
    QStringList statements;
    if (table == QLatin1String("U_Sale")) {
        // Referral awards that the order gave to an introducer.
        ResultSet awards;
        // A failed read returns before any statement is built, so the order's own points are not
        // reversed without the awards.
        if (!read(fill(QStringLiteral("IntroducerAwards"), {QString::number(voucherId)}), awards)) {
            *ok = false;
            return QString();
        }
        // Each award row gets its own repair and change, so an introducer with two awards on the
        // order is corrected twice, once per amount.
        for (int r = 0; r < awards.rowCount(); ++r) {
            const QString introducer = QString::number(awards.integer(r, QStringLiteral("MemberID")));
            const double award = awards.number(r, QStringLiteral("Point"));
            statements << fill(QStringLiteral("VoucherPointRepair"), {introducer})
                       << fill(QStringLiteral("VoucherPointChange"),
                               {signedTerm(award > 0, award).trimmed().remove(QLatin1Char(' ')), introducer});
        }
    }
    const QString member = QString::number(memberId);
    statements << fill(QStringLiteral("VoucherPointRepair"), {member})
               << fill(QStringLiteral("VoucherPointChange"), {signedTerm(subtract, points), member});
    return joinBatch(statements);
}

// With restoreStock false the lines are not read and the text only deletes. For tables without
// stock lines the flag has no effect.
QString deleteCascadeSql(const SqlReader &read, const QString &table, qint64 id, bool *ok, bool restoreStock)
{
    *ok = true;
    const QString idText = QString::number(id);
    // One id repeated, so that the same list can fill each cascade text below however often it
    // names the id.
    const QStringList ids(16, idText);
    if (table == QLatin1String("U_Exchange")) {
        // The lines' stock is read before the batch deletes them.
        const QString restore = restoreStock ? stockRestoreSql(read, QStringLiteral("U_ExchangeD"), id, ok) : QString();
        // When the lines could not be read the whole text is dropped; otherwise the lines would be
        // deleted and their stock lost.
        return *ok ? fill(QStringLiteral("CascadeExchange"), ids) + QStringLiteral(" GO ") + restore : QString();
    }
    if (table == QLatin1String("U_Member")) {
        // The family members recorded under a member have no life of their own.
        return fill(QStringLiteral("CascadeMember"), ids) + QStringLiteral(" GO DELETE FROM U_Family WHERE MasterID = ")
            + idText;
    }
    if (table == QLatin1String("U_Sale")) {
        if (!restoreStock)
            return fill(QStringLiteral("CascadeSale"), ids);
        // As with exchanges, the lines must be read here, while they still exist.
        const QString restore = stockRestoreSql(read, QStringLiteral("U_SaleP"), id, ok);
        return *ok ? fill(QStringLiteral("CascadeSale"), ids) + QStringLiteral(" GO ") + restore : QString();
    }
    if (table == QLatin1String("U_CashIn"))
        return fill(QStringLiteral("CascadeCashIn"), ids);
    if (table == QLatin1String("U_Point"))
        return fill(QStringLiteral("CascadePoint"), ids); // its links only, never other vouchers
    if (table == QLatin1String("U_Product"))
        return fill(QStringLiteral("CascadeProduct"), ids);
    return QString(); // nothing depends on records of other tables
}

// Rolls nothing back: pieces that ran before the failing one stay in effect until the caller
// undoes its transaction, so a false result must lead to a rollback.
bool runBatch(Connection &conn, const QString &batch)
{
    for (const QString &piece : sql::splitBatch(batch))
        if (!conn.execute(piece))
            return false;
    return true;
}

} // namespace ledger

bool AdjustMemberColumn(Database &db, const QString &column, qint64 memberId, double value)
{
    bool ok = false;
    const QString sql = ledger::adjustMemberColumnSql(db.connection(), column, memberId, value, &ok);
    // A name that is not a member column is the caller's mistake and never reaches SQL.
    return ok && db.ExecuteSql(sql);
}

bool ReverseVoucherPoints(Database &db, qint64 voucherId, qint64 memberId, double points, const QString &table)
{
    bool ok = false;
    const QString sql = ledger::reverseVoucherPointsSql(readerOf(db), voucherId, memberId, points, table, &ok);
    return ok && db.ExecuteSql(sql);
}

// Always restores stock, because it leaves restoreStock at its default of true.
bool DeleteCascade(Database &db, const QString &table, qint64 id)
{
    bool ok = false;
    const QString sql = ledger::deleteCascadeSql(readerOf(db), table, id, &ok);
    if (!ok)
        return false;
    // Empty text with ok true means that nothing depends on the record, which counts as success.
    return sql.isEmpty() || db.ExecuteSql(sql);
}

} // namespace tyke
