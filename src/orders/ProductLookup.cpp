/*
 * Builds the SQL that finds products by typed text, and runs the exact look-up. The text is
 * trimmed and passed through sql::quote before it enters a template. The two condition builders
 * only return text for another query to append, empty when nothing was typed, so that query stays
 * unfiltered.
 */
#include "orders/ProductLookup.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
} // namespace

QString productLookupSql(const QString &typed, ProductLookupUse use)
{
    const QString q = sql::quote(typed.trimmed());
    return s(use == ProductLookupUse::Sale ? "LookupSaleSql" : "LookupExchangeSql").arg(q, q, q)
        + QStringLiteral("ORDER BY ID");
}

bool lookUpProducts(Database &db, const QString &typed, ProductLookupUse use, ResultSet *out)
{
    *out = ResultSet();
    // Without this, empty text would be compared as an empty string and could match products whose
    // code is blank.
    if (typed.trimmed().isEmpty())
        return true;
    return db.OpenQuery(productLookupSql(typed, use), *out);
}

QString productExactCondition(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    const QString q = sql::quote(t);
    return s("ExactCondition").arg(q, q, q);
}

QString productContainsCondition(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    // likeLiteral sees only the typed text; the outer percent signs are added afterwards so that
    // they remain wildcards.
    const QString q = sql::quote(QLatin1Char('%') + sql::likeLiteral(t) + QLatin1Char('%'));
    return s("ContainsCondition").arg(q, q);
}

} // namespace tyke
