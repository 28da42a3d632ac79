// Card maintenance of one member: upgrade by points, new card number, card status,
// top-up, credit repayment, the cash received and clearing referral points.
// Balances move by differences inside one transaction; points are spent only
// while the member still has them.
#pragma once
#include "engine/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace tyke {

class Database;
class ResultSet;

struct VIPCardMember {
    qint64 id = 0;
    QString name;
    qint64 vipTypeId = 0;
    QString vipType;
    QString vipNo;
    bool usable = false;        // VIPUse true; NULL and false are not usable
    double point = 0;
    double introPoint = 0;
    Money account;
    Money availableCredited;
    qint64 typeExchange = 0;    // Exchange of the member's current type
};

struct VIPCardChange {
    bool upgrade = false;
    qint64 newTypeId = 0;
    QString newTypeName;
    double pointsToUse = 0;
    bool changeNumber = false;
    QString newNumber;
    bool changeStatus = false;
    bool topUp = false;
    Money topUpAmount;
    bool repayShown = false;    // option UseCreditedPoint
    bool repay = false;
    Money repayAmount;
    Money cash;
};

// Who saves and when (ServerTime's date).
struct VIPCardSaver {
    qint64 userId = 0;
    QString userName;
    QDate today;
};

// The member's columns the dialog reads, and the look-up by name, code, mobile or card number.
QString vipCardMemberColumns();
QString vipCardLookupSql(const QString &typed);
// The member of row 0 of a look-up or select result; the type's Exchange still to read.
VIPCardMember vipCardMemberFromRow(const ResultSet &rs, int row);
// Exchange of a type: 0 for no type, without asking the database.
std::optional<qint64> readTypeExchange(Database &db, qint64 typeId);

// Points an upgrade needs: the new type's Exchange less the current one's, never below 0.
double proposedUpgradePoints(qint64 currentExchange, qint64 newExchange);
// Cash after an amount changed from previous to next.
Money cashAfterAmountChange(Money cash, Money previous, Money next);

enum class VIPCardCheck { Ok, NoMember, NoNewType, NegativePoints, NotEnoughPoints, NoNumber, NumberTooLong, NegativeAmount };
// The checks before a save, in the order the dialog reports them.
VIPCardCheck checkVIPCardChange(const VIPCardMember &member, const VIPCardChange &change);

enum class VIPCardSave { Saved, NotEnoughPoints, NumberUsed, MemberGone, Failed };
// The whole maintenance in one transaction: member columns, stored value and remaining
// credit by difference, the cash voucher, the point voucher with its link and the guarded
// point decrease. Anything but Saved leaves the database as it was.
VIPCardSave saveVIPCardChange(Database &db, const VIPCardMember &member, const VIPCardChange &change,
                              const VIPCardSaver &saver);

// Clears the shown referral points: exactly those are taken off (points awarded since stay).
enum class IntroClear { Cleared, Nothing, Changed, Failed };
IntroClear clearIntroPoints(Database &db, const VIPCardMember &member);

} // namespace tyke
