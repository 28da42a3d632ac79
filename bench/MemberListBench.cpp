// The member list page's statement: every live member in ID order.
#include "BenchCases.h"

namespace tyke::bench {

void registerMemberListCases()
{
    const QString jet = QStringLiteral(" SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ORDER BY ID");
    const QString native = QStringLiteral("SELECT * FROM U_Member WHERE Closed = 0 ORDER BY ID");
    // The whole list, as a page that loads everything would read it ...
    registerQueryPair("member_list/all_rows", jet, native, 1LL << 62);
    // ... and the first screen (40 rows), what a paging list needs before it can show anything.
    registerQueryPair("member_list/first_screen", jet, native, 40);
}

} // namespace tyke::bench
