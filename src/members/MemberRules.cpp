/*
 * Holds the rules for a member's cards, introducers and points, and builds the SQL that books
 * awards. Apart from grantReferralAward, which works on the database, the functions only compute
 * or return text. It asks the tracker whether an award is due, reads the introducer's payments and
 * any earlier award, takes a new id, runs the batch from referralAwardBatch and tells the tracker
 * after the commit. In R_Point rows for referrals the IntroducerID column holds the id of the
 * introduced member, not of the introducer; lookup, delete and inserts all rely on that.
 */
#include "members/MemberRules.h"

#include "engine/Database.h"
#include "engine/Money.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"

#include <QRegularExpression>
#include <cmath>

namespace tyke {

namespace {
QString num(double v)
{
    // Points are floating values; written plainly with up to four decimals.
    return Money::fromDouble(v).toSqlText();
}
bool isNumberText(const QString &s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

// Appends to a comma-delimited chain and ends it in a comma: an empty chain and 7 give ",7,", and
// ",3," and 7 give ",3,7,". Only an empty chain gains a leading comma; "3" becomes "3,7,".
QString introducerChainFor(const QString &introducerChain, qint64 introducerId)
{
    QString chain = introducerChain.trimmed();
    if (chain.isEmpty())
        chain = QStringLiteral(",");
    if (!chain.endsWith(QLatin1Char(',')))
        chain += QLatin1Char(',');
    return chain + QString::number(introducerId) + QLatin1Char(',');
}

QString normalizedIntro(const QString &intro)
{
    const QString t = intro.trimmed();
    if (t.isEmpty() || t.endsWith(QLatin1Char(',')))
        return t;
    return t + QLatin1Char(',');
}

// Removes the first matching card only: "101,102,101," without 101 gives "102,101,". Blank items
// are dropped on the way, and a blank card removes nothing. The result ends in a comma unless it
// is empty, as normalizedIntro also leaves it.
QString introWithoutCard(const QString &intro, const QString &card)
{
    QStringList kept;
    const QStringList items = intro.split(QLatin1Char(','));
    bool removed = false;
    for (const QString &item : items) {
        if (!removed && item.trimmed() == card.trimmed() && !card.trimmed().isEmpty()) {
            removed = true;
            continue;
        }
        if (!item.trimmed().isEmpty())
            kept << item.trimmed();
    }
    return kept.isEmpty() ? QString() : kept.join(QLatin1Char(',')) + QLatin1Char(',');
}

int memberAge(const QDate &birthday, const QDate &today)
{
    if (!birthday.isValid() || !today.isValid())
        return 0;
    // Divides by the average year length instead of comparing calendar dates: 7305 days give
    // exactly 20, 7304 give 19. Truncation goes toward zero, so a birthday less than a year ahead
    // gives 0.
    return int(std::trunc(double(birthday.daysTo(today)) / 365.25));
}

bool isValidCardNumber(const QString &number)
{
    // The star lets an empty number pass; whether a number is required is not decided here.
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    return digits.match(number.trimmed()).hasMatch();
}

// Undoes an earlier award and books the new one in a single batch. With an approved award of 50
// for member 12 and a new introducer 15, it deletes the old U_Point and R_Point rows, takes 50
// from member 12, inserts the new rows and, when no approval is needed, adds the new points to
// member 15. Each statement ends with " GO ", so further pieces can simply be appended.
QString referralAwardBatch(const ReferralAwardInput &in)
{
    const MemberVoucherContext &m = in.member;
    QString batch;
    if (in.previous) {
        batch += QStringLiteral(" DELETE FROM U_Point WHERE ID = ") + QString::number(in.previous->pointId) + QStringLiteral(" GO ");
        batch += QStringLiteral(" DELETE FROM R_Point WHERE IntroducerID = ") + QString::number(m.memberId) + QStringLiteral(" GO ");
        // Only an approved award was added to the balance, so a pending one is deleted without a
        // subtraction. NULL counts as 0 here.
        if (in.previous->inspected)
            batch += QStringLiteral(" UPDATE U_Member SET IntroPoint = IIF(ISNULL(IntroPoint), 0, IntroPoint) - ")
                + num(in.previous->point) + QStringLiteral(" WHERE ID = ") + QString::number(in.previous->awardedMemberId)
                + QStringLiteral(" GO ");
    }
    const QString name = QStringLiteral("转介绍会员 ") + m.memberName + QStringLiteral(" 奖励积分");
    const QString points = in.points.trimmed();
    if (in.inspectPoint) {
        // A pending award: the two leading zeros fill Closed and Inspected, and the listed values
        // follow the remaining columns by position. IntroPoint is not touched in this branch.
        batch += QStringLiteral(" INSERT INTO U_Point (Closed, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, Name, "
                                "Member, CreateDate, Point, Type, Sales, Operator, InspectingState, SubmitDate) VALUES (0, 0, ")
            + QStringList{QString::number(in.introducerId), QString::number(m.personnelId), QString::number(m.userId),
                          sql::quote(in.newGuid), QString::number(in.newPointId), sql::quote(name),
                          sql::quote(in.introducerName), sql::quote(m.today), points, sql::quote(QStringLiteral("转介绍奖励")),
                          sql::quote(m.personnel), sql::quote(m.userName), sql::quote(QStringLiteral("提交审核")),
                          sql::quote(m.today)}
                  .join(QStringLiteral(", "))
            + QStringLiteral(") GO ");
        batch += QStringLiteral(" INSERT INTO R_Point (PointID, IntroducerID) VALUES (") + QString::number(in.newPointId)
            + QStringLiteral(", ") + QString::number(m.memberId) + QStringLiteral(") GO ");
    } else {
        // An approved award: only Closed has a literal zero in front. Inspected is written as -1,
        // which grantReferralAward later reads as approved because it tests for non-zero, and the
        // member's staff member is entered as both sales person and inspector.
        batch += QStringLiteral(" INSERT INTO U_Point (Closed, InspectorID, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, "
                                "Name, Member, CreateDate, Point, Type, Sales, Operator, Inspector, InspectingState, "
                                "SubmitDate, InspectedDate) VALUES (0, ")
            + QStringList{QString::number(m.personnelId), QStringLiteral("-1"), QString::number(in.introducerId),
                          QString::number(m.personnelId), QString::number(m.userId), sql::quote(in.newGuid),
                          QString::number(in.newPointId), sql::quote(name), sql::quote(in.introducerName),
                          sql::quote(m.today), points, sql::quote(QStringLiteral("转介绍奖励")), sql::quote(m.personnel),
                          sql::quote(m.userName), sql::quote(m.personnel), sql::quote(QStringLiteral("已审核通过")),
                          sql::quote(m.today), sql::quote(m.today)}
                  .join(QStringLiteral(", "))
            + QStringLiteral(") GO ");
        batch += QStringLiteral(" INSERT INTO R_Point (PointID, IntroducerID) VALUES (") + QString::number(in.newPointId)
            + QStringLiteral(", ") + QString::number(m.memberId) + QStringLiteral(") GO ");
        // Relative, after the NULL repair: awards booked meanwhile by another page all count.
        const QString introducer = QString::number(in.introducerId);
        // NULL plus a number stays NULL in SQL, so without this step a first award would be lost.
        batch += QStringLiteral(" UPDATE U_Member SET IntroPoint = 0 WHERE ID = ") + introducer
            + QStringLiteral(" AND IntroPoint IS NULL GO ");
        batch += QStringLiteral(" UPDATE U_Member SET IntroPoint = IntroPoint + ") + num(points.toDouble())
            + QStringLiteral(" WHERE ID = ") + introducer + QStringLiteral(" GO ");
    }
    return batch;
}

// Books a member's starting points in U_Point, with the same pending and approved forms as a
// referral award but for the member itself. R_Point links the row through MemberID here, not
// through IntroducerID, the column existingAwardSql searches. No balance in U_Member changes.
QString initialPointsBatch(const InitialPointsInput &in)
{
    const MemberVoucherContext &m = in.member;
    QString batch;
    if (in.inspectPoint) {
        batch += QStringLiteral(" INSERT INTO U_Point (Closed, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, Name, "
                                "Member, CreateDate, Point, Type, Sales, Operator, InspectingState, SubmitDate) VALUES (0, 0, ")
            + QStringList{QString::number(m.memberId), QString::number(m.personnelId), QString::number(m.userId),
                          sql::quote(in.newGuid), QString::number(in.newPointId), sql::quote(QStringLiteral("会员初始积分")),
                          sql::quote(m.memberName), sql::quote(m.today), num(in.points),
                          sql::quote(QStringLiteral("初始积分")), sql::quote(m.personnel), sql::quote(m.userName),
                          sql::quote(QStringLiteral("提交审核")), sql::quote(m.today)}
                  .join(QStringLiteral(", "))
            + QStringLiteral(") GO ");
    } else {
        batch += QStringLiteral(" INSERT INTO U_Point (Closed, InspectorID, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, "
                                "Name, Member, CreateDate, Point, Type, Sales, Operator, Inspector, InspectingState, "
                                "SubmitDate, InspectedDate) VALUES (0, ")
            + QStringList{QString::number(m.personnelId), QStringLiteral("-1"), QString::number(m.memberId),
                          QString::number(m.personnelId), QString::number(m.userId), sql::quote(in.newGuid),
                          QString::number(in.newPointId), sql::quote(QStringLiteral("会员初始积分")),
                          sql::quote(m.memberName), sql::quote(m.today), num(in.points),
                          sql::quote(QStringLiteral("初始积分")), sql::quote(m.personnel), sql::quote(m.userName),
                          sql::quote(m.personnel), sql::quote(QStringLiteral("已审核通过")), sql::quote(m.today),
                          sql::quote(m.today)}
                  .join(QStringLiteral(", "))
            + QStringLiteral(") GO ");
    }
    batch += QStringLiteral(" INSERT INTO R_Point (PointID, MemberID) VALUES (") + QString::number(in.newPointId)
        + QStringLiteral(", ") + QString::number(m.memberId) + QStringLiteral(") GO ");
    return batch;
}

bool initialPointsDue(const MemberOptions &o, bool newMode, double points, double storedAllPayment)
{
    if (!newMode || o.inspectMember || points <= 0 || !o.useRecommend)
        return false;
    // Reaching pointStart exactly is enough: with 100, stored payments of 99.99 give nothing and
    // 100 qualifies.
    if (o.usePointStart && storedAllPayment < o.pointStart)
        return false;
    return true;
}

bool ReferralAwardTracker::due(const MemberOptions &o, const QString &introducer, qint64 introducerId) const
{
    if (!o.useRecommend || introducer.trimmed().isEmpty() || introducerId == 0)
        return false;
    return introducerId != m_opening && introducerId != m_lastAwarded;
}

QString vipNumberCountSql(const QString &number, qint64 ownId)
{
    // The member's own row is left out, so a member who keeps its number is not counted as a
    // duplicate.
    return QStringLiteral("SELECT Count(*) AS CountID FROM U_Member WHERE VIPNO = ") + sql::quote(number.trimmed())
        + QStringLiteral(" AND ID <> ") + QString::number(ownId);
}

QString secondaryCardOwnerSql(const QString &number, qint64 ownId)
{
    // Commas around both sides make only whole items match: 102 is found in "101,102" but not in
    // "1102".
    return QStringLiteral("SELECT ID, Name, IntroducerIDs, Intro FROM U_Member WHERE ',' + Intro + ',' LIKE ")
        + sql::quote(QStringLiteral("%,") + number.trimmed() + QStringLiteral(",%")) + QStringLiteral(" AND ID <> ")
        + QString::number(ownId);
}

QString existingAwardSql(qint64 ownId)
{
    return QStringLiteral("SELECT U_Point.ID, U_Point.Point, U_Point.Inspected, U_Point.MemberID FROM R_Point INNER JOIN "
                          "U_Point ON R_Point.PointID = U_Point.ID WHERE R_Point.IntroducerID = ")
        + QString::number(ownId);
}

// False means that no award was confirmed, whether none was due, a condition was not met or a
// database step failed; the caller cannot tell these apart from the result.
bool grantReferralAward(Database &db, const MemberOptions &o, ReferralAwardTracker &tracker,
                        const MemberVoucherContext &member, qint64 introducerId, const QString &introducerName)
{
    if (!tracker.due(o, introducerName, introducerId))
        return false;
    // The award amount goes into SQL unquoted: it must be a number.
    if (!isNumberText(o.recommendPoint))
        return false;
    // The reads the award depends on and its writes form one transaction.
    Transaction tx(db.connection(), writeKind(db.connection()));
    if (!tx.isActive())
        return false;
    ResultSet intro;
    if (!db.OpenQuery(QStringLiteral("SELECT AllPayment FROM U_Member WHERE ID = ") + QString::number(introducerId), intro))
        return false;
    if (intro.isEmpty())
        return false;
    if (o.usePointStart && intro.number(0, QStringLiteral("AllPayment")) < o.pointStart)
        return false;
    ReferralAwardInput in;
    in.member = member;
    in.introducerId = introducerId;
    in.introducerName = introducerName;
    in.points = o.recommendPoint;
    in.inspectPoint = o.inspectPoint;
    if (tracker.anyAwardMayExist()) {
        ResultSet prev;
        if (!db.OpenQuery(existingAwardSql(member.memberId), prev))
            return false;
        if (!prev.isEmpty())
            in.previous = ExistingAward{prev.integer(0, QStringLiteral("ID")), prev.number(0, QStringLiteral("Point")),
                                        prev.integer(0, QStringLiteral("Inspected")) != 0,
                                        prev.integer(0, QStringLiteral("MemberID"))};
    }
    // The id is needed before the batch is built, because both the U_Point row and its R_Point
    // link carry it.
    in.newPointId = db.NextID(QStringLiteral("U_Point"));
    if (in.newPointId == 0)
        return false;
    in.newGuid = Database::NewGuid();
    if (!db.ExecuteSql(referralAwardBatch(in)) || !tx.commit())
        return false;
    // Reached only after a successful commit, so a failed attempt is not reported to the tracker
    // as an award.
    tracker.granted(introducerId);
    return true;
}

} // namespace tyke
