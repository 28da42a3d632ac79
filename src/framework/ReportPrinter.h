// Puts a filled sheet on paper for a person at the desk: the print preview (print,
// page set-up and PDF from there), a ticket straight to the default printer, or a
// PDF file.
#pragma once
#include "framework/ReportDocument.h"

#include <QString>
#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace tyke {

class ReportPrinter {
public:
    explicit ReportPrinter(QWidget *parent) : m_parent(parent) {}

    // The print preview, titled; false when it could not be shown.
    bool preview(const ReportDocument &doc, const QString &title);
    // At once on the default printer (the ticket printer at a desk); false with a
    // message when there is none or it refuses.
    bool printDirect(const ReportDocument &doc, const QString &jobName);
    // A PDF file; false with a message when it cannot be written.
    bool savePdf(const ReportDocument &doc, const QString &path);

    // Tests and the gallery answer the preview instead of a person (it has been
    // filled when the hook runs); unset, the dialog is shown modally.
    std::function<bool(QPrintPreviewDialog &)> previewRun;
    // When set, direct printing goes into this PDF file instead of a printer
    // (tests, and a desk without a printer that keeps its tickets as files).
    QString directPdfFile;

private:
    QWidget *m_parent;
};

} // namespace tyke
