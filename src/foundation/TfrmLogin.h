// The login dialog: login mode (name, password) and change mode (old, new and
// confirmed password); on OK the person is signed in.
#pragma once
#include "foundation/SettingsFile.h"
#include "foundation/TLoginCheck.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tyke {

class Database;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(Database &db, SettingsFile settings, QWidget *parent = nullptr);

    bool changeMode() const { return m_changeMode; }
    void setChangeMode(bool on);
    // The person signed in by the last successful OK.
    const LoginResult &loginResult() const { return m_result; }

    QLineEdit *edtName() const { return m_name; }
    QLineEdit *edtPassword() const { return m_password; }
    QLineEdit *edtOldPassword() const { return m_old; }
    QLineEdit *edtNewPassword() const { return m_new; }
    QLineEdit *edtConfirm() const { return m_confirm; }
    QAction *actChange() const { return m_actChange; }
    QPushButton *btnOk() const { return m_ok; }

public slots:
    void accept() override;

private:
    void actChangeUpdate();

    Database &m_db;
    SettingsFile m_settings;
    bool m_changeMode = false;
    LoginResult m_result;
    QLabel *m_hint = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
    QWidget *m_loginRows[4] = {};
    QWidget *m_changeRows[6] = {};
    QAction *m_actChange = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_change = nullptr;
};

} // namespace tyke
