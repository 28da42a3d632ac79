// The points a chart draws from a result: which columns feed it, NULL as 0, and
// the categories beyond a readable number summed under one "其他" point.
#include "analysis/AnalysisChartData.h"
#include "analysis/AnalysisStudio.h"
#include "framework/GridRowBlock.h"

#include <gtest/gtest.h>

using namespace tyke;

// A chart's columns are stored as text, so every refused form is tried beside the accepted ones.
// Columns count from 0: of three columns "2,0" is accepted and "1,3" is not, and a result without
// columns accepts no pair.
TEST(AnalysisChartData, ChartColumnsMustBeTwoColumnsOfTheResult)
{
    struct Case {
        const char *xy;
        int columns;
        int x, y; // -1: no chart
    } cases[] = {
        {"1,2", 3, 1, 2},   {" 0 , 1 ", 2, 0, 1}, {"2,0", 3, 2, 0}, {"1", 3, -1, -1},   {"1,3", 3, -1, -1},
        {"3,1", 3, -1, -1}, {"-1,1", 3, -1, -1},  {"a,1", 3, -1, -1}, {"1,2,3", 4, -1, -1}, {"", 3, -1, -1},
        {"0,1", 0, -1, -1},
    };
    for (const Case &c : cases) {
        const auto xy = AnalysisChartData::parseXY(QString::fromLatin1(c.xy), c.columns);
        if (c.x < 0) {
            EXPECT_FALSE(xy.has_value()) << c.xy << " on " << c.columns << " columns";
        } else {
            // ASSERT, because the lines below dereference the optional, which must hold a pair by
            // then.
            ASSERT_TRUE(xy.has_value()) << c.xy;
            EXPECT_EQ(xy->first, c.x) << c.xy;
            EXPECT_EQ(xy->second, c.y) << c.xy;
        }
    }
}

namespace {

// Products 1..n named P1..Pn with Number = their id; the one given as nullRow has no number.
GridRowBlock productRows(test::AnalysisStudio &s, int n, int nullRow, QStringList *columns)
{
    // The studio's own products have ids such as 10 and 20, which P1 to P30 would meet again.
    s.exec(QStringLiteral("DELETE FROM U_Product"));
    // The first arg fills both places of %1, the id and the name. Ids start at 1, so a nullRow of
    // 0 leaves no product without a number.
    for (int i = 1; i <= n; ++i)
        s.exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Number) VALUES (%1, 0, 'P%1', %2)")
                   .arg(i)
                   .arg(i == nullRow ? QStringLiteral("NULL") : QString::number(i)));
    GridRowBlock rows;
    // Ordering by ID puts Pn at row n - 1, which the index checks of the tests build on. The
    // column names are handed back through columns.
    EXPECT_TRUE(s.db->connection().forEachRowView(
        QStringLiteral("SELECT ID, Name, Number FROM U_Product ORDER BY ID"),
        [&](const RowView &r) {
            rows.append(r);
            return true;
        },
        columns));
    return rows;
}

} // namespace

TEST(AnalysisChartData, RowsBeyondTheCapAreSummedUnderOther)
{
    test::AnalysisStudio s;
    QStringList columns;
    const GridRowBlock rows = productRows(s, 30, 5, &columns);
    ASSERT_EQ(rows.size(), 30);

    // Bars: 23 products and one "其他" holding products 24 to 30.
    AnalysisChartData d = AnalysisChartData::fromRows(rows, columns, 1, 2, AnalysisChartData::categoryCap(1));
    // The cap counts the "其他" point too: 24 points are 23 products and the sum of the rest.
    ASSERT_EQ(d.points.size(), 24);
    EXPECT_TRUE(d.capped);
    EXPECT_EQ(d.points[0].label, QStringLiteral("P1"));
    EXPECT_EQ(d.points[22].label, QStringLiteral("P23"));
    EXPECT_EQ(d.points[23].label, QStringLiteral("其他"));
    EXPECT_DOUBLE_EQ(d.points[23].value, 24 + 25 + 26 + 27 + 28 + 29 + 30);
    EXPECT_DOUBLE_EQ(d.points[4].value, 0) << "a NULL value plots as 0";
    EXPECT_DOUBLE_EQ(d.total, 30 * 31 / 2 - 5) << "percentages are of every row";
    EXPECT_EQ(d.labelCaption, columns[1]);
    EXPECT_EQ(d.valueCaption, columns[2]);

    // Pies take fewer slices.
    d = AnalysisChartData::fromRows(rows, columns, 1, 2, AnalysisChartData::categoryCap(5));
    ASSERT_EQ(d.points.size(), 10);
    EXPECT_EQ(d.points.last().label, QStringLiteral("其他"));
    // The nine named slices are P1 to P9. P5 has no number, so it is missing from both sides: 465
    // - 45 is the same 420 as 460 - 40.
    EXPECT_DOUBLE_EQ(d.points.last().value, 30 * 31 / 2 - 45);
    double sum = 0;
    for (const ChartPoint &p : d.points)
        sum += p.value;
    EXPECT_DOUBLE_EQ(sum, d.total) << "no row is lost from a pie";
}

TEST(AnalysisChartData, ExactlyAtTheCapNothingIsSummedAndBadColumnsGiveNoPoints)
{
    test::AnalysisStudio s;
    QStringList columns;
    const GridRowBlock rows = productRows(s, 10, 0, &columns);
    AnalysisChartData d = AnalysisChartData::fromRows(rows, columns, 1, 2, 10);
    EXPECT_EQ(d.points.size(), 10);
    EXPECT_FALSE(d.capped);
    EXPECT_EQ(d.points.last().label, QStringLiteral("P10"));
    // Index 9 is P10 with 10 of 1 + 2 + ... + 10 = 55, about 18.18 percent.
    EXPECT_DOUBLE_EQ(d.percent(9), 10 * 100.0 / 55);

    // The result has columns 0 to 2, so 3 is the first number outside it.
    d = AnalysisChartData::fromRows(rows, columns, 1, 3, 10);
    EXPECT_TRUE(d.points.isEmpty()) << "column 3 is not in the result";
}
