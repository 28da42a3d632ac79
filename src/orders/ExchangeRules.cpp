/*
 * Works out the points of an exchange voucher and builds the SQL batch text that stores its lines
 * and books it; nothing is executed here. A line is worth its number times its points, and
 * exchangeTotal sums the lines, but the booking uses the total already held in ExchangeSave, so
 * that has to be set beforehand. exchangeLinesSql replaces the stored lines, exchangeBookingSql
 * writes the point voucher and takes the stock, and exchangePointsSpent gives the difference
 * against the earlier booking.
 */
#include "orders/ExchangeRules.h"

#include "engine/SqlText.h"
#include "members/LedgerSql.h"
#include "members/LedgerText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Exchange/") + QLatin1String(key)); }
QString go(const QString &statement) { return QLatin1Char(' ') + statement + QStringLiteral(" GO "); }
QString id(qint64 v) { return QString::number(v); }
} // namespace

Money exchangeLineAmount(double number, double point) { return Money::fromDouble(point).times(number); }

Money exchangeTotal(const QList<ExchangeLine> &lines)
{
    Money total;
    for (const ExchangeLine &l : lines)
        total += exchangeLineAmount(l.number, l.point);
    return total;
}

bool exchangeCardExpired(const QVariant &cardDate, const QVariant &times, const QDate &voucherDate)
{
    // Without a card date, a validity or a valid voucher date the card counts as not expired.
    if (cardDate.isNull() || times.isNull() || times.toString().trimmed().isEmpty() || !voucherDate.isValid())
        return false;
    const QDate from = cardDate.toDate();
    if (!from.isValid())
        return false;
    bool ok = false;
    double days = times.toString().trimmed().toDouble(&ok);
    // Validity text that is not a number counts as 65535 days.
    if (!ok)
        days = 65535;
    // The last day is included: with 30 days from 1 January, 31 January is 30 days on and still
    // valid, 1 February is not.
    return double(from.daysTo(voucherDate)) > days;
}

QString exchangeLinesSql(const ExchangeSave &save, const QString &restoreSql, qint64 firstLineId,
                         const std::function<QString()> &newGuid)
{
    QString out;
    if (!save.isNew) {
        // The restore statements go in ahead of the delete, while the old lines still exist; a
        // voucher not booked before has nothing to restore.
        if (save.bookedBefore)
            out += restoreSql;
        out += go(s("LinesDeleteSql").arg(save.voucherId));
    }
    qint64 lineId = firstLineId;
    for (const ExchangeLine &l : save.lines) {
        // The values are joined by position, so their order has to match what LineInsertSql
        // expects. Line ids count up from firstLineId: three lines from 40 get 40, 41 and 42.
        const QStringList values{id(save.voucherId),
                                 id(l.productId),
                                 id(l.typeId),
                                 l.stocks ? QStringLiteral("-1") : QStringLiteral("0"),
                                 sql::quote(newGuid()),
                                 id(lineId++),
                                 sql::quote(l.name),
                                 // The unit is kept too, so that a reprinted sheet shows it.
                                 sql::quote(l.unit),
                                 ledger::quantityText(l.number),
                                 ledger::quantityText(l.point),
                                 exchangeLineAmount(l.number, l.point).toSqlText(),
                                 sql::quote(l.remark)};
        out += go(s("LineInsertSql").arg(values.join(QStringLiteral(", "))));
    }
    return out;
}

QString exchangeBookingSql(const ExchangeSave &save, qint64 pointId, qint64 linkedPointId, const QString &guid)
{
    if (!save.booked)
        return QString();
    QString out;
    // A linked point voucher is updated with the new total, even when that is zero; a new one is
    // inserted only for a nonzero total and a positive pointId.
    if (linkedPointId > 0) {
        out += go(s("PointUpdateSql").arg(save.total.toSqlText(), id(linkedPointId)));
    } else if (!save.total.isZero() && pointId > 0) {
        const QStringList values{QStringLiteral("0"),
                                 id(save.salesId),
                                 QStringLiteral("-1"),
                                 id(save.memberId),
                                 id(save.salesId),
                                 id(save.operatorId),
                                 sql::quote(guid),
                                 id(pointId),
                                 sql::quote(s("PointVoucherName")),
                                 sql::quote(save.member),
                                 sql::quote(save.today),
                                 save.total.toSqlText(),
                                 sql::quote(s("PointVoucherType")),
                                 sql::quote(save.sales),
                                 sql::quote(save.operatorName),
                                 sql::quote(save.sales),
                                 sql::quote(s("Approved")),
                                 sql::quote(save.today),
                                 sql::quote(save.today)};
        out += go(s("PointInsertSql").arg(values.join(QStringLiteral(", "))));
        out += go(s("PointLinkSql").arg(id(pointId), id(save.voucherId)));
    }
    for (const ExchangeLine &l : save.lines) {
        if (l.stocks && l.number != 0)
            out += StockTakeSql(l.productId, l.number);
    }
    return out;
}

double exchangePointsSpent(const ExchangeSave &save)
{
    // A state that is not booked counts as zero: booked at 80 after 50 gives 30, and taking back a
    // booking of 50 gives -50.
    const Money now = save.booked ? save.total : Money();
    const Money before = save.bookedBefore ? save.openingTotal : Money();
    return (now - before).toDouble();
}

} // namespace tyke
