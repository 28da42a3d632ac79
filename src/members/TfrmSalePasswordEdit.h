// The consumption password dialog: set, change (optionally clear) and check a member's password.
#pragma once
#include <QDialog>
#include <functional>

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

    // The new plain password after OK in Set and Change mode, without leading or
    // trailing characters 0-32 (the stored form keeps none).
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

// A password as compared and stored: characters 0-32 trimmed at both ends.
QString trimmedPassword(const QString &text);

// Runs the dialog (tests and the gallery answer it instead of a person).
using SalePasswordRunner = std::function<bool(TfrmSalePasswordEdit &)>;

// Before a voucher is saved: read the member's stored password and ask for it
// (Check mode); true only on OK with the right password. A stored value that does
// not decipher was written in the clear by an older program and is taken as it is.
bool CheckSalePassword(Database &db, qint64 memberId, QWidget *parent = nullptr, const SalePasswordRunner &run = {});

} // namespace tyke
