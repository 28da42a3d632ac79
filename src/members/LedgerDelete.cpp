#include "members/LedgerDelete.h"

#include "members/LedgerOperations.h"
#include "members/LedgerText.h"
#include "members/PointVoucherRules.h"
#include "members/TouchDates.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

// An order moved money, points and stock only when it was booked, which the
// order save records as approval.
bool orderBooked(const ResultSet &rec)
{
    const QVariant v = rec.value(0, QStringLiteral("Inspected"));
    return !rec.hasColumn(QStringLiteral("Inspected")) || (!v.isNull() && v.toDouble() != 0.0);
}

// What deleting one record gives back to its member, as one batch.
class RecordReversal {
public:
    RecordReversal(const Connection &conn, const ledger::SqlReader &read, const QString &table, const ResultSet &rec)
        : m_conn(conn), m_read(read), m_table(table), m_rec(rec) {}

    QString build(qint64 id, bool *ok)
    {
        *ok = true;
        if (m_table == QLatin1String("U_Exchange")) {
            points(id, QStringLiteral("NameID"), ok);
        } else if (m_table == QLatin1String("U_Point")) {
            // Only an approved voucher moved points; a referral award moved the
            // introducer's referral points, not the points.
            if (!flag(QStringLiteral("Inspected")))
                return QString();
            ResultSet award;
            if (!m_read(ledger::fill(QStringLiteral("AwardLinkRead"), {QString::number(id)}), award)) {
                *ok = false;
                return QString();
            }
            if (!award.isEmpty() && award.integer(0, QStringLiteral("CountID")) > 0)
                adjust(QStringLiteral("IntroPoint"), QStringLiteral("Point"), -1, ok, QStringLiteral("MemberID"));
            else
                points(id, QStringLiteral("MemberID"), ok);
        } else if (m_table == QLatin1String("U_Sale")) {
            points(id, QStringLiteral("NameID"), ok);
            // Spending was raised by the payable amount when the order was booked.
            adjust(QStringLiteral("AllPayment"), QStringLiteral("AccountPayable"), -1, ok);
            adjust(QStringLiteral("Account"), QStringLiteral("Account"), 1, ok);
            // The credit used came off the remaining credit, not off the credit line.
            adjust(QStringLiteral("AvailableCredited"), QStringLiteral("Credited"), 1, ok);
            adjust(QStringLiteral("Number"), QStringLiteral("Number"), 1, ok);
            adjust(QStringLiteral("Point"), QStringLiteral("Exchange"), 1, ok);
        } else if (m_table == QLatin1String("U_CashIn")) {
            // A cash-in grants no points, so none are taken back.
            adjust(QStringLiteral("AllPayment"), QStringLiteral("CashIn"), -1, ok);
        }
        return ledger::joinBatch(m_statements);
    }

private:
    qint64 member(const QString &column) const { return m_rec.integer(0, column); }

    void points(qint64 id, const QString &memberColumn, bool *ok)
    {
        bool good = false;
        m_statements << ledger::reverseVoucherPointsSql(m_read, id, member(memberColumn),
                                                         m_rec.number(0, QStringLiteral("Point")), m_table, &good);
        *ok = *ok && good;
    }

    bool flag(const QString &column) const
    {
        const QVariant v = m_rec.value(0, column);
        return !v.isNull() && v.toDouble() != 0.0;
    }

    // Member column goes up by factor × the record's source column, when both exist.
    void adjust(const QString &memberColumn, const QString &recordColumn, int factor, bool *ok,
                const QString &memberIdColumn = QStringLiteral("NameID"))
    {
        if (!m_rec.hasColumn(recordColumn)
            || m_conn.columnKind(QStringLiteral("U_Member"), memberColumn) == ColumnKind::Unknown)
            return;
        bool good = false;
        m_statements << ledger::adjustMemberColumnSql(m_conn, memberColumn, member(memberIdColumn),
                                                       factor * m_rec.number(0, recordColumn), &good);
        *ok = *ok && good;
    }

    const Connection &m_conn;
    const ledger::SqlReader &m_read;
    const QString &m_table;
    const ResultSet &m_rec;
    QStringList m_statements;
};

} // namespace

DeleteOutcome DeleteGridRecord(Database &db, const QString &table, const QList<qint64> &ids,
                               const DeletePrompts &prompts)
{
    if (ids.isEmpty())
        return DeleteOutcome::Declined;
    if (table == QLatin1String("U_Point")) {
        // A voucher an order, exchange or receipt wrote goes with that voucher only:
        // deleting it here would take its points back a second time later.
        for (const qint64 id : ids) {
            bool ok = false;
            const bool linked = isLinkedPointVoucher(db.connection(), id, &ok);
            if (!ok || linked) {
                if (prompts.inform)
                    prompts.inform(ok ? Str(QStringLiteral("Ledger/LinkedPointVoucher")) : messages::kReadFailed);
                return DeleteOutcome::Refused;
            }
        }
    }
    if (!prompts.confirm || !prompts.confirm(Str(QStringLiteral("Ledger/DeleteQuestion"))))
        return DeleteOutcome::Declined;

    Connection &conn = db.connection();
    Transaction tx(conn);
    // Undo first, then tell: the question box must not hold the transaction open.
    auto fail = [&]() {
        tx.rollback();
        if (prompts.inform)
            prompts.inform(messages::kWriteFailed);
        return DeleteOutcome::Failed;
    };
    // The table name becomes part of the statements: only tables of the database pass.
    if (!conn.hasTable(table) || !tx.isActive())
        return fail();
    const ledger::SqlReader read = [&conn](const QString &sql, ResultSet &out) { return conn.select(sql, out); };

    for (const qint64 id : ids) {
        const QString idText = QString::number(id);
        ResultSet rec;
        if (!read(ledger::fill(QStringLiteral("RecordRead"), {table, idText}), rec))
            return fail();
        if (rec.isEmpty())
            continue; // already deleted elsewhere: nothing of it is left to undo
        bool ok = false;
        // An exchange still waiting for approval took neither points nor stock:
        // nothing is given back for it. One an older program booked without
        // approving it is known by its link to its point voucher.
        bool applied = true;
        if (table == QLatin1String("U_Exchange")) {
            const QVariant inspected = rec.value(0, QStringLiteral("Inspected"));
            ResultSet link;
            if (!read(ledger::fill(QStringLiteral("ExchangeLinkRead"), {idText}), link))
                return fail();
            applied = (!inspected.isNull() && inspected.toDouble() != 0.0)
                || (!link.isEmpty() && link.integer(0, QStringLiteral("CountID")) > 0);
        } else if (table == QLatin1String("U_Sale")) {
            // An order saved while orders waited for approval was never booked.
            applied = orderBooked(rec);
        }
        const QString reversal = applied ? RecordReversal(conn, read, table, rec).build(id, &ok) : QString();
        if ((applied && !ok) || !ledger::runBatch(conn, reversal))
            return fail();
        if (!conn.execute(ledger::fill(QStringLiteral("RecordDelete"), {table, idText})))
            return fail();
        const QString cascade = ledger::deleteCascadeSql(read, table, id, &ok, applied);
        if (!ok || !ledger::runBatch(conn, cascade))
            return fail();
        // The member's first and latest contact follow the contacts that are left.
        if (table == QLatin1String("U_Touch") && rec.integer(0, QStringLiteral("NameID")) > 0
            && !ledger::runBatch(conn, touchDatesRecomputeSql(rec.integer(0, QStringLiteral("NameID")))))
            return fail();
    }
    if (!tx.commit())
        return fail();
    return DeleteOutcome::Deleted;
}

} // namespace tyke
