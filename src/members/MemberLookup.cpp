/*
 * Turns typed text into at most one member: memberLookupSql puts the trimmed, quoted text into a
 * stored statement, and lookUpMember runs it and sorts the answer by row count. Member fields are
 * filled only for exactly one row; otherwise the outcome alone has meaning.
 */
#include "members/MemberLookup.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "resources/StringTable.h"

namespace tyke {

QString memberLookupSql(const QString &typed, bool withPersonnel)
{
    const QString t = sql::quote(typed.trimmed());
    return Str(withPersonnel ? QStringLiteral("Vouchers/LookupWithStaffSql") : QStringLiteral("Vouchers/LookupSql"))
        .arg(t);
}

MemberLookupResult lookUpMember(Database &db, const QString &typed, bool withPersonnel)
{
    MemberLookupResult r;
    ResultSet rs;
    if (!db.OpenQuery(memberLookupSql(typed, withPersonnel), rs)) {
        r.outcome = LookupOutcome::Failed;
        return r;
    }
    if (rs.rowCount() != 1) {
        r.outcome = rs.isEmpty() ? LookupOutcome::None : LookupOutcome::Several;
        return r;
    }
    r.outcome = LookupOutcome::One;
    r.id = rs.integer(0, QStringLiteral("ID"));
    r.name = rs.text(0, QStringLiteral("Name"));
    r.vipNo = rs.text(0, QStringLiteral("VIPNO"));
    // Without withPersonnel both fields keep their defaults, 0 and empty.
    if (withPersonnel) {
        r.personnelId = rs.integer(0, QStringLiteral("PersonnelID"));
        r.personnel = rs.text(0, QStringLiteral("Personnel"));
    }
    return r;
}

} // namespace tyke
