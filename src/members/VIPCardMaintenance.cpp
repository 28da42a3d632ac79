/*
 * Turns a member row into a plain record, checks a requested card change against it and writes the
 * change to the database. Data flows from the typed text through vipCardLookupSql and
 * vipCardMemberFromRow into VIPCardMember, then together with a VIPCardChange through
 * checkVIPCardChange to saveVIPCardChange. The save does not call the check itself, so the check
 * has to be run first. The record is a snapshot, so the save looks at the card number, the member
 * row and the points again inside its transaction.
 */
#include "members/VIPCardMaintenance.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/ResultSet.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "members/LedgerSql.h"
#include "members/MemoryCardCommands.h"
#include "resources/StringTable.h"

#include <QStringList>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Cards/") + QLatin1String(key)); }

// Fifteen significant digits keep large balances out of exponent form: 1234567 stays 1234567,
// where Qt's default of six would give 1.23457e+06.
QString pointText(double points) { return QString::number(points, 'g', 15); }

QString dateText(const QDate &d) { return sql::quote(d.toString(QStringLiteral("yyyy-MM-dd"))); }

} // namespace

QString vipCardMemberColumns() { return s("MemberColumns"); }

QString vipCardLookupSql(const QString &typed)
{
    // Both values go into one arg call, so a % sequence in the typed text is not taken for a
    // placeholder.
    return s("MemberLookupSql").arg(vipCardMemberColumns(), sql::quote(typed.trimmed()));
}

VIPCardMember vipCardMemberFromRow(const ResultSet &rs, int row)
{
    VIPCardMember m;
    m.id = rs.integer(row, QStringLiteral("ID"));
    m.name = rs.text(row, QStringLiteral("Name"));
    m.vipTypeId = rs.integer(row, QStringLiteral("VIPTypeID"));
    m.vipType = rs.text(row, QStringLiteral("VIPType"));
    m.vipNo = rs.text(row, QStringLiteral("VIPNO"));
    const QVariant use = rs.value(row, QStringLiteral("VIPUse"));
    // A nonzero value of either sign counts as usable, which covers the -1 that saveVIPCardChange
    // writes.
    m.usable = !use.isNull() && use.toLongLong() != 0;
    m.point = rs.number(row, QStringLiteral("Point"));
    m.introPoint = rs.number(row, QStringLiteral("IntroPoint"));
    m.account = Money::fromVariant(rs.value(row, QStringLiteral("Account")));
    m.availableCredited = Money::fromVariant(rs.value(row, QStringLiteral("AvailableCredited")));
    return m;
}

std::optional<qint64> readTypeExchange(Database &db, qint64 typeId)
{
    // A member without a type has nothing to trade in; an empty ID would make the statement invalid.
    if (typeId <= 0)
        return 0;
    ResultSet rs;
    if (!db.OpenQuery(s("TypeExchangeSql").arg(typeId), rs))
        return std::nullopt;
    // A type without a row counts as Exchange 0; nullopt is kept for a failed query.
    return rs.isEmpty() ? 0 : rs.integer(0, QStringLiteral("Exchange"));
}

double proposedUpgradePoints(qint64 currentExchange, qint64 newExchange)
{
    // From Exchange 200 to 500 this gives 300; from 500 to 200 it gives 0, so a downgrade returns
    // no points.
    return newExchange > currentExchange ? double(newExchange - currentExchange) : 0.0;
}

// With cash 100 and an amount corrected from 30 to 50 the result is 120; whatever else the cash
// contains is kept.
Money cashAfterAmountChange(Money cash, Money previous, Money next) { return cash - previous + next; }

// Stops at the first failing rule. Points are tested even without an upgrade, while the number and
// the two amounts count only when their flag is set; cash has no flag of its own.
VIPCardCheck checkVIPCardChange(const VIPCardMember &member, const VIPCardChange &change)
{
    if (member.id <= 0)
        return VIPCardCheck::NoMember;
    if (change.upgrade && change.newTypeId <= 0)
        return VIPCardCheck::NoNewType;
    if (change.pointsToUse < 0)
        return VIPCardCheck::NegativePoints;
    if (change.pointsToUse > member.point)
        return VIPCardCheck::NotEnoughPoints;
    if (change.changeNumber && change.newNumber.trimmed().isEmpty())
        return VIPCardCheck::NoNumber;
    if (change.changeNumber && !card::numberBytes(change.newNumber.trimmed()))
        return VIPCardCheck::NumberTooLong;
    if ((change.topUp && change.topUpAmount.isNegative()) || (change.repay && change.repayAmount.isNegative())
        || change.cash.isNegative())
        return VIPCardCheck::NegativeAmount;
    return VIPCardCheck::Ok;
}

VIPCardSave saveVIPCardChange(Database &db, const VIPCardMember &member, const VIPCardChange &change,
                              const VIPCardSaver &saver)
{
    Connection &conn = db.connection();
    // Opened before the first read, so the number count and the updates belong to one transaction;
    // the early returns below leave without a commit.
    Transaction tx(conn, writeKind(conn));
    if (!tx.isActive())
        return VIPCardSave::Failed;
    const QString id = QString::number(member.id);
    const QString number = change.newNumber.trimmed();

    if (change.changeNumber) {
        // Unique among members, checked where no other desk can slip in between.
        ResultSet rs;
        if (!conn.select(s("NumberCountSql").arg(sql::quote(number), id), rs))
            return VIPCardSave::Failed;
        if (!rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0)
            return VIPCardSave::NumberUsed;
    }

    QStringList sets;
    if (change.upgrade)
        sets << QStringLiteral("VIPTypeID = ") + QString::number(change.newTypeId)
             << QStringLiteral("VIPType = ") + sql::quote(change.newTypeName);
    if (change.changeNumber)
        sets << QStringLiteral("VIPNO = ") + sql::quote(number);
    // Toggles from the state the member was loaded with, not from the row's present value.
    if (change.changeStatus)
        sets << (member.usable ? QStringLiteral("VIPUse = 0") : QStringLiteral("VIPUse = -1"));
    // The row is touched even with nothing to set, so a member deleted meanwhile is noticed.
    if (sets.isEmpty())
        sets << QStringLiteral("ID = ID");
    int changed = 0;
    if (!conn.execute(s("MemberUpdateSql").arg(sets.join(QStringLiteral(", ")), id), &changed))
        return VIPCardSave::Failed;
    if (changed != 1)
        return VIPCardSave::MemberGone;

    QString batch;
    // The change statements take the amount negated: a top-up of 100 is passed as -100, and so is
    // a repayment.
    if (change.topUp && !change.topUpAmount.isZero())
        batch += AccountChangeSql(member.id, -change.topUpAmount) + QStringLiteral(" GO ");
    if (change.repayShown && change.repay && !change.repayAmount.isZero())
        batch += AvailableCreditedChangeSql(member.id, -change.repayAmount) + QStringLiteral(" GO ");

    const QString user = QString::number(saver.userId);
    const QString userName = sql::quote(saver.userName);
    if (!change.cash.isZero()) {
        // The voucher's id is fetched before its statement is built because the statement carries
        // it; zero or less is a failure.
        const int cashId = db.NextID(QStringLiteral("U_CashIn"));
        if (cashId <= 0)
            return VIPCardSave::Failed;
        batch += s("CashInSql").arg(user, id, sql::quote(Database::NewGuid()), QString::number(cashId),
                                    sql::quote(member.name), userName, change.cash.toSqlText(),
                                    sql::quote(s("CashInType")), dateText(saver.today), sql::quote(s("Approved")))
            + QStringLiteral(" GO ");
    }
    if (change.pointsToUse != 0) {
        const int pointId = db.NextID(QStringLiteral("U_Point"));
        if (pointId <= 0)
            return VIPCardSave::Failed;
        batch += s("PointSql").arg(id, user, sql::quote(Database::NewGuid()), QString::number(pointId),
                                   sql::quote(s("PointName")), sql::quote(member.name), dateText(saver.today),
                                   pointText(-change.pointsToUse), sql::quote(s("PointType")), userName,
                                   sql::quote(s("Submitted")))
            + QStringLiteral(" GO ") + s("PointLinkSql").arg(QString::number(pointId), id) + QStringLiteral(" GO ");
        // Last, so the run can tell whether the member still had the points.
        batch += PointDecreaseGuardedSql(member.id, change.pointsToUse);
    }
    if (!batch.isEmpty()) {
        const ledger::GuardedRun run = ledger::runGuarded(conn, batch);
        // The point decrease is the guarded statement, so a refusal with points to spend is
        // reported as too few points. Without points that explanation does not fit, and it counts
        // as a plain failure.
        if (run == ledger::GuardedRun::Refused)
            return change.pointsToUse != 0 ? VIPCardSave::NotEnoughPoints : VIPCardSave::Failed;
        if (run != ledger::GuardedRun::Done)
            return VIPCardSave::Failed;
    }
    return tx.commit() ? VIPCardSave::Saved : VIPCardSave::Failed;
}

IntroClear clearIntroPoints(Database &db, const VIPCardMember &member)
{
    // The negated comparison also catches NaN.
    if (!(member.introPoint > 0))
        return IntroClear::Nothing;
    int changed = 0;
    if (!db.connection().execute(s("ClearIntroSql").arg(pointText(member.introPoint), QString::number(member.id)),
                                 &changed))
        return IntroClear::Failed;
    // The statement carries the points that were shown; when it does not change exactly one row,
    // they are reported as changed meanwhile.
    return changed == 1 ? IntroClear::Cleared : IntroClear::Changed;
}

} // namespace tyke
