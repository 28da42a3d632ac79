// The account editor "短信帐户注册": gateway kind, enterprise code, user name and
// password. An account is kept only after the gateway has accepted it.
#pragma once
#include "sms/SmsAccounts.h"
#include "sms/SmsGatewayReply.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tyke {

class TdmSMS;
class TSMSYFControl;

class TfrmSMSRegister : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSMSRegister(TdmSMS &dm, QWidget *parent = nullptr);
    ~TfrmSMSRegister() override;

    // 0: a new account; else the account is read with its password.
    bool start(qint64 accountId);
    const SmsAccount &account() const { return m_account; }

    QComboBox *cmbKind = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtUser = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnBalance = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *lblResult = nullptr;

    // OK: the fields are checked, the gateway asked, and on its yes the account saved.
    void okExecute();
    bool isQuerying() const { return bool(m_client); }

signals:
    // A balance query (of the button or of OK) has been answered.
    void balanceAnswered(const GatewayResult &result);

private:
    SmsAccount typed() const;
    void query(bool thenSave);
    void updateEnabled();

    TdmSMS &m_dm;
    SmsAccount m_account;
    std::unique_ptr<TSMSYFControl> m_client;
};

} // namespace tyke
