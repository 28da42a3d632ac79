// The query bar's windowed anniversary conditions exactly as FastQueryCondition
// writes them (a window may run over the year end), appended to the member list
// statement, against the SQLite expression a developer would write by hand.
// The studio's clock is pinned to 2026-06-15 10:30:00 (a Monday) on both sides.
#include "BenchCases.h"
#include "framework/FastQueryCondition.h"

namespace tyke::bench {

namespace {

#define NOW_TEXT "'2026-06-15 10:30:00'"
#define MD(x) "strftime('%m-%d', " x ")"
#define SHIFT(days) "strftime('%m-%d', " NOW_TEXT ", (" days " - CAST(strftime('%w', " NOW_TEXT ") AS INTEGER)) || ' days')"
// A month-day window that may run over the year end, by hand.
#define WINDOW(x, lo, hi) "CASE WHEN " lo " <= " hi " THEN " x " BETWEEN " lo " AND " hi " ELSE (" x " >= " lo " OR " x " <= " hi ") END"

struct BarCase {
    const char *name;
    int op;            // anniversary operator index
    const char *value; // N
    const char *nativeCondition;
};

const BarCase kCases[] = {
    {"bar_anniversary_this_week", 3, "", WINDOW(MD("Birthday"), SHIFT("1"), SHIFT("7"))},
    {"bar_anniversary_recent_days", 12, "7",
     WINDOW(MD("Birthday"), "strftime('%m-%d', " NOW_TEXT ", '-7 days')", "strftime('%m-%d', " NOW_TEXT ", '+7 days')")},
    {"bar_anniversary_next_weeks", 16, "2", WINDOW(MD("Birthday"), SHIFT("8"), SHIFT("21"))},
};

#undef WINDOW
#undef SHIFT
#undef MD
#undef NOW_TEXT

} // namespace

void registerQueryBarCases()
{
    for (const BarCase &c : kCases) {
        FastQueryCondition bar;
        bar.SetFields(QStringLiteral("生日"), QStringLiteral("Birthday"), QStringLiteral("27"));
        bar.chooseOperator(c.op);
        bar.setValue(QString::fromLatin1(c.value));
        const QString jet = QStringLiteral(" SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ") + bar.BuildCondition()
                            + QStringLiteral("ORDER BY ID");
        const QString native = QStringLiteral("SELECT * FROM U_Member WHERE Closed = 0 AND (")
                               + QString::fromLatin1(c.nativeCondition) + QStringLiteral(") ORDER BY ID");
        registerQueryPair(std::string("condition/") + c.name, jet, native, 1LL << 62);
    }
}

} // namespace tyke::bench
