// Jet-to-SQLite translation alone, per statement: a text never seen before
// that differs from earlier ones only in its values (what every save sends)
// and cached (the same text again).
#include "BenchCases.h"
#include "BenchStudio.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace tyke::bench {

namespace {

// The name becomes part of the registered benchmark name, so two statements with the same name
// could not be told apart in a report.
struct Statement {
    const char *name;
    const char *jet; // "%1" is replaced by a number to make distinct texts
};

// The table has static storage because the registered lambdas keep references to its elements and
// run long after registration has returned.
const Statement kStatements[] = {
    {"member_list", " SELECT * FROM U_Member WHERE (%1 = %1)  AND Closed = 0 ORDER BY ID"},
    {"like_contains", " SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 AND (TRIM(IIF(ISNULL(U_Member.Name),'',U_Member.Name)) "
                      "LIKE '%张%1%') ORDER BY ID"},
    {"datediff_days", " SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 AND (DATEDIFF('d', U_Member.CreateDate, NOW()) "
                      "BETWEEN -%1 AND %1) ORDER BY ID"},
    {"anniversary_week", " SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 AND (CDATE('2008' + FORMAT(U_Member.Birthday, "
                         "'-mm-dd')) BETWEEN CDATE('2008' + FORMAT(DATEADD('d', 2 - 7 * %1 - WEEKDAY(NOW()), NOW()), '-mm-dd')) AND "
                         "CDATE('2008' + FORMAT(DATEADD('d', 8 + 7 * %1 - WEEKDAY(NOW()), NOW()), '-mm-dd'))) ORDER BY ID"},
    {"insert_line", " INSERT INTO U_SaleP (MasterID, NameID, TypeID, Stocks, InPrice, IsPackage, [GUID], ID, Code, Name, Spec, Unit, "
                    "[Number], Price, Discount, Amount, Remark) VALUES (%1, 7, 2, 0, 264, 0, '{5BA0CA6B-D454-4D1A-2933-215945B497FF}', "
                    "%1, 'CP0007', '杂志相册', '12寸', '本', 1, 880, 95, 836, '')"},
    {"update_balance", "UPDATE U_Member SET Account = Account  - 10%1.5 WHERE ID = %1 "},
    {"insert_member_point", " INSERT INTO U_Point (Closed, InspectorID, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, Name, "
                            "Member, CreateDate, Point, Type, Sales, Operator, Inspector, InspectingState, SubmitDate, InspectedDate) "
                            "VALUES (0, 3, -1, %1, 3, 3, '{5BA0CA6B-D454-4D1A-2933-215945B497FF}', %1, '会员消费奖励积分', '张伟', "
                            "'2026-06-15', 400, '消费奖励', '王军', '王军', '王军', '已审核通过', '2026-06-15', '2026-06-15')"},
};

// Replaces every "%1" with the same number and leaves other percent signs alone. With k = 7 the
// balance update reads "Account - 107.5 WHERE ID = 7", and the LIKE pattern keeps its wildcards as
// '%张7%'.
QString variant(const Statement &s, int k)
{
    return QString::fromUtf8(s.jet).replace(QLatin1String("%1"), QString::number(k));
}

} // namespace

void registerTranslationCases()
{
    for (const Statement &s : kStatements) {
        const std::string base = std::string("translate/") + s.name;
        benchmark::RegisterBenchmark((base + "/new_text").c_str(), [&s](benchmark::State &state) {
            Connection &c = BenchStudio::instance().engine();
            // Distinct texts made beforehand, so only the translation is timed.
            std::vector<QString> texts;
            // Numbers run from 1000000 to 1099999, always seven digits, so the texts of one
            // statement differ in value but not in length.
            for (int k = 0; k < 100000; ++k)
                texts.push_back(variant(s, 1000000 + k));
            std::size_t i = 0;
            for (auto _ : state) {
                // The benchmark library picks the iteration count, which may exceed the texts
                // prepared. The restart translates texts[0] with the clock paused, so rereading
                // the column kinds is not timed; i then becomes 1 because that text is no longer
                // new.
                if (i == texts.size()) {
                    state.PauseTiming();
                    c.schemaChanged(); // forget what was translated; column kinds are read again once
                    c.translate(texts[0]);
                    i = 1;
                    state.ResumeTiming();
                }
                const Translation t = c.translate(texts[i++]);
                // SkipWithError only marks the run as failed; the loop has to be left explicitly.
                if (!t.ok()) {
                    state.SkipWithError(t.error.toUtf8().constData());
                    break;
                }
                // Uses the result so that the compiler cannot drop the work being measured.
                benchmark::DoNotOptimize(t.sql.constData());
            }
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "/cached").c_str(), [&s](benchmark::State &state) {
            Connection &c = BenchStudio::instance().engine();
            const QString text = variant(s, 7);
            // The first translation happens before the timed loop, so the loop sees only repeats
            // of one text.
            c.translate(text);
            for (auto _ : state) {
                const Translation t = c.translate(text);
                benchmark::DoNotOptimize(t.sql.constData());
            }
        })->Unit(benchmark::kMicrosecond);
    }
}

} // namespace tyke::bench
