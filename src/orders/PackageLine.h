// The lines of a package as the product editor holds them, their checks and sums.
#pragma once
#include "engine/Money.h"

#include <QList>
#include <QString>
#include <optional>

namespace tyke {

struct PackageLine {
    // The row's key: the product's ID for a line picked in this edit, the stored
    // line's ID for a line read back. 0 (or a line without a name) counts for nothing.
    qint64 id = 0;
    bool stored = false;
    qint64 productId = 0;           // the product the line copies; 0 when not known
    QString code, name, spec, unit;
    QString price;                  // as typed or shown; empty counts 0
    QString number;                 // quantity, likewise
    std::optional<Money> inPrice;   // the product's purchase price; nothing when not known

    // A line that is saved and summed.
    bool counts() const { return id != 0 && !name.trimmed().isEmpty(); }
};

// A price as a line shows it: two places at least, all four when they are used.
QString linePriceText(const Money &price);

// A cell value read as its kind: empty text is 0; nothing for text that is no number
// (or one too large to keep).
std::optional<Money> linePrice(const QString &text);
std::optional<double> lineNumber(const QString &text);

// The first counted line whose price or quantity does not read as its kind.
struct LineFault {
    int row = -1;
    enum Column { Price, Number } column = Price;
};
std::optional<LineFault> firstLineFault(const QList<PackageLine> &lines);

// Selling price and purchase price of a package: each line's price (purchase price)
// times its quantity, rounded to currency, summed. The purchase price is nothing when
// a counted line's purchase price is not known: the product then keeps the one it has.
// Lines must have passed firstLineFault.
struct PackageSums {
    Money price;
    std::optional<Money> inPrice;
};
PackageSums SumPackage(const QList<PackageLine> &lines);

} // namespace tyke
