// The decision behind the login dialog: find the person by login name, check the
// password, in change mode store the new one. No widgets.
#pragma once
#include <QString>

namespace tyke {

class Database;

struct LoginRequest {
    QString name;
    QString password;    // login mode: the password box; change mode: the old password
    QString newPassword; // change mode only
    QString confirm;     // change mode only
    bool changeMode = false;
};

enum class LoginOutcome {
    Success,
    ConfirmMismatch, // "二次录入密码不匹配。"
    ReadFailed,      // the read message has been shown by the database
    UnknownUser,     // "用户： %s 并不存在。\r请核对后重新录入。"
    WrongPassword,   // "密码错误。"
    WriteFailed,     // the update message has been shown by the database
    HashFailed,      // the new password could not be hashed; nothing was stored (message)
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::ReadFailed;
    qint64 personnelId = 0;
    QString personnelName;
    QString loginName; // the name as typed, trimmed
    QString message;   // the text to show for ConfirmMismatch, UnknownUser, WrongPassword, HashFailed
};

class TLoginCheck {
public:
    static LoginResult run(Database &db, const LoginRequest &request);
};

} // namespace tyke
