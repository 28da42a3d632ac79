// Finding the member a person typed into a voucher's name field: by name, code,
// mobile number or card number, accepted only when exactly one member matches.
#pragma once
#include <QString>

namespace tyke {

class Database;

enum class LookupOutcome { One, None, Several, Failed };

struct MemberLookupResult {
    LookupOutcome outcome = LookupOutcome::None;
    qint64 id = 0;
    QString name;
    QString vipNo;
    qint64 personnelId = 0; // the member's staff member (withPersonnel only)
    QString personnel;
};

// The look-up statement for the trimmed text; withPersonnel also reads the
// member's staff member (the receipt credits it).
QString memberLookupSql(const QString &typed, bool withPersonnel);
// Runs the look-up. Failed: the read-failure message has been shown.
MemberLookupResult lookUpMember(Database &db, const QString &typed, bool withPersonnel);

} // namespace tyke
