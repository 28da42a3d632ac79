// The purchase price of a print from its size and cost factors.
#pragma once
#include "engine/Money.h"

#include <QString>
#include <optional>

namespace tyke {

struct PrintCostFactors {
    QString spec;        // length "*" height, in inches
    double pages = 0;    // sheets
    Money published;     // printing price per square metre
    Money production;    // production price
    Money design;        // design price per sheet
};

// Inches squared to square centimetres, then to square metres, times the printing
// price and the sheets, plus production and design. Nothing when the spec holds no
// "*" or either size is not a non-zero number: the purchase price is then left as it is.
std::optional<Money> ComputePrintInPrice(const PrintCostFactors &f);

// The two sizes of a spec "L*H" (trimmed); nothing when it is not one.
std::optional<std::pair<double, double>> printSize(const QString &spec);

} // namespace tyke
