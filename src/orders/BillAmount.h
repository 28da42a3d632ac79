// Line amounts held as accounting digit cells: eight integer digits (ten millions
// down to units) and four decimals, the way a paper bill is ruled.
#pragma once
#include "engine/Money.h"

#include <QStringList>

namespace tyke {

constexpr int kBillDigitCells = 12;

// The twelve cells from the highest (ten millions) to the lowest (ten-thousandths):
// integer cells above the amount's highest digit stay empty, the units cell and
// the four decimal cells always hold a digit. More than eight integer digits keep
// the lowest eight.
QStringList billAmountDigits(Money amount);
// The amount the cells hold (empty cells read as nothing, no digits as 0).
Money billAmountFromDigits(const QStringList &cells);

} // namespace tyke
