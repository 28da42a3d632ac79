// A filled sheet ready for paper: the template's HTML with the data placed,
// laid out on the template's paper (A4 pages, or one 80 mm ticket as long as its
// content) and painted on a printer, a PDF or an image.
#pragma once
#include "framework/ReportTemplate.h"

#include <QImage>
#include <QPageLayout>
#include <memory>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QTextDocument;

namespace tyke {

class ReportDocument {
public:
    ReportDocument(const ReportTemplate &layout, const ReportData &data);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    const QString &html() const { return m_html; }
    ReportPaper paper() const { return m_paper; }
    // The text as laid out (for a look at what will print).
    QString plainText() const;

    // The page layout the sheet needs at that resolution (dots per inch): A4 with
    // the template's margins, or a ticket 80 mm wide and as long as its content.
    QPageLayout pageLayout(int dpi) const;
    // Sets that layout on the device and paints every page; false when the device
    // cannot be painted on.
    bool print(QPagedPaintDevice *device) const;
    bool writePdf(const QString &path, QString *error = nullptr) const;
    // Number of pages at that resolution.
    int pageCount(int dpi) const;
    // One page as an image, the paper white.
    QImage pageImage(int page, int dpi) const;

private:
    // The document laid out for the device (its resolution), pages cut to the
    // paint rectangle of the page layout; layout receives that page layout.
    std::unique_ptr<QTextDocument> layOut(QPaintDevice *device, QPageLayout *layout) const;
    static void paintPage(QPainter &painter, QTextDocument &doc, int page);

    QString m_html;
    ReportPaper m_paper;
    QMarginsF m_margins;
};

} // namespace tyke
