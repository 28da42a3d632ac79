// The built-in analyses on a small studio worked out by hand: totals to the cent,
// counts, the rows each statement lists and in which order.
#include "analysis/AnalysisDefinition.h"
#include "analysis/AnalysisWhere.h"
#include "engine/Money.h"
#include "analysis/FixedAnalysisStatements.h"
#include "analysis/AnalysisStudio.h"

#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::AnalysisStudio;

namespace {

// Runs the SQL that FixedAnalysisStatements builds for the analysis ids on a sample studio and
// compares the result rows as text. A test table holds one Case per check; check() composes its
// WHERE, has build() pick the member, sale or list statement, and hands that to run(). A statement
// may need a total first, which run() reads and writes into the final SQL. from() then cuts the
// rows to the cells a Case names, and both sides are sorted where the SQL sets no order.
struct Case {
    const char *name;
    qint64 id;
    const char *tables;       // TableName of the analysis
    // Every row needs as many cells as the first one, because from() takes the width from there. A
    // missing value leaves nothing between its bars.
    QStringList rows;         // expected, from firstColumn on
    // Skips leading columns such as the ID, which is column 0 of the warning lists.
    int firstColumn = 0;
    TrendInterval trend = TrendInterval::Month;
    // The N of the warning lists: days in 110 to 112, stock in 208. With 0, 110 and 112 list
    // everyone and 208 every product kept in stock.
    int warning = 0;
    const char *condition = ""; // a query bar or date condition
};

// Gives each row as text with bars between the cells and, on request, the captions. EXPECT is used
// because ASSERT can't leave a function that returns a value, so a failed query is reported with
// its SQL and the test goes on.
QStringList run(AnalysisStudio &s, const AnalysisStatement &st, QStringList *columns = nullptr)
{
    QString sql = st.sql;
    // A statement with a total takes two steps: totalSql is read first, then withTotal() writes
    // its first cell into the final text. A result without rows gives an invalid QVariant, which
    // passes through Money like any other value.
    if (!st.totalSql.isEmpty()) {
        ResultSet total;
        EXPECT_TRUE(s.db->connection().selectReadOnly(st.totalSql, total)) << s.db->connection().lastError().message.toStdString();
        const QVariant v = total.isEmpty() ? QVariant() : total.value(0, 0);
        sql = st.withTotal(Money::fromVariant(v).toSqlText());
    }
    ResultSet rs;
    EXPECT_TRUE(s.db->connection().selectReadOnly(sql, rs))
        << s.db->connection().lastError().message.toStdString() << "\n" << sql.toStdString() << "\n"
        << s.db->connection().lastError().nativeSql.toStdString();
    if (columns)
        *columns = rs.columns();
    return test::rowTexts(rs);
}

// The rows cut to the expected cells (from firstColumn, as many as the first
// expected row has); sorted when the statement gives no order.
QStringList from(const QStringList &rows, int firstColumn, const QStringList &expected, bool ordered = true)
{
    // The first expected row sets the width: "金卡会员|2|3700.49" has two bars, so three cells are
    // kept from firstColumn on. With no rows expected, the limit of 1000 keeps an unwanted row
    // whole, so that the failure shows it in full.
    const int cells = expected.isEmpty() ? 1000 : int(expected.first().count(QLatin1Char('|'))) + 1;
    QStringList out;
    for (const QString &r : rows)
        out << r.split(QLatin1Char('|')).mid(firstColumn, cells).join(QLatin1Char('|'));
    // Sorting after the cut orders the rows by the compared cells and not by a skipped ID. The
    // expected rows have to pass through sorted() to match.
    if (!ordered)
        out.sort();
    return out;
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Routes by id range: 100 to 199 go to member(), 200 and up to sale(), and what lies below 100 to
// list().
AnalysisStatement build(const FixedAnalysisStatements &f, const FixedAnalysisInput &in)
{
    if (in.id >= 100 && in.id < 200)
        return f.member(in);
    if (in.id >= 200)
        return f.sale(in);
    return f.list(in);
}

// An unset scope leaves the tables unrestricted. ASSERT ends only this function, so a loop over
// cases goes on with the next one.
void check(AnalysisStudio &s, const Case &c, const AnalysisWhere::ScopeFn &scope = {})
{
    AnalysisCaptions captions(s.catalogue.get());
    FixedAnalysisStatements f(captions);
    FixedAnalysisInput in;
    in.id = c.id;
    in.trend = c.trend;
    in.warning = c.warning;
    in.where = AnalysisWhere::compose(AnalysisDefinition::splitList(QLatin1String(c.tables)), scope,
                                      QString::fromUtf8(c.condition), QString());
    const AnalysisStatement st = build(f, in);
    ASSERT_FALSE(st.isEmpty()) << c.name;
    // A statement that waits for its total may have no sql yet, so a dummy total of 0 supplies the
    // text to search. Only the presence of ORDER BY matters here, not the figures.
    const bool ordered = (st.sql.isEmpty() ? st.withTotal(QStringLiteral("0")) : st.sql).contains(QLatin1String("ORDER BY"));
    EXPECT_EQ(from(run(s, st), c.firstColumn, c.rows, ordered), ordered ? c.rows : sorted(c.rows)) << c.name;
}

} // namespace

// The figures tie together: 2500, 1200.49 and 88.88 add up to the 3789.37 of the first quarter in
// 101, and the other groupings split the same sum. A member without purchases gives an empty
// amount, not 0. The 5000 spent by 赵四, seen in 202, must not appear here.
TEST(FixedMemberAnalyses, StatementsGiveTheHandComputedRows)
{
    AnalysisStudio s;
    // Idle days and due dates are literals, so they hold only while the current day is fixed. In
    // 109 the amount is what the introduced members spent: 2500 + 88.88 = 2588.88 for 张一. In 111
    // the days run on past the card's end, so -4 means four days still to go, inside the limit of
    // 6. In 112 the due date is the last purchase plus the cycle, so a cycle of 0 gives the
    // purchase day itself.
    const Case cases[] = {
        // Every card level, also one without members; the closed member is left out.
        {"100 card levels", 100, "U_Member",
         {"金卡会员|2|3700.49", "银卡会员|1|88.88", "普通会员|1|", "钻石会员||"}, 1},
        {"101 new cards by month: Januaries of both years together", 101, "U_Member",
         {"1|2|3700.49", "3|1|88.88", "6|1|"}},
        {"101 new cards by year", 101, "U_Member", {"2025|1|2500", "2026|3|1289.37"}, 0, TrendInterval::Year},
        {"101 new cards by quarter", 101, "U_Member", {"1|3|3789.37", "2|1|"}, 0, TrendInterval::Quarter},
        {"102 registrations by day of month", 102, "U_Member",
         {"20|1|2500", "10|1|1200.49", "5|1|88.88", "1|1|"}, 0, TrendInterval::Day},
        {"103 latest purchase by month (members who never bought grouped apart)", 103, "U_Member",
         {"3|1|2500", "5|1|1200.49", "12|1|88.88", "||"}},
        {"104 staff in charge", 104, "U_Member", {"小李|2|2500", "小王|2|1289.37"}},
        {"105 sex", 105, "U_Member", {"男|2|2500", "女|2|1289.37"}},
        {"106 age", 106, "U_Member", {"5|1|2500", "3|2|1289.37", "2|1|"}},
        {"107 zodiac", 107, "U_Member", {"龙|1|2500", "虎|2|1289.37", "蛇|1|"}},
        {"108 area", 108, "U_Member", {"越秀区|1|2500", "天河区|2|1289.37", "||"}},
        {"109 introducers: only members who introduced someone", 109, "U_Member", {"张一|2|2588.88", "李二|1|"}},
        {"110 idle for more than 60 days", 110, "U_Member", {"王三|王小三|166", "李二|李小二|105"}, 1, TrendInterval::Month, 60},
        {"110 with N = 0: everyone, longest idle first", 110, "U_Member",
         {"王三|王小三|166", "李二|李小二|105", "张一|张小一|45", "钱五|钱小五|"}, 1, TrendInterval::Month, 0},
        {"111 cards within 6 days of their end", 111, "U_Member", {"李二|李小二|146", "王三|王小三|2", "钱五|钱小五|-4"}, 1,
         TrendInterval::Month, 6},
        {"112 purchase due within 6 days", 112, "U_Member", {"张一|张小一|60|2026-06-30"}, 1, TrendInterval::Month, 6},
        {"112 with N = 0: every member, no cycle without purchases", 112, "U_Member",
         {"张一|张小一|60|2026-06-30", "李二|李小二|73|2026-05-14", "王三|王小三|0|2025-12-31", "钱五|钱小五||"}, 1, TrendInterval::Month, 0},
        {"a query bar condition narrows every part", 100, "U_Member", {"金卡会员|1|1200.49", "银卡会员|1|88.88", "普通会员||", "钻石会员||"},
         1, TrendInterval::Month, 0, "AND (TRIM(IIF(ISNULL(U_Member.Sex),'',U_Member.Sex)) = '女') "},
    };
    for (const Case &c : cases) {
        check(s, c);
    }
}

// Compares whole rows with the ID included, so a column that is added or moved fails here even
// where the cut rows of check() would not show it. With a limit of 100 days, 166 and 105 qualify
// and 45 does not.
TEST(FixedMemberAnalyses, WarningListsNameTheirColumnsFromTheCatalogue)
{
    AnalysisStudio s;
    AnalysisCaptions captions(s.catalogue.get());
    FixedAnalysisStatements f(captions);
    QStringList columns;
    // The braces fill FixedAnalysisInput by position: id, where, trend, warning.
    const QStringList rows =
        run(s, f.member({110, AnalysisWhere::compose({QStringLiteral("U_Member")}, {}, QString(), QString()), TrendInterval::Month, 100}),
            &columns);
    EXPECT_EQ(columns, (QStringList{"ID", "会员姓名", "宝宝姓名", "最近未消费天数", "会员卡等级", "会员卡号", "负责人员", "性别", "生日",
                                    "手机", "电话", "地址", "邮编", "电子邮件"}));
    EXPECT_EQ(rows, (QStringList{"3|王三|王小三|166|银卡会员||小王|女||||||", "2|李二|李小二|105|金卡会员||小李|男||||||"}));
}

// The last amount is income less cost, as in 2699.99 - 1050 = 1649.99. The sellers in 203 add up
// to the same 8789.37 as the two years in 200. In 205 the shoot of 1000.5 counts for 小李 and again
// for 小王 (2500 + 1000.5 = 3500.5), so those rows add up to more than was sold.
TEST(FixedSaleAnalyses, StatementsGiveTheHandComputedRows)
{
    AnalysisStudio s;
    // In 209 both commissions come from one total over all sales, so 808.887 is exactly twice
    // 404.4435 whoever sold more. Without a sale they fall to 0, while admin keeps an empty cell.
    // The year condition on 203 drops one sale of 小李: 288.87 - 88.88 = 199.99.
    const Case cases[] = {
        {"200 sales by month", 200, "U_Sale",
         {"2|1|5000|1000|4000", "3|2|2699.99|1050|1649.99", "1|1|1000.5|300.25|700.25", "12|1|88.88|10|78.88"}},
        {"200 sales by year", 200, "U_Sale", {"2026|4|8700.49|2350.25|6350.24", "2025|1|88.88|10|78.88"}, 0, TrendInterval::Year},
        {"201 product types", 201, "U_Sale,U_SaleP",
         {"相框摆台|1|2500|1000|1500", "相册|2|800.49|250|550.49", "套系|1|400|100.25|299.75"}},
        {"202 members by what they spent", 202, "U_Sale",
         {"赵四|赵小四|5000|1000|4000", "李二|李小二|2500|1000|1500", "张一|张小一|1200.49|350.25|850.24", "王三|王小三|88.88|10|78.88"}, 1},
        {"203 sellers", 203, "U_Sale", {"小王|8500.5|2300.25|6200.25|总店", "小李|288.87|60|228.87|总店"}, 1},
        {"204 dressers", 204, "U_Sale", {"小王|2500|1000|1500|总店", "小李|1000.5|300.25|700.25|总店"}, 1},
        {"205 photographers: a shoot by two counts for both", 205, "U_Sale,U_SaleD",
         {"小王|3500.5|1300.25|2200.25|总店", "小李|1000.5|300.25|700.25|总店"}, 1},
        {"206 products without packages and package lines", 206, "U_Sale,U_SaleP,U_Product",
         {"实木相框|2500|1000|1500|相框摆台||", "水晶相册|800.49|250|550.49|相册||"}, 1},
        {"207 packages at their list price, once per order", 207, "U_Sale,U_Product",
         {"经典套系|2500|800|1700|套系||", "豪华套系|2000|600|1400|套系||"}, 1},
        {"208 stock below 5", 208, "U_Product", {"水晶相册|3|相册|||200|"}, 1, TrendInterval::Month, 5},
        {"208 with N = 0: every product kept in stock", 208, "U_Product", {"水晶相册|3|相册|||200|", "实木相框|10|相框摆台|||1000|"}, 1,
         TrendInterval::Month, 0},
        {"209 commissions on the total paid of all sales", 209, "U_Sale",
         {"admin|总店|||", "小王|总店|女|C002|404.4435", "小李|总店|男|C003|808.887"}},
        {"209 with no sale in the period: 0", 209, "U_Sale", {"admin|总店|||", "小王|总店|女|C002|0", "小李|总店|男|C003|0"}, 0,
         TrendInterval::Month, 0, "AND (DATEDIFF('m', U_Sale.CreateDate, NOW()) = 0) "},
        {"a date condition keeps this year's sales", 203, "U_Sale", {"小王|8500.5|2300.25|6200.25|总店", "小李|199.99|50|149.99|总店"}, 1,
         TrendInterval::Month, 0, "AND (DATEDIFF('yyyy', U_Sale.CreateDate, NOW()) = 0) "},
    };
    for (const Case &c : cases)
        check(s, c);
}

TEST(FixedListAnalyses, SaleLinesAndExchangeLines)
{
    AnalysisStudio s;
    AnalysisCaptions captions(s.catalogue.get());
    FixedAnalysisStatements f(captions);
    QStringList columns;
    QStringList rows = run(s, f.list({1, AnalysisWhere::compose({"U_Sale", "U_SaleP"}, {}, QString(), QString())}), &columns);
    ASSERT_EQ(rows.size(), 4);
    // Newest order first; the key is the line's id.
    QStringList keys;
    for (const QString &r : rows)
        keys << r.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(keys, (QStringList{"3", "4", "1", "2"}));
    EXPECT_EQ(columns.size(), 24);
    EXPECT_TRUE(columns.last().startsWith(QStringLiteral("消费明细"))) << columns.last().toStdString();

    rows = run(s, f.list({2, AnalysisWhere::compose({"U_Exchange", "U_ExchangeD"}, {}, QString(), QString())}), &columns);
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(columns.size(), 12);
    EXPECT_TRUE(f.list({3, AnalysisWhere::none()}).isEmpty());
}

TEST(FixedAnalyses, UnknownIdsGiveNoStatementAndTheFirstRunNoRows)
{
    AnalysisStudio s;
    AnalysisCaptions captions(s.catalogue.get());
    FixedAnalysisStatements f(captions);
    EXPECT_TRUE(f.member({99, AnalysisWhere::none()}).isEmpty());
    // 200 is a valid id for sale(), but member() has to turn it down.
    EXPECT_TRUE(f.member({200, AnalysisWhere::none()}).isEmpty());
    EXPECT_TRUE(f.sale({210, AnalysisWhere::none()}).isEmpty());
    // With WHERE (1 = 0) every statement runs and gives the shape of its result only.
    for (qint64 id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112})
        EXPECT_EQ(run(s, f.member({id, AnalysisWhere::none()})).size(), id == 100 ? 4 : 0) << id << " (card levels list every level)";
    // 209 is not in this list because it names the staff even when no sale matches, as its case
    // without a sale in the period shows.
    for (qint64 id : {200, 201, 202, 203, 204, 205, 206, 207, 208})
        EXPECT_TRUE(run(s, f.sale({id, AnalysisWhere::none()})).isEmpty()) << id;
    for (qint64 id : {1, 2})
        EXPECT_TRUE(run(s, f.list({id, AnalysisWhere::none()})).isEmpty()) << id;
}

TEST(FixedAnalyses, OwnScopeRestrictsTheAnalysedTables)
{
    AnalysisStudio s;
    // Sign in before the first check(): the scope function asks s.rights for its filter while the
    // WHERE is composed.
    s.signInWithScope(2, QStringLiteral("-3"));
    const AnalysisWhere::ScopeFn scope = [&](const QString &t) { return s.rights->ScopeFilter(t); };
    // 小王's members: 张一 (金卡) and 王三 (银卡); their orders count whoever sold them.
    check(s, {"100 own members", 100, "U_Member", {"金卡会员|1|1200.49", "银卡会员|1|88.88", "普通会员||", "钻石会员||"}, 1}, scope);
    // 小王's own orders only.
    check(s, {"203 own orders", 203, "U_Sale", {"小王|8500.5|2300.25|6200.25|总店"}, 1}, scope);
    // Without the 199.99 sold by 小李, 2026 falls from four orders to three: 8700.49 - 199.99 =
    // 8500.5. 2025 disappears because its only sale was also 小李's.
    check(s, {"200 own orders by year", 200, "U_Sale", {"2026|3|8500.5|2300.25|6200.25"}, 0, TrendInterval::Year}, scope);
}

TEST(FixedAnalyses, ColumnsWithoutACaptionAreMarkedAndRenamedFieldsStillRun)
{
    AnalysisStudio s;
    s.exec(QStringLiteral("UPDATE S_FieldInfo SET SetName = '' WHERE TableName = 'U_VIPType' AND FieldName = 'Name'"));
    // Spaces and brackets in a caption would break the statement if it were used as an unquoted
    // column name.
    s.exec(QStringLiteral("UPDATE S_FieldInfo SET SetName = '负责 人员 (A)' WHERE TableName = 'U_Member' AND FieldName = 'Personnel'"));
    // The captions were changed by plain SQL, past the catalogue, so it has to load them again
    // before the statements are built.
    ASSERT_TRUE(s.catalogue->LoadFieldCatalogue());
    AnalysisCaptions captions(s.catalogue.get());
    FixedAnalysisStatements f(captions);
    QStringList columns;
    run(s, f.member({100, AnalysisWhere::compose({"U_Member"}, {}, QString(), QString())}), &columns);
    ASSERT_EQ(columns.size(), 4);
    EXPECT_TRUE(columns[1].contains(QStringLiteral("_NULL_"))) << columns[1].toStdString();
    const QStringList rows = run(s, f.member({104, AnalysisWhere::compose({"U_Member"}, {}, QString(), QString())}), &columns);
    EXPECT_EQ(columns.first(), QStringLiteral("负责 人员 (A)"));
    EXPECT_EQ(rows.size(), 2);
}
