/*
 * Turns stored or typed option text into point rules, writes the rules back as text, and works out
 * the points an order earns. The parse functions serve as the gate: empty text succeeds with a
 * default, unusable text returns false and leaves the output untouched. PointRules::read puts a
 * default in place of refused text, so a damaged option never stops the reading. OrderPoints is a
 * pure calculation over the finished rules.
 */
#include "members/PointRules.h"

#include <QRegularExpression>

namespace tyke {

namespace {

const Money kDefaultRate = Money::fromUnits(100000);

QString flagText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Only "0" and "1" are choices of the two radio groups; anything else is the first.
int choiceOf(const QString &text) { return text.trimmed() == QLatin1String("1") ? 1 : 0; }

} // namespace

bool parsePointRate(const QString &text, Money *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = kDefaultRate;
        return true;
    }
    // Zero is refused here because the rate becomes a divisor.
    Money m;
    if (!Money::parse(t, &m) || m <= Money())
        return false;
    *out = m;
    return true;
}

bool parseRecommendPoint(const QString &text, qint64 *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = 10;
        return true;
    }
    // Nine digits at most, so the conversion below cannot overflow; signs, decimals and inner
    // spaces are refused as well.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(t).hasMatch())
        return false;
    *out = t.toLongLong();
    return true;
}

bool parsePointStart(const QString &text, Money *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = Money();
        return true;
    }
    Money m;
    // Zero is accepted here, unlike for a rate, since the amount is a threshold and not a divisor.
    if (!Money::parse(t, &m) || m.isNegative())
        return false;
    *out = m;
    return true;
}

PointRules PointRules::read(const OptionReader &globalOption)
{
    PointRules r;
    // Calling an empty std::function would throw, so without a reader the member defaults stand.
    if (!globalOption)
        return r;
    auto text = [&](const char *key) { return globalOption(QLatin1String(key)); };
    // Flags that are on unless stored otherwise, and those that are off unless "True".
    r.usePoint = text("UsePoint") != QLatin1String("False");
    // The comparison is exact: "true" or "1" leaves these flags off, just as only the exact text
    // "False" turns UsePoint off.
    r.useRecommend = text("UseRecommend") == QLatin1String("True");
    r.usePointStart = text("UsePointStart") == QLatin1String("True");
    r.useCreditedPoint = text("UseCreditedPoint") == QLatin1String("True");
    // Empty text already got its default inside the parser; this fallback is for text the parser
    // refused.
    if (!parsePointRate(text("MoneyToPoint"), &r.moneyToPoint))
        r.moneyToPoint = kDefaultRate;
    if (!parsePointRate(text("CreditedToPoint"), &r.creditedToPoint))
        r.creditedToPoint = kDefaultRate;
    if (!parseRecommendPoint(text("RecommendPoint"), &r.recommendPoint))
        r.recommendPoint = 10;
    if (!parsePointStart(text("PointStart"), &r.pointStart))
        r.pointStart = Money();
    r.accountPoint = choiceOf(text("AccountPoint"));
    r.creditedPoint = choiceOf(text("CreditedPoint"));
    return r;
}

QList<QPair<QString, QString>> PointRules::optionTexts(bool creditLineShown) const
{
    QList<QPair<QString, QString>> out = {
        {QStringLiteral("UsePoint"), flagText(usePoint)},
        {QStringLiteral("MoneyToPoint"), moneyToPoint.toSqlText()},
        {QStringLiteral("UseRecommend"), flagText(useRecommend)},
        {QStringLiteral("RecommendPoint"), QString::number(recommendPoint)},
        {QStringLiteral("UsePointStart"), flagText(usePointStart)},
        {QStringLiteral("PointStart"), pointStart.toSqlText()},
        {QStringLiteral("AccountPoint"), QString::number(accountPoint)},
        {QStringLiteral("UseCreditedPoint"), flagText(creditLineShown && useCreditedPoint)},
    };
    // Leaving the two keys out of the list, instead of writing defaults, is what preserves their
    // stored values.
    if (creditLineShown) {
        out.append({QStringLiteral("CreditedToPoint"), creditedToPoint.toSqlText()});
        out.append({QStringLiteral("CreditedPoint"), QString::number(creditedPoint)});
    }
    return out;
}

double OrderPoints(Money cash, Money stored, Money credit, const PointRules &rules)
{
    // A rate that reached here unusable still never divides by zero.
    const double m = rules.moneyToPoint > Money() ? rules.moneyToPoint.toDouble() : kDefaultRate.toDouble();
    const double c = rules.creditedToPoint > Money() ? rules.creditedToPoint.toDouble() : kDefaultRate.toDouble();
    // Each part is rounded on its own, which can differ from rounding the total: at rate 3, cash
    // 10 and stored 10 give 3.3333 + 3.3333 = 6.6666, while 20 / 3 would give 6.6667.
    double points = roundHalfEven(cash.toDouble() / m, 4);
    if (rules.accountPoint == 0)
        points += roundHalfEven(stored.toDouble() / m, 4);
    if (rules.creditedPoint == 0)
        points += roundHalfEven(credit.toDouble() / c, 4);
    // Adding doubles can leave binary noise behind the fourth decimal; this last rounding removes
    // it.
    return roundHalfEven(points, 4);
}

} // namespace tyke
