/*
 * Makes the column list of a grid in one of two ways: from catalogue rows, which bring captions,
 * widths and visibility, or from the bare result columns, where the names serve as captions and
 * the widths come from the column kinds.
 */
#include "framework/GridColumnBuilder.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace tyke {

GridColumns GridColumnBuilder::fromCatalogue(const QList<FieldInfoRow> &rows, const QStringList &resultColumns,
                                             const QString &qualifier)
{
    GridColumns out;
    for (const FieldInfoRow &r : rows) {
        if (!r.hasListColumn())
            continue;
        // An empty result list switches the check off, and all catalogue rows with a list column
        // are taken.
        bool present = resultColumns.isEmpty();
        for (const QString &c : resultColumns)
            present = present || c.compare(r.fieldName, Qt::CaseInsensitive) == 0;
        if (!present)
            continue;
        GridColumn c;
        c.field = r.fieldName;
        c.caption = r.setName;
        c.width = r.width > 0 ? r.width : 100;
        c.visible = r.isVisibleColumn();
        // Qualifier T and field F give "T.[F]"; without a qualifier the expression stays empty.
        if (!qualifier.isEmpty())
            c.filterExpression = qualifier + QStringLiteral(".[") + r.fieldName + QLatin1Char(']');
        out.push_back(c);
    }
    return out;
}

int GridColumnBuilder::widthOfKind(ColumnKind kind, const QString &caption)
{
    switch (kind) {
    case ColumnKind::Text:
        return 100;
    case ColumnKind::Integer:
        return 80;
    case ColumnKind::Flag:
        return 60;
    case ColumnKind::Double:
    case ColumnKind::Money:
        return 120;
    case ColumnKind::Date:
        return 100;
    default:
        break;
    }
    // Anything else: as wide as its caption.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption) + 16;
    // Font metrics need a QGuiApplication, so without one the width is estimated: four characters
    // give 12 * 4 + 16 = 64.
    return 12 * int(caption.size()) + 16;
}

GridColumns GridColumnBuilder::fromResult(const QStringList &resultColumns, const QList<ColumnKind> &kinds,
                                          const QList<bool> &memo)
{
    GridColumns out;
    if (resultColumns.isEmpty())
        return out;
    int key = -1;
    // Searches from the end, so the last key column wins and the columns before it are left out.
    // For A, ID, B, ID, C the list starts at the second ID, which is hidden, and shows C.
    for (int i = int(resultColumns.size()) - 1; i >= 0 && key < 0; --i)
        if (resultColumns[i].compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 || resultColumns[i] == QStringLiteral("序号"))
            key = i;
    const bool found = key >= 0;
    if (!found)
        key = 0;
    for (int i = key; i < resultColumns.size(); ++i) {
        if (isMarkerColumn(resultColumns[i]))
            continue;
        GridColumn c;
        c.field = resultColumns[i];
        c.caption = resultColumns[i];
        // kinds and memo may be shorter than the column list; the missing entries count as Unknown
        // and as no memo.
        c.kind = i < kinds.size() ? kinds[i] : ColumnKind::Unknown;
        c.width = i < memo.size() && memo[i] ? kMemoWidth : widthOfKind(c.kind, c.caption);
        // Without a key column the list starts at position 0, and that first column is ordinary
        // data and stays visible.
        c.visible = !(found && i == key);
        out.push_back(c);
    }
    return out;
}

} // namespace tyke
