// The arithmetic of an exchange voucher: digit cells of a line amount, line points
// and the card's validity.
#include "orders/BillAmount.h"
#include "orders/ExchangeRules.h"

#include <QVariant>
#include <gtest/gtest.h>

using namespace tyke;

// Each amount is split by billAmountDigits and joined again by billAmountFromDigits, so a change
// to one function that the other does not follow fails here.
TEST(BillAmount, DigitCellsHoldTheAmountAndReadBack)
{
    struct Case {
        const char *amount;
        // The last four cells are decimals and the one before them is the units digit. 1234.5
        // becomes 1234 and 5000, which fills eight cells and leaves four empty. A minus sign takes
        // the cell just left of the highest digit.
        const char *cells; // cl12 … cl1, '_' for an empty cell
    };
    const Case cases[] = {
        {"1234.5", "____12345000"},
        {"0", "_______00000"},
        {"0.0001", "_______00001"},
        {"12345678", "123456780000"},
        {"99999999.9999", "999999999999"},
        {"-30", "_____-300000"},
    };
    for (const Case &c : cases) {
        Money m;
        ASSERT_TRUE(Money::parse(QLatin1String(c.amount), &m)) << c.amount;
        const QStringList cells = billAmountDigits(m);
        QString shown;
        // An empty cell must show as a character, or a value shifted by one cell would look the
        // same once joined.
        for (const QString &cell : cells)
            shown += cell.isEmpty() ? QStringLiteral("_") : cell;
        EXPECT_EQ(shown, QLatin1String(c.cells)) << c.amount;
        EXPECT_EQ(billAmountFromDigits(cells), m) << c.amount;
    }
    // More than eight integer digits: the lowest eight are kept.
    Money big;
    ASSERT_TRUE(Money::parse(QStringLiteral("123456789.5"), &big));
    EXPECT_EQ(billAmountFromDigits(billAmountDigits(big)).toSqlText(), QStringLiteral("23456789.5"));
    // Cells nobody filled read as 0.
    EXPECT_TRUE(billAmountFromDigits(QStringList(kBillDigitCells)).isZero());
}

TEST(ExchangeRules, LinePointsAndTotal)
{
    EXPECT_EQ(exchangeLineAmount(2, 50).toSqlText(), QStringLiteral("100"));
    EXPECT_EQ(exchangeLineAmount(-1, 30).toSqlText(), QStringLiteral("-30"));
    EXPECT_EQ(exchangeLineAmount(0.5, 25.5).toSqlText(), QStringLiteral("12.75"));
    QList<ExchangeLine> lines(3);
    lines[0].number = 2;
    lines[0].point = 50;
    lines[1].number = 1;
    lines[1].point = 30;
    lines[2].number = 5; // a gift: no points
    // 2 x 50 + 1 x 30 + 5 x 0 = 130. The third line never sets its point, so the default has to
    // count as zero.
    EXPECT_EQ(exchangeTotal(lines).toSqlText(), QStringLiteral("130"));
}

// The card still holds on the day that is exactly the given number of days after its date, and
// expires the day after. From the first day of 2009, 365 days lead to the first day of 2010, so
// only the second day counts as expired.
TEST(ExchangeRules, CardValidityCountsWholeDaysFromTheCardDate)
{
    struct Case {
        QVariant cardDate;
        // A QVariant lets the cases pass the validity as a number, as text or as nothing at all.
        QVariant times;
        QDate on;
        bool expired;
    };
    const QDate card(2009, 1, 1);
    const Case cases[] = {
        {card, 365, QDate(2010, 1, 1), false},
        {card, 365, QDate(2010, 1, 2), true},
        {card, QStringLiteral("365"), QDate(2010, 1, 2), true},
        {card, QStringLiteral("终身"), QDate(2100, 1, 1), false}, // no number: 65535 days
        {card, QStringLiteral("终身"), card.addDays(65536), true},
        {QVariant(), 365, QDate(2030, 1, 1), false},           // no card date: never
        {card, QVariant(), QDate(2030, 1, 1), false},          // no validity: never
    };
    for (const Case &c : cases)
        EXPECT_EQ(exchangeCardExpired(c.cardDate, c.times, c.on), c.expired)
            << c.cardDate.toString().toStdString() << " " << c.times.toString().toStdString() << " "
            << c.on.toString(Qt::ISODate).toStdString();
}
