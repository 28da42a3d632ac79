// Finding products by what the front desk types or scans: a code, a bar code or a
// name (exact, through the indexes on each), or part of a name or its pinyin initials.
#pragma once
#include "engine/ResultSet.h"

#include <QString>

namespace tyke {

class Database;

// The column lists of the two look-ups: sale lines want prices, exchange lines points.
enum class ProductLookupUse { Sale, Exchange };

// "SELECT … FROM U_Product WHERE ((Code = t) OR (BarCode = t) OR (Name = t)) " with t
// the typed text, trimmed and quoted.
QString productLookupSql(const QString &typed, ProductLookupUse use);
// Runs it; false when it could not be read (the read message has been shown).
// Rows in ID order; empty text finds nothing and reads nothing.
bool lookUpProducts(Database &db, const QString &typed, ProductLookupUse use, ResultSet *out);

// Conditions for a list of U_Product (the picker's), each " AND (…) ", empty for empty text.
// Exact: the code, bar code or name equals the text.
QString productExactCondition(const QString &typed);
// Contains: the name or its pinyin initials contain the text, taken as typed.
QString productContainsCondition(const QString &typed);

} // namespace tyke
