// Prints a list snapshot on A4: margins 12.7 mm, the caption centred in the page
// header, the print time left and "page of pages" right in the footer.
#pragma once
#include "framework/GridSnapshot.h"

#include <QDateTime>
#include <QStringList>

class QPagedPaintDevice;
class QPrinter;

namespace tyke {

class GridPrinter {
public:
    GridPrinter(QString caption, GridSnapshot snapshot, QDateTime printedAt);

    // Sets A4 and the margins on the printer.
    static void preparePrinter(QPrinter *printer);
    // Paints every page; false when nothing could be painted.
    bool print(QPagedPaintDevice *device);
    int pageCount() const { return m_pages; }
    // Every text painted by the last print, in order (header, cells, footer).
    const QStringList &paintedTexts() const { return m_painted; }

private:
    QString m_caption;
    GridSnapshot m_snapshot;
    QDateTime m_printedAt;
    int m_pages = 0;
    QStringList m_painted;
};

} // namespace tyke
