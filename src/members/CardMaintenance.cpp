/*
 * Turns the difference between a card as loaded and as edited into SQL and runs it. Plain columns
 * share one UPDATE with absolute values, while the two balances follow as relative statements of
 * their own. Writing checks a new card number first, then runs the list in order and stops at the
 * first failure or refusal; statements before that point have already run, which is why the
 * caller's transaction has to be rolled back.
 */
#include "members/CardMaintenance.h"

#include "engine/Connection.h"
#include "engine/ResultSet.h"
#include "engine/SqlText.h"
#include "members/LedgerOperations.h"
#include "members/LedgerSql.h"
#include "members/MemberRules.h"
#include "resources/StringTable.h"

#include <QStringList>
#include <cmath>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("CashIn/") + QLatin1String(key)); }

QDate dateOf(const QVariant &v)
{
    // Null gives an invalid date, which stands for no date. Text is cut to its first 10
    // characters, so "2024-03-05 00:00:00" still parses.
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Money difference now - loaded, an empty value counting as none.
Money differenceOf(const std::optional<Money> &loaded, const std::optional<Money> &now)
{
    // From none to 50 gives 50, and clearing 50 gives -50. From none to zero gives zero, so no
    // statement is written for it.
    return now.value_or(Money()) - loaded.value_or(Money());
}

// A balance moved by d: up through the relative statement, down guarded.
void moveBalance(QList<CardStatement> &out, const QString &column, qint64 memberId, Money d)
{
    // Raising 100 to 130 passes -30 to the ledger statement. Lowering 100 to 80 passes 20 to the
    // guarded one and names the column, which marks the statement as guarded and lets a refusal be
    // reported.
    if (d.isZero())
        return;
    const bool account = column == QLatin1String("Account");
    if (d > Money()) {
        // The ledger's statements go down by their amount.
        out.append({account ? AccountChangeSql(memberId, -d) : CreditedChangeSql(memberId, -d), QString()});
    } else {
        out.append({account ? AccountDecreaseGuardedSql(memberId, d.abs()) : CreditedDecreaseGuardedSql(memberId, d.abs()),
                    column});
    }
}

} // namespace

QString MemberCard::loadSql(qint64 memberId)
{
    return s("CardSql").arg(memberId);
}

MemberCard MemberCard::fromRow(const ResultSet &rs, int row)
{
    MemberCard c;
    auto v = [&](const char *column) { return rs.value(row, QLatin1String(column)); };
    c.vipTypeId = rs.integer(row, QStringLiteral("VIPTypeID"));
    c.vipType = rs.text(row, QStringLiteral("VIPType"));
    c.vipNo = rs.text(row, QStringLiteral("VIPNO"));
    c.vipDate = dateOf(v("VIPDate"));
    // Any number other than zero counts as in use, including the -1 that the update writes; null
    // counts as not in use.
    c.vipUse = !v("VIPUse").isNull() && v("VIPUse").toDouble() != 0.0;
    // Null leaves the optional unset. For times and discount, unset and 0 therefore differ, and
    // going from one to the other is written.
    if (!v("Account").isNull())
        c.account = Money::fromVariant(v("Account"));
    if (!v("Credited").isNull())
        c.credited = Money::fromVariant(v("Credited"));
    if (!v("Times").isNull())
        c.times = v("Times").toLongLong();
    if (!v("Discount").isNull())
        c.discount = v("Discount").toDouble();
    return c;
}

QList<CardStatement> cardMaintenanceStatements(qint64 memberId, const MemberCard &loaded, const MemberCard &now)
{
    QStringList sets;
    // Type name and id are written together when either differs, so the row cannot pair a new id
    // with an old name.
    if (now.vipTypeId != loaded.vipTypeId || now.vipType != loaded.vipType) {
        sets << QStringLiteral("VIPType = ") + (now.vipType.isEmpty() ? QStringLiteral("NULL") : sql::quote(now.vipType));
        sets << QStringLiteral("VIPTypeID = ") + (now.vipTypeId ? QString::number(now.vipTypeId) : QStringLiteral("NULL"));
    }
    if (now.vipUse != loaded.vipUse)
        sets << QStringLiteral("VIPUse = ") + (now.vipUse ? QStringLiteral("-1") : QStringLiteral("0"));
    if (now.vipNo != loaded.vipNo)
        sets << QStringLiteral("VIPNO = ") + (now.vipNo.isEmpty() ? QStringLiteral("NULL") : sql::quote(now.vipNo));
    if (now.vipDate != loaded.vipDate)
        sets << QStringLiteral("VIPDate = ")
                + (now.vipDate.isValid() ? sql::quote(now.vipDate.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL"));
    if (now.times != loaded.times)
        sets << QStringLiteral("Times = ") + (now.times ? QString::number(*now.times) : QStringLiteral("NULL"));
    // QString::number writes a decimal point whatever the locale, so 0.85 cannot turn into two SQL
    // values through a comma.
    if (now.discount != loaded.discount)
        sets << QStringLiteral("Discount = ") + (now.discount ? QString::number(*now.discount, 'g', 15) : QStringLiteral("NULL"));

    QList<CardStatement> out;
    // With nothing changed the list stays empty, and the write then reports Written without
    // running a statement.
    if (!sets.isEmpty())
        out.append({QStringLiteral("UPDATE U_Member SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ")
                        + QString::number(memberId),
                    QString()});
    moveBalance(out, QStringLiteral("Account"), memberId, differenceOf(loaded.account, now.account));
    moveBalance(out, QStringLiteral("Credited"), memberId, differenceOf(loaded.credited, now.credited));
    return out;
}

CardWriteResult writeCardMaintenance(Connection &conn, qint64 memberId, const MemberCard &loaded, const MemberCard &now)
{
    CardWriteResult r;
    // A cleared or unchanged number skips the query, so any number of members may have none.
    if (now.vipNo != loaded.vipNo && !now.vipNo.isEmpty()) {
        // A card number belongs to one member; read inside the save's transaction.
        ResultSet rs;
        if (!conn.select(vipNumberCountSql(now.vipNo, memberId), rs)) {
            r.outcome = CardWrite::Failed;
            return r;
        }
        if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0) {
            r.outcome = CardWrite::NumberUsed;
            r.column = QStringLiteral("VIPNO");
            return r;
        }
    }
    for (const CardStatement &st : cardMaintenanceStatements(memberId, loaded, now)) {
        // An unguarded batch only has to run. A guarded one can also run and be refused, and the
        // column is passed on so that the caller can say which balance was too low.
        if (st.guardedColumn.isEmpty()) {
            if (!ledger::runBatch(conn, st.sql)) {
                r.outcome = CardWrite::Failed;
                return r;
            }
            continue;
        }
        switch (ledger::runGuarded(conn, st.sql)) {
        case ledger::GuardedRun::Done:
            break;
        case ledger::GuardedRun::Refused:
            r.outcome = CardWrite::Refused;
            r.column = st.guardedColumn;
            return r;
        case ledger::GuardedRun::Failed:
            r.outcome = CardWrite::Failed;
            return r;
        }
    }
    return r;
}

} // namespace tyke
