/*
 * Sorts declared SQL type names into column kinds by testing prefixes and substrings in a fixed
 * order, and offers one declared name per kind for the way back. Each name given out is read back
 * as the kind it came from.
 */
#include "engine/ColumnKind.h"

namespace tyke {

ColumnKind columnKindFromDeclaredType(const QString &declared)
{
    // Trimming and upper-casing first lets the tests below compare against capitals alone, so "
    // varchar(20)" is Text.
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return ColumnKind::Unknown;
    if (t.startsWith(QLatin1String("DATETIME")) || t == QLatin1String("DATE"))
        return ColumnKind::Date;
    if (t.startsWith(QLatin1String("CURRENCY")) || t.startsWith(QLatin1String("MONEY")))
        return ColumnKind::Money;
    if (t.startsWith(QLatin1String("YESNO")) || t.startsWith(QLatin1String("BIT")))
        return ColumnKind::Flag;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY")))
        return ColumnKind::Blob;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return ColumnKind::Text;
    // LONG and COUNTER must match whole, while INT may sit anywhere: "BIGINT" is an Integer, and
    // "LONGTEXT" has already left as Text above.
    if (t.contains(QLatin1String("INT")) || t == QLatin1String("LONG") || t == QLatin1String("COUNTER"))
        return ColumnKind::Integer;
    if (t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA"))
        || t.contains(QLatin1String("SINGLE")) || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")))
        return ColumnKind::Double;
    return ColumnKind::Unknown;
}

QString declaredTypeForKind(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("VARCHAR(255) COLLATE NOCASE");
    case ColumnKind::Integer: return QStringLiteral("INTEGER");
    case ColumnKind::Double: return QStringLiteral("DOUBLE");
    case ColumnKind::Money: return QStringLiteral("CURRENCY");
    case ColumnKind::Date: return QStringLiteral("DATETIME");
    case ColumnKind::Flag: return QStringLiteral("YESNO");
    case ColumnKind::Blob: return QStringLiteral("LONGBLOB");
    case ColumnKind::Unknown: break;
    }
    // Unknown has no type name; the empty string it gets reads back as Unknown.
    return QString();
}

} // namespace tyke
