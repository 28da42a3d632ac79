/*
 * Splits an amount's decimal text over twelve one-digit cells and joins such cells back into an
 * amount; index 7 holds the units and 8 to 11 the decimals.
 */
#include "orders/BillAmount.h"

namespace tyke {

QStringList billAmountDigits(Money amount)
{
    QString text = amount.toSqlText();
    if (!text.contains(QLatin1Char('.')))
        text += QLatin1Char('.');
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point > 8) {
        text = text.mid(point - 8);
        point = 8;
    }
    QStringList cells(kBillDigitCells);
    // Units cell (index 7) and the decimals are never blank.
    cells[7] = QStringLiteral("0");
    for (int i = 8; i < kBillDigitCells; ++i)
        cells[i] = QStringLiteral("0");
    // Fills from the units leftwards: 1234.5 puts 4 in cell 7 and 1 in cell 4, leaving 0 to 3
    // blank.
    for (qsizetype i = point - 1, cell = 7; i >= 0 && cell >= 0; --i, --cell)
        cells[cell] = text.at(i);
    const QString decimals = text.mid(point + 1, 4);
    for (qsizetype i = 0; i < decimals.size(); ++i)
        cells[8 + i] = decimals.at(i);
    return cells;
}

Money billAmountFromDigits(const QStringList &cells)
{
    QString text;
    for (int i = 0; i < kBillDigitCells; ++i) {
        if (i == 8)
            text += QLatin1Char('.');
        text += i < cells.size() ? cells[i].trimmed() : QString();
    }
    Money out;
    // All cells blank leaves just the point, which gives zero, as does text that cannot be parsed.
    if (text == QLatin1String(".") || !Money::parse(text, &out))
        return Money();
    return out;
}

} // namespace tyke
