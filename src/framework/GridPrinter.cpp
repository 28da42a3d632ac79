/*
 * Paints a grid snapshot page by page through one QPainter on a paged device. The layout is
 * settled before the first page: the row height follows from the font, the rows per page from the
 * row height, and the page count from these and the row total, so the first footer can already
 * name the total. Texts go through one lambda that also records them for paintedTexts(), and each
 * print() starts that record and the page count anew.
 */
#include "framework/GridPrinter.h"

#include "framework/GridListModel.h"
#include "resources/StringTable.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace tyke {

namespace {
// Both are measured from the paper edge, so the caption row starts 6.35 mm down, halfway into the
// top margin.
constexpr double kMarginMm = 12.7;
constexpr double kHeaderMm = 6.35;
}

GridPrinter::GridPrinter(QString caption, GridSnapshot snapshot, QDateTime printedAt)
    : m_caption(std::move(caption)), m_snapshot(std::move(snapshot)), m_printedAt(std::move(printedAt))
{
}

void GridPrinter::preparePrinter(QPrinter *printer)
{
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

bool GridPrinter::print(QPagedPaintDevice *device)
{
    m_painted.clear();
    m_pages = 0;
    // The layout has to be in place before the painter begins, as the first page starts there.
    // Only the orientation is taken from the device; paper size and margins are fixed.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), device->pageLayout().orientation(),
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(device))
        return false;
    // Whole-paper coordinates in device pixels: header and footer sit in the margins.
    const double dpmm = device->logicalDpiX() / 25.4;
    const QRectF paper = device->pageLayout().fullRectPixels(device->logicalDpiX());
    const QRectF body(paper.left() + kMarginMm * dpmm, paper.top() + kMarginMm * dpmm,
                      paper.width() - 2 * kMarginMm * dpmm, paper.height() - 2 * kMarginMm * dpmm);
    p.setWindow(paper.toRect());
    p.setViewport(paper.toRect());

    QFont font = p.font();
    font.setPointSizeF(9);
    p.setFont(font);
    const double rowH = p.fontMetrics().height() * 1.5;
    // One row height is taken off for the column captions, and the minimum of 1 keeps the division
    // below valid. With 40 rows per page, 81 rows give (81 + 39) / 40 = 3 pages; no rows still
    // give one page.
    const int rowsPerPage = std::max(1, int((body.height() - rowH) / rowH));
    const int total = int(m_snapshot.rows.size());
    m_pages = std::max(1, (total + rowsPerPage - 1) / rowsPerPage);

    // Column widths: screen widths scaled to the page width.
    double sum = 0;
    // The floor of 20 is applied here and again for each column below, so the shares match: screen
    // widths 10 and 60 count as 20 and 60 and take a quarter and three quarters of the body.
    for (int w : m_snapshot.widths)
        sum += std::max(20, w);
    QList<double> widths;
    for (int c = 0; c < m_snapshot.captions.size(); ++c) {
        const double w = c < m_snapshot.widths.size() ? std::max(20, m_snapshot.widths[c]) : 100;
        widths << (sum > 0 ? body.width() * w / sum : body.width() / std::max<qsizetype>(1, m_snapshot.captions.size()));
    }
    auto text = [&](const QRectF &r, int flags, const QString &s) {
        p.drawText(r, flags, s);
        m_painted << s;
    };

    for (int page = 0; page < m_pages; ++page) {
        // begin() has already opened the first page, so only later pages ask for one. On failure
        // the painter's destructor ends the painting.
        if (page > 0 && !device->newPage())
            return false;
        const QRectF header(body.left(), paper.top() + kHeaderMm * dpmm, body.width(), rowH);
        QFont bold = font;
        bold.setBold(true);
        bold.setPointSizeF(11);
        p.setFont(bold);
        text(header, Qt::AlignHCenter | Qt::AlignVCenter, m_caption);
        // Back to 9 points before the cells, because the row height was measured with that font
        // and the shortening of cell texts measures with the current one.
        p.setFont(font);

        double y = body.top();
        double x = body.left();
        p.setPen(QPen(Qt::black, 0));
        p.fillRect(QRectF(body.left(), y, body.width(), rowH), QColor(0xE8, 0xEE, 0xF5));
        for (int c = 0; c < widths.size(); ++c) {
            text(QRectF(x + 2 * dpmm / 4, y, widths[c] - dpmm, rowH), Qt::AlignVCenter | Qt::AlignLeft,
                 m_snapshot.captions[c]);
            x += widths[c];
        }
        p.drawLine(QPointF(body.left(), y + rowH), QPointF(body.right(), y + rowH));
        y += rowH;
        // With 40 rows per page and 81 rows, the third page (page = 2) runs from 80 to 81 and
        // holds a single row.
        const int from = page * rowsPerPage;
        const int to = std::min(total, from + rowsPerPage);
        for (int r = from; r < to; ++r) {
            x = body.left();
            const auto &row = m_snapshot.rows[r];
            for (int c = 0; c < widths.size(); ++c) {
                const ColumnKind kind = c < m_snapshot.kinds.size() ? m_snapshot.kinds[c] : ColumnKind::Unknown;
                const QVariant v = c < row.size() ? row[c] : QVariant();
                const bool number = kind == ColumnKind::Money || kind == ColumnKind::Double || kind == ColumnKind::Integer;
                // Shortened to the width it is drawn in, the column less 1 mm, so the recorded
                // text is the shortened one too.
                const QString s = p.fontMetrics().elidedText(GridListModel::displayText(v, kind), Qt::ElideRight,
                                                             int(widths[c] - dpmm));
                text(QRectF(x + dpmm / 2, y, widths[c] - dpmm, rowH),
                     Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), s);
                x += widths[c];
            }
            p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
            p.drawLine(QPointF(body.left(), y + rowH), QPointF(body.right(), y + rowH));
            p.setPen(QPen(Qt::black, 0));
            y += rowH;
        }
        const QRectF footer(body.left(), paper.bottom() - kHeaderMm * dpmm - rowH, body.width(), rowH);
        text(footer, Qt::AlignLeft | Qt::AlignVCenter,
             Str(QStringLiteral("Grid/PrintFooterLeft")).arg(m_printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        text(footer, Qt::AlignRight | Qt::AlignVCenter,
             Str(QStringLiteral("Grid/PrintFooterRight")).arg(page + 1).arg(m_pages));
    }
    return p.end();
}

} // namespace tyke
