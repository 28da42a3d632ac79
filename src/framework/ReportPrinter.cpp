/*
 * Sends a finished sheet to a preview dialog, straight to a printer, or to a PDF file. The
 * painting is done by ReportDocument; this code chooses and names the device and reports failures
 * of direct printing and PDF saving in a message before returning false.
 */
#include "framework/ReportPrinter.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace tyke {

namespace {
QString r(const char *key) { return Str(QStringLiteral("Reports/") + QLatin1String(key)); }
} // namespace

bool ReportPrinter::preview(const ReportDocument &doc, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview opens on the sheet's own paper; the person may still change it there.
    printer.setPageLayout(doc.pageLayout(printer.resolution()));
    printer.setDocName(title);
    QPrintPreviewDialog dlg(&printer, m_parent);
    dlg.setWindowTitle(r("PreviewTitle").arg(title));
    // The dialog may ask for painting repeatedly. The sheet is captured by reference, which holds
    // because the dialog is destroyed before this method returns.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter *p) { doc.print(p); });
    // A previewRun that is set replaces exec() and decides the result; otherwise closing the
    // dialog returns true, printed or not.
    if (previewRun)
        return previewRun(dlg);
    dlg.exec();
    return true;
}

bool ReportPrinter::printDirect(const ReportDocument &doc, const QString &jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    // With a PDF file name set, no installed printer is needed.
    if (!directPdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(directPdfFile);
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            ShowInformation(m_parent, r("NoPrinter"));
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    if (!doc.print(&printer)) {
        ShowInformation(m_parent, r("PrintFailed"));
        return false;
    }
    return true;
}

bool ReportPrinter::savePdf(const ReportDocument &doc, const QString &path)
{
    if (doc.writePdf(path))
        return true;
    ShowInformation(m_parent, r("PdfFailed").arg(path));
    return false;
}

} // namespace tyke
