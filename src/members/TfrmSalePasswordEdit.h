// The consumption password dialog: set, change (optionally clear) and check a member's password.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tyke {

class Database;

class TfrmSalePasswordEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Set = 0, Change = 1, Check = 2 };

    // password: the current plain password (Change and Check compare with it);
    // canClear: the user holds the clear-password right (Change mode shows "清除密码").
    TfrmSalePasswordEdit(Mode mode, const QString &password, bool canClear = false, QWidget *parent = nullptr);

    // The new plain password after OK in Set and Change mode.
    QString newPassword() const;
    Mode mode() const { return m_mode; }

    QLineEdit *oldEdit() const { return m_old; }
    QLineEdit *newEdit() const { return m_new; }
    QLineEdit *retypeEdit() const { return m_retype; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *okButton() const { return m_ok; }

    // The OK rule; shows the message and focuses the field on failure.
    bool validate();

public slots:
    void accept() override;

private:
    Mode m_mode;
    QString m_given;
    QLineEdit *m_old, *m_new, *m_retype;
    QPushButton *m_clear, *m_ok;
};

// Before a voucher is saved: read the member's stored password, decipher it and ask
// for it (Check mode); true only on OK with the right password.
bool CheckSalePassword(Database &db, qint64 memberId, QWidget *parent = nullptr);

} // namespace tyke
