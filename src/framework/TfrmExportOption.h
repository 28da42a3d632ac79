// Asks whether export and print take the selected rows (the default) or all rows.
#pragma once
#include "framework/TfrmModal.h"

class QRadioButton;

namespace tyke {

class TfrmExportOption : public TfrmModalSet {
    Q_OBJECT
public:
    explicit TfrmExportOption(QWidget *parent = nullptr);
    bool allRows() const;
    QRadioButton *rbSelected = nullptr;
    QRadioButton *rbAll = nullptr;

protected:
    bool ValidateAndSave() override { return true; }
};

} // namespace tyke
