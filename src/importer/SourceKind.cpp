/*
 * Keeps one table of the importable file kinds and answers lookups from it: a kind's entry, its
 * open dialog filter, or the kind that a file suffix names.
 */
#include "importer/SourceKind.h"

#include <QFileInfo>

namespace tyke::importer {

const QVector<SourceKindInfo> &sourceKinds()
{
    static const QVector<SourceKindInfo> kinds{
        {SourceKind::Excel, QStringLiteral("MS Excel"), QStringLiteral("*.xls")},
        {SourceKind::Excel2007, QStringLiteral("MS Excel 2007"), QStringLiteral("*.xlsx")},
        {SourceKind::Access, QStringLiteral("MS Access"), QStringLiteral("*.mdb")},
        {SourceKind::Access2007, QStringLiteral("MS Access 2007"), QStringLiteral("*.accdb")},
        {SourceKind::Csv, QStringLiteral("CSV 文本"), QStringLiteral("*.csv")},
    };
    return kinds;
}

const SourceKindInfo &sourceKindInfo(SourceKind kind)
{
    for (const SourceKindInfo &k : sourceKinds())
        if (k.kind == kind)
            return k;
    // A kind that is not in the table gets the first entry, so the returned reference always
    // points at a real one.
    return sourceKinds().front();
}

QString sourceFilter(SourceKind kind)
{
    const SourceKindInfo &k = sourceKindInfo(kind);
    return k.caption + QStringLiteral(" (") + k.pattern + QLatin1Char(')');
}

bool sourceKindOfFile(const QString &path, SourceKind *kind)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const SourceKindInfo &k : sourceKinds()) {
        // mid(2) drops the "*.", so "*.xlsx" is compared as "xlsx"; Book.XLSX matches too because
        // its suffix was lowered first.
        if (k.pattern.mid(2) == suffix) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

} // namespace tyke::importer
