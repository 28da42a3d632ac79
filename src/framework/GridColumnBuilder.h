// The columns of a list: from the field catalogue, or from the result itself
// for statements the catalogue does not describe.
#pragma once
#include "framework/GridColumn.h"
#include "catalogue/FieldInfoRow.h"

#include <QList>
#include <QStringList>

namespace tyke {

class GridColumnBuilder {
public:
    // One column per catalogue row present in the result, in catalogue order;
    // qualifier ("U_SaleP") prefixes the column's SQL where a join makes names ambiguous.
    static GridColumns fromCatalogue(const QList<FieldInfoRow> &rows, const QStringList &resultColumns,
                                     const QString &qualifier = QString());
    // Columns of an uncatalogued result: from the key field (the last "ID" or "序号")
    // on, without "_NULL_" columns, the key hidden, widths by kind; memo marks the
    // long texts among them (by result position), which are shown wider.
    static GridColumns fromResult(const QStringList &resultColumns, const QList<ColumnKind> &kinds,
                                  const QList<bool> &memo = {});
    static constexpr int kMemoWidth = 300;
    static int widthOfKind(ColumnKind kind, const QString &caption);
    static bool isMarkerColumn(const QString &name) { return name.contains(QStringLiteral("_NULL_")); }
};

} // namespace tyke
