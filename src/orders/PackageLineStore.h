// Package lines in the database: reading a package's lines back (with the purchase
// price of the product each copies) and the statements that rewrite them on save.
#pragma once
#include "orders/PackageLine.h"

#include <functional>

namespace tyke {

class Database;

// The live lines of package packageId, in the order they were written, each with its
// product's purchase price when that can be told (see purchasePriceOf). False when
// they could not be read (the read message has been shown).
bool readPackageLines(Database &db, qint64 packageId, QList<PackageLine> *out);

// The purchase price of the product a stored line copies, among non-packages: by the
// product ID it keeps, else by its code, else by its name, when those name products
// that agree on one price. Nothing when it cannot be told or read.
std::optional<Money> purchasePriceOf(Database &db, const PackageLine &line);

// The statements (each followed by " GO ") that replace the package's shown lines by
// the counted lines given: for an existing product its live lines go first; a product
// that is no longer a package keeps none. Values must have passed firstLineFault.
QString packageLinesSaveSql(qint64 packageId, bool existing, bool isPackage, const QList<PackageLine> &lines,
                            const std::function<QString()> &newGuid);

} // namespace tyke
