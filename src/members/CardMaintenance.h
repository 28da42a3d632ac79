// The member's card as a receipt maintains it: what was loaded, what the person
// made of it, and the statements that write only the difference.
#pragma once
#include "engine/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace tyke {

class Connection;
class ResultSet;

struct MemberCard {
    qint64 vipTypeId = 0;           // 0: no type
    QString vipType;
    QString vipNo;
    QDate vipDate;                  // invalid: no date
    bool vipUse = false;
    std::optional<Money> account;   // stored value
    std::optional<Money> credited;  // credit line
    std::optional<qint64> times;
    std::optional<double> discount;

    // The member's card by the load statement.
    static QString loadSql(qint64 memberId);
    static MemberCard fromRow(const ResultSet &rs, int row);
};

// The statements that bring the member's card from loaded to now, for the values
// that differ only. Stored value and credit line move by the difference through
// the ledger's relative statements (a top-up booked meanwhile is kept); a
// decrease is guarded so that neither goes below zero.
struct CardStatement {
    QString sql;            // a " GO " batch
    QString guardedColumn;  // not empty: the batch's last statement must change the row
};
QList<CardStatement> cardMaintenanceStatements(qint64 memberId, const MemberCard &loaded, const MemberCard &now);

enum class CardWrite { Written, NumberUsed, Refused, Failed };
struct CardWriteResult {
    CardWrite outcome = CardWrite::Written;
    QString column; // NumberUsed: "VIPNO"; Refused: the balance that would go below zero
};
// Runs the statements inside the caller's transaction, after checking that a
// changed card number is held by no other member. The caller rolls back on
// anything but Written.
CardWriteResult writeCardMaintenance(Connection &conn, qint64 memberId, const MemberCard &loaded,
                                     const MemberCard &now);

} // namespace tyke
