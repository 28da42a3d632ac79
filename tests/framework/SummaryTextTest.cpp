/*
 * Checks the footer texts of a grid in two steps: format() builds a mask from the kind of summary,
 * the kind of column and the caption, and apply() puts a number through that mask. A mask has one
 * section, or a positive and a negative one split by a semicolon, and the caption is repeated in
 * both.
 */
#include "framework/SummaryText.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(SummaryText, FormatsBySummaryAndKind)
{
    struct Case {
        const char *name;
        SummaryKind summary;
        ColumnKind kind;
        QString format;
    } cases[] = {
        {"no aggregate", SummaryKind::None, ColumnKind::Integer, QStringLiteral("合计总数量: 0.00;合计总数量: -,0.00")},
        {"count", SummaryKind::Count, ColumnKind::Money, QStringLiteral("合计总数量: 0")},
        {"sum of whole numbers", SummaryKind::Sum, ColumnKind::Integer, QStringLiteral("合计总数量: 0;合计总数量: -,0")},
        {"minimum of decimals", SummaryKind::Min, ColumnKind::Double, QStringLiteral("最小数量: 0.00;最小数量: -,0.00")},
        {"maximum of money", SummaryKind::Max, ColumnKind::Money, QStringLiteral("最大数量: ￥0.00;最大数量: ￥-,0.00")},
        {"average", SummaryKind::Average, ColumnKind::Double, QStringLiteral("平均数量: 0.00;平均数量: -,0.00")},
    };
    // Count ignores the column kind, so a money column gets no currency sign and no decimals. With
    // no aggregate the wording is that of a sum, with two decimals even for whole numbers.
    for (const auto &c : cases)
        EXPECT_EQ(SummaryText::format(c.summary, c.kind, QStringLiteral("数量")), c.format) << c.name;
}

TEST(SummaryText, ValuesThroughTheFormat)
{
    const QString money = SummaryText::format(SummaryKind::Sum, ColumnKind::Money, QStringLiteral("金额"));
    EXPECT_EQ(SummaryText::apply(money, 1234.5), QStringLiteral("合计总金额: ￥1234.50"));
    // Only the negative section has a comma, so 1234.5 above stays ungrouped while this one is
    // grouped. The value ends in an exact half cent, .125, and comes out as .12, not .13.
    EXPECT_EQ(SummaryText::apply(money, -1234567.125), QStringLiteral("合计总金额: ￥-1,234,567.12"));
    EXPECT_EQ(SummaryText::apply(SummaryText::format(SummaryKind::Count, ColumnKind::Money, QStringLiteral("单数")), 42),
              QStringLiteral("合计总单数: 42"));
    EXPECT_EQ(SummaryText::apply(SummaryText::format(SummaryKind::Sum, ColumnKind::Integer, QStringLiteral("次数")), -3000),
              QStringLiteral("合计总次数: -3,000"));
}
