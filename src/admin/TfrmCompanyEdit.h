// The studio's own record ("本单位信息"): one row of U_Company with ID 1.
#pragma once
#include "framework/TfrmModal.h"

#include <QByteArray>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class EditRecordSet;
struct FrameworkContext;

class TfrmCompanyEdit : public TfrmModalSet {
    Q_OBJECT
public:
    explicit TfrmCompanyEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmCompanyEdit() override;

    // Reads the first company row, or starts the one with ID 1; false after a read failure
    // (the read message has been shown).
    bool load();
    // The saved name, trimmed (the staff page captions its tree root with it).
    QString companyName() const;

    QLineEdit *edtName, *edtAddress, *edtZIP, *edtTel, *edtFax, *edtWeb, *edtEmail, *edtBank, *edtAccounts;
    QComboBox *cmbPersonnel, *cmbCountry, *cmbProvince, *cmbCity;
    QPlainTextEdit *memRemark;
    QLabel *imgLogo;
    QPushButton *btnLoadLogo, *btnClearLogo;

    bool loadLogoFile(const QString &file);
    void clearLogo();
    // Tests answer the picture file dialog.
    std::function<QString()> chooseLogo;

protected:
    bool ValidateAndSave() override;

private:
    QString caption(const QString &field) const;
    void fillRegion(QComboBox *box);
    void showLogo();

    FrameworkContext &m_ctx;
    std::unique_ptr<EditRecordSet> m_record;
    QByteArray m_logo;
    bool m_logoChanged = false;
};

} // namespace tyke
