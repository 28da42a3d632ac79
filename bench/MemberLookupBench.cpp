// The member look-up that receipts, point vouchers and contacts run when a name,
// member code, mobile or card number is typed into their member field, against
// the SQLite a developer would write for the same four-way match.
#include "BenchCases.h"

#include "members/MemberLookup.h"

namespace tyke::bench {

namespace {
QString native(const QString &t)
{
    return QStringLiteral("SELECT PersonnelID, Personnel, ID, Name, VIPNO FROM U_Member WHERE Name = '%1' OR Code = '%1' "
                          "OR Mobile = '%1' OR VIPNO = '%1'")
        .arg(t);
}
} // namespace

void registerMemberLookupCases()
{
    // Member 50,000 of the generated studio by its code and by its card number; a
    // family name typed in full; a number that is nobody's.
    for (const auto &[name, typed] : {std::pair{"member_lookup/by_code", QStringLiteral("HY050000")},
                                      std::pair{"member_lookup/by_card", QStringLiteral("80050000")},
                                      std::pair{"member_lookup/by_name", QStringLiteral("王芳")},
                                      std::pair{"member_lookup/nobody", QStringLiteral("13000000000")}})
        registerQueryPair(name, memberLookupSql(typed, true), native(typed), 1LL << 62);
}

} // namespace tyke::bench
