/*
 * Fills the template once, in the constructor, and keeps only the resulting HTML, paper and
 * margins. Each measuring, printing or image call then lays that HTML out afresh through layOut(),
 * because line breaks and page count depend on the resolution of the device. The text document
 * covers only the area inside the margins; the page layout carries the margins themselves.
 * paintPage() draws one page of it and is shared by print() and pageImage().
 */
#include "framework/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace tyke {

namespace {

constexpr double kTicketWidthMm = 80.0;
constexpr double kA4WidthMm = 210.0;
constexpr double kA4HeightMm = 297.0;

// An inch is 25.4 mm: 80 mm at 300 dpi is about 945 pixels.
double toPixels(double mm, int dpi) { return mm * dpi / 25.4; }

// A device that only measures: its resolution is what the layout follows.
QImage measuringImage(int dpi)
{
    // One pixel is enough, since nothing is drawn here; 300 dpi is stored as 11811 dots per metre.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int perMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
    return image;
}

} // namespace

ReportDocument::ReportDocument(const ReportTemplate &layout, const ReportData &data)
    : m_html(layout.fill(data)), m_paper(layout.paper()), m_margins(layout.marginsMm())
{
}

ReportDocument::~ReportDocument() = default;

std::unique_ptr<QTextDocument> ReportDocument::layOut(QPaintDevice *device, QPageLayout *layout) const
{
    const int dpi = device->logicalDpiY();
    auto doc = std::make_unique<QTextDocument>();
    // Set before the content so that fonts are measured at the device's resolution. The layout
    // keeps the pointer, so the device must outlive the returned document.
    doc->documentLayout()->setPaintDevice(device);
    doc->setDocumentMargin(0); // the page layout holds the margins
    doc->setDefaultFont(QGuiApplication::font());
    doc->setHtml(m_html);
    const double widthMm = m_paper == ReportPaper::Ticket80 ? kTicketWidthMm : kA4WidthMm;
    const double textWidth = toPixels(widthMm - m_margins.left() - m_margins.right(), dpi);
    // Only the width is fixed at this point, so the height read for a ticket is that of the whole
    // text, not yet cut into pages.
    doc->setTextWidth(textWidth);
    double heightMm = kA4HeightMm;
    if (m_paper == ReportPaper::Ticket80) {
        // A roll is cut after the content: one page exactly as long as it.
        const double contentMm = doc->size().height() * 25.4 / dpi;
        // Content of 120.3 mm with margins of 3 mm above and below gives 121 + 1 + 6 = 128 mm; the
        // extra millimetre leaves room for pixel rounding.
        heightMm = std::ceil(contentMm) + 1.0 + m_margins.top() + m_margins.bottom();
    }
    const QPageLayout pageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                                           QPageSize::ExactMatch),
                                 QPageLayout::Portrait, m_margins, QPageLayout::Millimeter);
    doc->setPageSize(QSizeF(textWidth, toPixels(heightMm - m_margins.top() - m_margins.bottom(), dpi)));
    if (layout)
        *layout = pageLayout;
    return doc;
}

QPageLayout ReportDocument::pageLayout(int dpi) const
{
    QImage device = measuringImage(dpi);
    QPageLayout layout;
    layOut(&device, &layout);
    return layout;
}

int ReportDocument::pageCount(int dpi) const
{
    QImage device = measuringImage(dpi);
    return layOut(&device, nullptr)->pageCount();
}

QString ReportDocument::plainText() const
{
    QTextDocument doc;
    doc.setHtml(m_html);
    return doc.toPlainText();
}

void ReportDocument::paintPage(QPainter &painter, QTextDocument &doc, int page)
{
    const QSizeF size = doc.pageSize();
    // Pages lie below one another in the document: at a page height of 1000, page 2 covers 2000 to
    // 3000. The painter is moved up by that offset, and the clip, set afterwards, is in document
    // coordinates and keeps neighbouring pages out.
    const QRectF view(0, page * size.height(), size.width(), size.height());
    painter.save();
    painter.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = view;
    // Text without a colour of its own would otherwise follow the application's palette, which may
    // be light on dark.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(view);
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool ReportDocument::print(QPagedPaintDevice *device) const
{
    if (!device)
        return false;
    QPageLayout layout;
    // Laid out once to learn the page, then again for the device once it has it:
    // a printer may round the paper it was given.
    layOut(device, &layout);
    // The layout has to be set before painting begins, as a page size cannot be changed on the
    // page already started.
    if (!device->setPageLayout(layout))
        return false;
    auto doc = layOut(device, nullptr);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int pages = doc->pageCount();
    for (int p = 0; p < pages; ++p) {
        // The painter starts on the first page, so a new one is requested only between pages and
        // no blank sheet follows the last.
        if (p > 0 && !device->newPage())
            return false;
        paintPage(painter, *doc, p);
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setCreator(QGuiApplication::applicationDisplayName());
        if (print(&pdf))
            return true;
    }
    // The writer's scope has ended, so its file is closed before the incomplete PDF is deleted.
    // The error text is just the path.
    QFile::remove(path);
    if (error)
        *error = path;
    return false;
}

QImage ReportDocument::pageImage(int page, int dpi) const
{
    QImage measure = measuringImage(dpi);
    QPageLayout layout;
    auto doc = layOut(&measure, &layout);
    // The full rectangle is the whole sheet and sizes the image; the paint rectangle is the part
    // inside the margins.
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    QImage image(full.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(measure.dotsPerMeterX());
    image.setDotsPerMeterY(measure.dotsPerMeterY());
    image.fill(Qt::white);
    // A page number out of range yields a blank white sheet, not a null image.
    if (page < 0 || page >= doc->pageCount())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An image has no margins of its own, so the origin is moved to the corner of the printable
    // area by hand.
    painter.translate(paint.topLeft());
    paintPage(painter, *doc, page);
    return image;
}

} // namespace tyke
