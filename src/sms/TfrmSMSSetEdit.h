// The SMS settings dialog, one page per subject (its tabs hidden): automatic sending,
// birthday greetings, purchase and new-member confirmations, the new-member text.
#pragma once
#include "sms/SmsSettingsValues.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace tyke {

class TdmSMS;

class TfrmSMSSetEdit : public QDialog {
    Q_OBJECT
public:
    TfrmSMSSetEdit(TdmSMS &dm, int page, QWidget *parent = nullptr);

    int page() const { return m_page; }
    // The widgets' values as they stand.
    SmsSettingsValues values() const;

    QStackedWidget *pages = nullptr;
    // Page 0
    QSpinBox *spnMinutes = nullptr;
    QCheckBox *chkResend = nullptr;
    QLineEdit *edtGateway = nullptr;
    // Page 1
    QCheckBox *chkBirthday = nullptr;
    QTimeEdit *tmBirthday = nullptr;
    QPlainTextEdit *memBirthday = nullptr;
    QComboBox *cmbBirthdayAccount = nullptr;
    QComboBox *cmbBirthdayWord = nullptr;
    // Page 2
    QCheckBox *chkSale = nullptr;
    QRadioButton *rbSaleNow = nullptr;
    QRadioButton *rbSaleAt = nullptr;
    QTimeEdit *tmSale = nullptr;
    QComboBox *cmbSaleAccount = nullptr;
    QCheckBox *chkMember = nullptr;
    QRadioButton *rbMemberNow = nullptr;
    QRadioButton *rbMemberAt = nullptr;
    QTimeEdit *tmMember = nullptr;
    QComboBox *cmbMemberAccount = nullptr;
    // Page 3
    QPlainTextEdit *memMember = nullptr;
    QComboBox *cmbMemberWord = nullptr;

public slots:
    void accept() override;

private:
    void fill(const SmsSettingsValues &v);
    void updateEnabled();

    TdmSMS &m_dm;
    int m_page;
};

} // namespace tyke
