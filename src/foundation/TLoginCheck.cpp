#include "foundation/TLoginCheck.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/PasswordHash.h"
#include "resources/StringTable.h"

namespace tyke {
namespace {
// Stores the hash of plain; a hash that cannot be made is never stored as an empty
// ("no password") value: the outcome says so and nothing is written.
LoginOutcome storePassword(Database &db, qint64 id, const QString &plain)
{
    const std::optional<QString> hash = HashPassword(plain);
    if (!hash)
        return LoginOutcome::HashFailed;
    if (!db.ExecuteSql(QStringLiteral("UPDATE U_Personnel SET [Password] = %1 WHERE ID = %2").arg(sql::quote(*hash)).arg(id)))
        return LoginOutcome::WriteFailed;
    return LoginOutcome::Success;
}
} // namespace

LoginResult TLoginCheck::run(Database &db, const LoginRequest &request)
{
    LoginResult result;
    result.loginName = request.name.trimmed();
    if (request.changeMode && request.newPassword.trimmed() != request.confirm.trimmed()) {
        result.outcome = LoginOutcome::ConfirmMismatch;
        result.message = Str(QStringLiteral("Login/ConfirmMismatch"));
        return result;
    }
    ResultSet rs;
    const QString select = Str(QStringLiteral("Login/SelectSql")).replace(QLatin1String("%s"), sql::quote(result.loginName));
    if (!db.OpenQuery(select, rs)) {
        result.outcome = LoginOutcome::ReadFailed;
        return result;
    }
    if (rs.isEmpty()) {
        result.outcome = LoginOutcome::UnknownUser;
        result.message = Str(QStringLiteral("Login/UnknownUser")).replace(QLatin1String("%s"), result.loginName);
        return result;
    }
    // Two people with the same login name: the first row decides.
    const QString stored = rs.text(0, QStringLiteral("Password"));
    const PasswordCheck check = CheckPassword(request.password.trimmed(), stored);
    if (check == PasswordCheck::Mismatch) {
        result.outcome = LoginOutcome::WrongPassword;
        result.message = Str(QStringLiteral("Login/WrongPassword"));
        return result;
    }
    result.personnelId = rs.integer(0, QStringLiteral("ID"));
    result.personnelName = rs.text(0, QStringLiteral("Name"));

    if (request.changeMode) {
        result.outcome = storePassword(db, result.personnelId, request.newPassword.trimmed());
        if (result.outcome != LoginOutcome::Success) {
            if (result.outcome == LoginOutcome::HashFailed)
                result.message = Str(QStringLiteral("Login/HashFailed"));
            return result;
        }
    } else if (check == PasswordCheck::LegacyMatch) {
        // An old plain-text password is replaced by its hash the first time it is used;
        // when no hash can be made now the old value stays and it is tried next time.
        if (storePassword(db, result.personnelId, request.password.trimmed()) == LoginOutcome::WriteFailed) {
            result.outcome = LoginOutcome::WriteFailed;
            return result;
        }
    }
    result.outcome = LoginOutcome::Success;
    return result;
}

} // namespace tyke
