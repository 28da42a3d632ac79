#include "admin/PersonnelRules.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/PasswordHash.h"
#include "resources/StringTable.h"

namespace tyke {

bool PersonnelRules::loginTaken(Database &db, const QString &loginName, qint64 ownId, bool *ok)
{
    if (ok)
        *ok = true;
    const QString name = loginName.trimmed();
    if (name.isEmpty())
        return false;
    ResultSet rs;
    if (!db.OpenQuery(Str(QStringLiteral("Personnel/LoginTakenSql")).arg(sql::quote(name)).arg(ownId), rs)) {
        if (ok)
            *ok = false;
        return false;
    }
    return !rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) >= 1;
}

PersonnelRules::PasswordAction PersonnelRules::passwordToStore(const QString &typedText, const QString &confirmText,
                                                               QString *stored)
{
    // The login ignores blanks around what is typed; the stored password does too.
    const QString typed = typedText.trimmed(), confirm = confirmText.trimmed();
    // Nothing typed: the stored hash (or its absence) is kept, never hashed again.
    if (typed.isEmpty() && confirm.isEmpty())
        return PasswordAction::Keep;
    if (typed != confirm)
        return PasswordAction::Mismatch;
    const std::optional<QString> hash = HashPassword(typed);
    if (!hash || !IsPasswordHash(*hash))
        return PasswordAction::HashFailed;
    if (stored)
        *stored = *hash;
    return PasswordAction::Store;
}

} // namespace tyke
