// The options dialog ("系统选项"): rights, consumption password, automatic backup
// and the advance days of today's reminders.
#pragma once
#include "foundation/TOptionEditValues.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tyke {

class TOptionStore;

class TfrmOptionEdit : public QDialog {
    Q_OBJECT
public:
    TfrmOptionEdit(TOptionStore &options, const QString &backupDir, QWidget *parent = nullptr);

    // What OK wrote (valid after accept).
    const TOptionEditValues &values() const { return m_values; }

    QCheckBox *chkUseRight() const { return m_useRight; }
    QCheckBox *chkUseSalePassword() const { return m_useSalePassword; }
    QLineEdit *edtDefaultSalePassword() const { return m_salePassword; }
    QCheckBox *chkUseBackup() const { return m_useBackup; }
    QLineEdit *edtBackupPath() const { return m_backupPath; }
    QSpinBox *remindBox(int i) const { return m_remind[size_t(i)]; }
    QSpinBox *slotBox() const { return m_slot; }

public slots:
    void accept() override;

private:
    void updateEnabled();

    TOptionStore &m_options;
    TOptionEditValues m_values;
    QCheckBox *m_useRight = nullptr;
    QCheckBox *m_useSalePassword = nullptr;
    QLineEdit *m_salePassword = nullptr;
    QCheckBox *m_useBackup = nullptr;
    QLineEdit *m_backupPath = nullptr;
    QPushButton *m_browse = nullptr;
    std::array<QSpinBox *, 11> m_remind{};
    QSpinBox *m_slot = nullptr;
};

} // namespace tyke
