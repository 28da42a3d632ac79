/*
 * Reads a package's lines and builds the SQL text that rewrites them. readPackageLines fetches the
 * lines first, then asks purchasePriceOf for each one's price. packageLinesSaveSql runs nothing
 * itself; it returns statements for the caller to execute. A line's id is the stored line's ID or
 * the product's ID depending on its stored flag, and saving relies on that difference.
 */
#include "orders/PackageLineStore.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "members/LedgerText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }

// One price when every row agrees on it (NULL reads 0); nothing otherwise.
std::optional<Money> agreedPrice(Database &db, const QString &sql)
{
    ResultSet rs;
    // A failed read and an empty result look the same to purchasePriceOf, which then tries its
    // next key.
    if (!db.OpenQuery(sql, rs) || rs.isEmpty())
        return std::nullopt;
    const Money first = Money::fromVariant(rs.value(0, 0));
    // Rows of 12 and 12 give 12; rows of 12 and 15 give nothing, since the key does not tell which
    // product is meant.
    for (int r = 1; r < rs.rowCount(); ++r)
        if (Money::fromVariant(rs.value(r, 0)) != first)
            return std::nullopt;
    return first;
}
} // namespace

std::optional<Money> purchasePriceOf(Database &db, const PackageLine &line)
{
    // An ID that finds no product, or rows that disagree, does not end the search: the code is
    // tried next, then the name.
    if (line.productId > 0)
        if (auto p = agreedPrice(db, s("LineInPriceById").arg(line.productId)))
            return p;
    if (!line.code.trimmed().isEmpty())
        if (auto p = agreedPrice(db, s("LineInPriceByCode").arg(sql::quote(line.code.trimmed()))))
            return p;
    if (!line.name.trimmed().isEmpty())
        return agreedPrice(db, s("LineInPriceByName").arg(sql::quote(line.name.trimmed())));
    return std::nullopt;
}

bool readPackageLines(Database &db, qint64 packageId, QList<PackageLine> *out)
{
    // Emptied before the query, so a failed read leaves no lines of an earlier package behind.
    out->clear();
    ResultSet rs;
    if (!db.OpenQuery(s("PackageLinesSql").arg(packageId), rs))
        return false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        PackageLine l;
        l.id = rs.integer(r, QStringLiteral("ID"));
        l.stored = true;
        l.productId = rs.integer(r, QStringLiteral("NameID"));
        l.code = rs.text(r, QStringLiteral("Code"));
        l.name = rs.text(r, QStringLiteral("Name"));
        l.spec = rs.text(r, QStringLiteral("Spec"));
        l.unit = rs.text(r, QStringLiteral("Unit"));
        const QVariant price = rs.value(r, QStringLiteral("Price"));
        // NULL is kept as empty text, which linePrice later reads as 0.
        l.price = price.isNull() ? QString() : linePriceText(Money::fromVariant(price));
        const QVariant number = rs.value(r, QStringLiteral("Number"));
        l.number = number.isNull() ? QString() : ledger::quantityText(number.toDouble());
        out->push_back(l);
    }
    for (PackageLine &l : *out)
        l.inPrice = purchasePriceOf(db, l);
    return true;
}

QString packageLinesSaveSql(qint64 packageId, bool existing, bool isPackage, const QList<PackageLine> &lines,
                            const std::function<QString()> &newGuid)
{
    QString out;
    const QString master = QString::number(packageId);
    if (existing)
        out += QLatin1Char(' ') + s("PackageLinesDeleteSql").arg(master) + QStringLiteral(" GO ");
    if (!isPackage)
        return out;
    // Numbers only the lines that are written: if the second of three is skipped, the others get 1
    // and 2.
    int position = 0;
    for (const PackageLine &l : lines) {
        if (!l.counts())
            continue;
        const Money price = linePrice(l.price).value_or(Money());
        const double number = lineNumber(l.number).value_or(0.0);
        // A picked line with id 57 writes product 57. A stored line with id 900 and productId 57
        // also writes 57; its own id would point at the wrong record. An unknown product, 0,
        // becomes NULL.
        const qint64 product = l.stored ? l.productId : l.id;
        out += QLatin1Char(' ')
            // The position first: the texts that follow may hold anything.
            + s("PackageLineInsertSql")
                  .arg(++position)
                  .arg(master, product > 0 ? QString::number(product) : QStringLiteral("NULL"), sql::quote(newGuid()),
                       sql::quote(l.name), sql::quote(l.code), sql::quote(l.spec), sql::quote(l.unit),
                       price.toSqlText(), ledger::quantityText(number))
            + QStringLiteral(" GO ");
    }
    return out;
}

} // namespace tyke
