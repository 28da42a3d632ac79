/*
 * Resolves the comma-separated entries of an analysis against the catalogue into caption and value
 * pairs for the filter combos. Choices follow the order of the entries, and entries that match
 * nothing are left out.
 */
#include "analysis/AnalysisFilterLists.h"

#include "analysis/AnalysisDefinition.h"
#include "catalogue/AsciiFold.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"

namespace tyke {

QList<FilterChoice> AnalysisFilterLists::dateFields(const TCatalogue &catalogue, const QString &dateQuery)
{
    const QStringList entries = AnalysisDefinition::splitList(dateQuery);
    QList<FilterChoice> out;
    for (const QString &entry : entries) {
        const bool oneField = entry.contains(QLatin1Char('.'));
        for (const FieldInfoRow &f : catalogue.fields()) {
            if (f.fieldType != 26 || f.list <= 100 || f.setName.isEmpty())
                continue;
            // Case of ASCII letters is ignored: "u_sale.createdate" finds U_Sale.CreateDate, while
            // "U_Sale" takes every field of that table that passed the test above.
            const bool match = oneField ? asciiFold(f.fullFieldName) == asciiFold(entry) : asciiFold(f.tableName) == asciiFold(entry);
            if (!match)
                continue;
            const QString table = f.tableDisplayName.isEmpty() ? f.tableName : f.tableDisplayName;
            // The number of entries decides the caption, not the number of matches, so one table
            // with three date fields still shows plain field names.
            out.push_back({entries.size() == 1 ? f.setName : Str(QStringLiteral("Analysis/FieldOfTable")).arg(table, f.setName),
                           f.fullFieldName});
        }
    }
    return out;
}

QList<FilterChoice> AnalysisFilterLists::fastQueryTables(const TCatalogue &catalogue, const QString &fastQuery)
{
    QList<FilterChoice> out;
    for (const QString &table : AnalysisDefinition::splitList(fastQuery)) {
        const TableInfoRow *t = catalogue.FindTable(table);
        if (!t)
            continue;
        const QString name = catalogue.TableDisplayName(table);
        // The value is the catalogue's spelling of the table, not the entry's.
        out.push_back({name.isEmpty() ? table : name, t->tableName});
    }
    return out;
}

} // namespace tyke
