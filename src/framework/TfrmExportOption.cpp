/*
 * Offers two exclusive choices and leaves the answer in the radio buttons, where allRows() reads
 * it after the dialog has closed.
 */
#include "framework/TfrmExportOption.h"

#include "resources/StringTable.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

TfrmExportOption::TfrmExportOption(QWidget *parent) : TfrmModalSet(parent)
{
    setWindowTitle(g("ExportOptionCaption"));
    setToolTip(g("ExportOptionHint"));
    setBanner(QStringLiteral("BITMAP_Export"));
    auto *group = new QGroupBox(g("ExportOptionGroup"), this);
    // Both buttons share the group box as parent, which is what makes Qt keep them exclusive.
    rbSelected = new QRadioButton(g("ExportSelected"), group);
    rbAll = new QRadioButton(g("ExportAll"), group);
    rbSelected->setChecked(true);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(rbSelected);
    gl->addWidget(rbAll);
    body()->addWidget(group);
    setMinimumWidth(360);
}

// Does not reflect Cancel; the caller has to check the dialog's result first.
bool TfrmExportOption::allRows() const
{
    return rbAll->isChecked();
}

} // namespace tyke
