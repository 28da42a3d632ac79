// The query bar's condition shapes appended to the member list statement, each
// against the SQLite expression a developer would write by hand for the same rows.
// The studio's clock is pinned to 2026-06-15 10:30:00 on both sides.
#include "BenchCases.h"

namespace tyke::bench {

namespace {

struct Shape {
    const char *name;
    const char *jetFragment;   // as the query bar builds it: "AND (...) "
    const char *nativeCondition;
};

// NOW() of the raw side.
#define NOW_TEXT "'2026-06-15 10:30:00'"

const Shape kShapes[] = {
    {"like_plain", "AND (Name LIKE '%张%') ", "Name LIKE '%张%'"},
    // "包含" on U_Member.Name
    {"like_contains", "AND (TRIM(IIF(ISNULL(U_Member.Name),'',U_Member.Name)) LIKE '%张%') ",
     "trim(ifnull(U_Member.Name, '')) LIKE '%张%'"},
    // "以...开头" on U_Member.Mobile
    {"like_starts", "AND (TRIM(IIF(ISNULL(U_Member.Mobile),'',U_Member.Mobile)) LIKE '139%') ",
     "trim(ifnull(U_Member.Mobile, '')) LIKE '139%'"},
    // date "等于" a typed date
    {"datediff_on_date", "AND (DATEDIFF('d', U_Member.Birthday, #2020-05-01#) = 0) ",
     "julianday('2020-05-01') - julianday(date(U_Member.Birthday)) = 0"},
    // date "最近N天内", N = 30
    {"datediff_recent_days", "AND (DATEDIFF('d', U_Member.CreateDate, NOW()) BETWEEN -30 AND 30) ",
     "julianday(date(" NOW_TEXT ")) - julianday(date(U_Member.CreateDate)) BETWEEN -30 AND 30"},
    // date "未来N天内", N = 7
    {"datediff_next_days", "AND (DATEDIFF('d', NOW(), U_Member.NextTouchDate) BETWEEN 0 AND 7) ",
     "julianday(date(U_Member.NextTouchDate)) - julianday(date(" NOW_TEXT ")) BETWEEN 0 AND 7"},
    // anniversary "等于明天"
    {"anniversary_tomorrow",
     "AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) = CDATE('2008' + FORMAT(NOW() + 1, '-mm-dd'))) ",
     "'2008' || strftime('-%m-%d', U_Member.Birthday) = '2008' || strftime('-%m-%d', " NOW_TEXT ", '+1 day')"},
    // anniversary "最近N天内", N = 7
    {"anniversary_recent_days",
     "AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) BETWEEN  CDATE('2008' + FORMAT(NOW() - 7, '-mm-dd')) AND  "
     "CDATE('2008' + FORMAT(NOW() + 7, '-mm-dd'))) ",
     "'2008' || strftime('-%m-%d', U_Member.Birthday) BETWEEN '2008' || strftime('-%m-%d', " NOW_TEXT ", '-7 days') "
     "AND '2008' || strftime('-%m-%d', " NOW_TEXT ", '+7 days')"},
    // anniversary "在本周内" (Monday to Sunday)
    {"anniversary_this_week",
     "AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) BETWEEN CDATE('2008' + FORMAT(DATEADD('d', 2 - WEEKDAY(NOW()), "
     "NOW()), '-mm-dd')) AND CDATE('2008' + FORMAT(DATEADD('d', 8 - WEEKDAY(NOW()), NOW()), '-mm-dd'))) ",
     "'2008' || strftime('-%m-%d', U_Member.Birthday) BETWEEN '2008' || strftime('-%m-%d', " NOW_TEXT
     ", (1 - CAST(strftime('%w', " NOW_TEXT ") AS INTEGER)) || ' days') AND '2008' || strftime('-%m-%d', " NOW_TEXT
     ", (7 - CAST(strftime('%w', " NOW_TEXT ") AS INTEGER)) || ' days')"},
};

#undef NOW_TEXT

} // namespace

void registerConditionCases()
{
    for (const Shape &s : kShapes) {
        const QString jet = QStringLiteral(" SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ")
                            + QString::fromUtf8(s.jetFragment) + QStringLiteral("ORDER BY ID");
        const QString native = QStringLiteral("SELECT * FROM U_Member WHERE Closed = 0 AND (")
                               + QString::fromUtf8(s.nativeCondition) + QStringLiteral(") ORDER BY ID");
        registerQueryPair(std::string("condition/") + s.name, jet, native, 1LL << 62);
    }
}

} // namespace tyke::bench
