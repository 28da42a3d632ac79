/*
 * Passes a snapshot to the workbook writer row by row, between an open that must succeed first and
 * a finish whose result decides whether the export counts as done.
 */
#include "framework/GridExporter.h"

#include "framework/GridXlsxWriter.h"

#include <QDateTime>

namespace tyke {

QString GridExporter::proposedName(const QString &caption, const QDateTime &now)
{
    return caption + now.toString(QStringLiteral("yyyyMMddHH"));
}

bool GridExporter::writeXlsx(const QString &file, const QString &sheetCaption, const GridSnapshot &s, QString *error)
{
    GridXlsxWriter w;
    if (!w.open(file, sheetCaption, s.captions, s.kinds, s.widths, error))
        return false;
    for (const auto &row : s.rows)
        w.writeRow(row);
    return w.finish(error);
}

} // namespace tyke
