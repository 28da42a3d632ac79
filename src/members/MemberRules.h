// The member editor's rules that decide: referrer chains, secondary cards, the
// referral award and the initial-points voucher, age, and the save checks.
#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tyke {

class Database;

// The option values these rules read (global scope).
struct MemberOptions {
    bool useRecommend = false;     // "UseRecommend"
    QString recommendPoint;        // "RecommendPoint", written into SQL as stored (checked numeric)
    bool usePointStart = false;    // "UsePointStart"
    double pointStart = 0;         // "PointStart"
    bool inspectPoint = false;     // "InspectPoint"
    bool inspectMember = false;    // "InspectMember"
};

// Referrer chain of a member introduced by `introducerId` whose own chain is `introducerChain`
// (NULL/empty reads as ","): ",3," + 7 -> ",3,7,".
QString introducerChainFor(const QString &introducerChain, qint64 introducerId);
// A secondary-card list with the final comma the store keeps: "55,66" -> "55,66,".
QString normalizedIntro(const QString &intro);
// The secondary-card list without one card ("1001,1002," less 1002 -> "1001,"); other entries kept.
QString introWithoutCard(const QString &intro, const QString &card);
// Whole years between birthday and today (days / 365.25, integer part).
int memberAge(const QDate &birthday, const QDate &today);
// Card numbers are digits only.
bool isValidCardNumber(const QString &number);

// What the award and the initial-points voucher need to know about the member and the user.
struct MemberVoucherContext {
    qint64 memberId = 0;
    QString memberName;
    qint64 personnelId = 0;   // the staff member in charge of the member
    QString personnel;
    qint64 userId = 0;        // the logged-in user
    QString userName;
    QString today;            // "yyyy-MM-dd"
};

// An award already written for this member (found through R_Point.IntroducerID).
struct ExistingAward {
    qint64 pointId = 0;
    double point = 0;
    bool inspected = false;
    qint64 awardedMemberId = 0; // the introducer who received it
};

struct ReferralAwardInput {
    MemberVoucherContext member;
    qint64 introducerId = 0;
    QString introducerName;
    QString points;                  // RecommendPoint
    bool inspectPoint = false;
    qint64 newPointId = 0;
    QString newGuid;
    std::optional<ExistingAward> previous;
};
// The " GO "-separated award batch.
QString referralAwardBatch(const ReferralAwardInput &in);

struct InitialPointsInput {
    MemberVoucherContext member;
    double points = 0;
    bool inspectPoint = false;
    qint64 newPointId = 0;
    QString newGuid;
};
// The initial-points voucher appended to the member's save batch.
QString initialPointsBatch(const InitialPointsInput &in);

// Whether the initial-points voucher is written for a new member.
bool initialPointsDue(const MemberOptions &o, bool newMode, double points, double storedAllPayment);

// Leaving the card number: the award is granted once per new introducer.
class ReferralAwardTracker {
public:
    explicit ReferralAwardTracker(qint64 openingIntroducerId = 0) : m_opening(openingIntroducerId) {}
    qint64 openingIntroducer() const { return m_opening; }
    bool due(const MemberOptions &o, const QString &introducer, qint64 introducerId) const;
    void granted(qint64 introducerId) { m_lastAwarded = introducerId; }
    bool anyAwardMayExist() const { return m_opening != 0 || m_lastAwarded != 0; }

private:
    qint64 m_opening = 0;
    qint64 m_lastAwarded = 0;
};

// Statements the editor runs while the record is open.
QString vipNumberCountSql(const QString &number, qint64 ownId);
QString secondaryCardOwnerSql(const QString &number, qint64 ownId);
QString existingAwardSql(qint64 ownId);

// Runs the award for a member now (its own transaction): reads the introducer, honours
// UsePointStart, replaces an earlier award of this member. True when something was granted.
bool grantReferralAward(Database &db, const MemberOptions &o, ReferralAwardTracker &tracker,
                        const MemberVoucherContext &member, qint64 introducerId, const QString &introducerName);

} // namespace tyke
