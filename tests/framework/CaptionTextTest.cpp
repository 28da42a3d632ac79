/*
 * Compares cleaned captions, button widths and generated SQL with exact expected values, without
 * opening a database. The SQL tests pass a small lambda as the source of field captions, so the
 * names in the statements are known beforehand. Spaces count in those comparisons, because the
 * builders join fragments given by the caller to fixed text.
 */
#include "framework/CaptionText.h"
#include "framework/GridStatements.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(CleanCaption, Cases)
{
    // What survives is the text after a leading mark and before the first colon or parenthesis; in
    // the fourth case that drops the description as well as its (A).
    struct Case {
        const char *name;
        QString caption;
        QString clean;
    } cases[] = {
        {"mark, word, accelerator and colon", QStringLiteral("◆ 会员(&M):"), QStringLiteral("会员")},
        {"word and colon", QStringLiteral("地区:"), QStringLiteral("地区")},
        {"collapsed mark", QStringLiteral("▲ 备注"), QStringLiteral("备注")},
        {"colon before parenthesis", QStringLiteral("类型:说明(A)"), QStringLiteral("类型")},
        {"plain", QStringLiteral("姓名"), QStringLiteral("姓名")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanCaption(c.caption), c.clean) << c.name;
}

TEST(ButtonCaption, TextAndWidth)
{
    EXPECT_EQ(ButtonCaption(QStringLiteral("新增会员(&N)")), QStringLiteral("新增会员"));
    EXPECT_EQ(ButtonCaption(QStringLiteral("◆ 收款(&N)")), QStringLiteral("收款"));
    // Four Chinese characters are eight bytes in the Chinese code page.
    EXPECT_EQ(ButtonWidth(QStringLiteral("新增会员")), 8 * 4 + 40);
    // Three Latin letters are three bytes and give 52, against 72 for the four Chinese characters
    // above; empty text leaves the fixed 40.
    EXPECT_EQ(ButtonWidth(QStringLiteral("Add")), 3 * 4 + 40);
    EXPECT_EQ(ButtonWidth(QString()), 40);
}

TEST(GridStatements, MasterStatements)
{
    // Sales has a plain caption; other fields come back as a marker that already carries its
    // brackets. The expected SQL below therefore shows AS [销售] with brackets added, but AS
    // [_NULL_U_SaleCreateDate] without a second pair.
    auto names = [](const QString &table, const QString &field) {
        return field == QLatin1String("Sales") ? QStringLiteral("销售") : QStringLiteral("[_NULL_") + table + field + QLatin1Char(']');
    };
    EXPECT_EQ(GridStatements::masterStatement(QStringLiteral("U_Member"), QStringLiteral(" AND (Closed = 0) "),
                                              QStringLiteral(" AND (U_Member.PersonnelID = 3) "), names),
              QStringLiteral(" SELECT * FROM U_Member WHERE (1 = 1)  AND (Closed = 0)  AND (U_Member.PersonnelID = 3)  ORDER BY ID"));
    EXPECT_EQ(GridStatements::masterStatement(QStringLiteral("U_Sale"), QString(), QString(), names),
              QStringLiteral(" SELECT * FROM U_Sale WHERE (1 = 1)  ORDER BY CreateDate DESC"));
    // For this detail table the statement joins the master table and puts the captioned master
    // columns before the detail's own.
    EXPECT_EQ(GridStatements::masterStatement(QStringLiteral("U_SaleP"), QStringLiteral("AND (U_SaleP.NameID = 4)"), QString(), names),
              QStringLiteral("SELECT U_Sale.Sales AS [销售], U_Sale.CreateDate AS [_NULL_U_SaleCreateDate], U_SaleP.* "
                             "FROM U_Sale INNER JOIN U_SaleP ON U_Sale.ID = U_SaleP.MasterID WHERE (1=1) AND (U_SaleP.NameID = 4)"));
    const GridQuery ex = GridStatements::masterQuery(QStringLiteral("U_ExchangeD"), QString(), QString(), names);
    EXPECT_TRUE(ex.source.startsWith(QStringLiteral("U_Exchange INNER JOIN U_ExchangeD ON U_Exchange.ID = U_ExchangeD.MasterID ")));
    EXPECT_EQ(ex.keyExpression, QStringLiteral("U_ExchangeD.ID"));
    EXPECT_EQ(GridStatements::nestedStatement(QStringLiteral("U_Exchange"), QStringLiteral("U_ExchangeD"), QStringLiteral("AND (U_Exchange.ID = 2)")),
              QStringLiteral("SELECT U_ExchangeD.* FROM U_ExchangeD INNER JOIN U_Exchange ON U_ExchangeD.MasterID = U_Exchange.ID  WHERE (1 = 1) AND (U_Exchange.ID = 2)"));
}

TEST(GridStatements, MasterIdText)
{
    // Listed ids win over the single id 5, which is used when the list is empty; -1 then means no
    // id and gives empty text.
    EXPECT_EQ(GridStatements::masterIdText({7, 9, 12}, 5), QStringLiteral("7,9,12"));
    EXPECT_EQ(GridStatements::masterIdText({}, 5), QStringLiteral("5"));
    EXPECT_EQ(GridStatements::masterIdText({}, -1), QString());
    EXPECT_EQ(GridStatements::tableOfKey(QStringLiteral("U_Exchange.U_ExchangeD")), QStringLiteral("U_Exchange"));
    EXPECT_EQ(GridStatements::detailOfKey(QStringLiteral("U_Exchange.U_ExchangeD")), QStringLiteral("U_ExchangeD"));
    EXPECT_EQ(GridStatements::detailOfKey(QStringLiteral("U_CashIn")), QString());
}
