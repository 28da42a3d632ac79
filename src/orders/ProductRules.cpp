/*
 * Supplies a new product's starting values and reads from the opener's context list whether the
 * product begins with a type or as a package.
 */
#include "orders/ProductRules.h"

namespace tyke {

QList<QPair<QString, QVariant>> newProductDefaults()
{
    return {
        {QStringLiteral("Price"), 0},       {QStringLiteral("InPrice"), 0},    {QStringLiteral("PriceFixing"), 0},
        {QStringLiteral("Number"), 0},      {QStringLiteral("DrawOut"), 0},    {QStringLiteral("Stocks"), true},
        {QStringLiteral("Exchange"), false}, {QStringLiteral("CanAgio"), true}, {QStringLiteral("Package"), false},
        {QStringLiteral("Growing"), kMinGrowing},
    };
}

std::optional<ContextType> contextProductType(const QStringList &context)
{
    // Entry 5 is read below as the name, so at least six entries are needed.
    if (context.size() <= 5)
        return std::nullopt;
    bool ok = false;
    const qint64 id = context[4].trimmed().toLongLong(&ok);
    // Only a type's ID: the package list's marker and "0" name none.
    if (!ok || id <= 0)
        return std::nullopt;
    return ContextType{id, context[5]};
}

bool contextStartsPackage(const QStringList &context)
{
    // Five entries are enough here. The same entry 4 holds either a type ID or this marker, so a
    // context never gives both.
    return context.size() > 4 && context[4] == QLatin1String("IsPackage");
}

} // namespace tyke
