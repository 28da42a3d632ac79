// What an exchange of points for goods writes: its lines, the point voucher that
// records the points spent, and the stock its lines take. The member's points move
// separately, guarded, so that they are never overdrawn.
#pragma once
#include "engine/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace tyke {

struct ExchangeLine {
    qint64 productId = 0;
    qint64 typeId = 0;
    bool stocks = false; // the product keeps stock
    QString name;
    QString unit;
    double number = 0;   // quantity; negative gives goods back
    double point = 0;    // points per unit
    QString remark;
};

// Points of a line: quantity × points per unit, at stored precision.
Money exchangeLineAmount(double number, double point);
Money exchangeTotal(const QList<ExchangeLine> &lines);

// The card has run past its validity: more whole days from the card date to the
// voucher date than Times (a Times that is no number counts as 65535). Never
// expired when the card date or Times is missing.
bool exchangeCardExpired(const QVariant &cardDate, const QVariant &times, const QDate &voucherDate);

struct ExchangeSave {
    qint64 voucherId = 0;
    bool isNew = true;
    // Points and stock move only for an approved voucher; an existing one gives
    // back only what it took.
    bool booked = false;
    bool bookedBefore = false; // an existing voucher had taken its stock and points
    qint64 memberId = 0;
    QString member;
    qint64 salesId = 0;
    QString sales;
    qint64 operatorId = 0;
    QString operatorName;
    QString today; // "yyyy-MM-dd"
    Money total;
    Money openingTotal;
    QList<ExchangeLine> lines;
};

// The lines: an existing voucher's old lines give back their stock (restoreSql,
// built while they still exist, when it had booked) and are deleted; then every
// line is inserted with IDs firstLineId, firstLineId + 1, … Each statement ends with " GO ".
QString exchangeLinesSql(const ExchangeSave &save, const QString &restoreSql, qint64 firstLineId,
                         const std::function<QString()> &newGuid);

// The point voucher and the stock. A new booked voucher gets an approved point
// voucher pointId linked to it (when it spends or gives back points); an existing
// one updates its linked point voucher (linkedPointId, 0 when none). Every line
// of a stock-kept product takes its quantity off the stock, whatever its points.
QString exchangeBookingSql(const ExchangeSave &save, qint64 pointId, qint64 linkedPointId, const QString &guid);

// Points the member spends by this save (negative: gets back): what the voucher
// takes now less what it took before.
double exchangePointsSpent(const ExchangeSave &save);

} // namespace tyke
