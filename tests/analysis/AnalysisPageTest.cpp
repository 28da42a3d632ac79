// The analysis pages as a front desk uses them: choosing analyses in the tree,
// grid, footers and chart, chart kinds, save-as, rename, delete, stored
// statements and the person's data scope.
#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisFilterBar.h"
#include "analysis/AnalysisResultModel.h"
#include "analysis/AnalysisStudio.h"
#include "analysis/TfrmFixedAnalysis.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeDateQuery.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QPieSeries>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tyke;
using tyke::test::AnalysisStudio;

namespace {

// A studio, the context its pages read, and an interceptor that takes the place of message boxes.
// The context holds bare pointers into the studio, so a page must go before its fixture does;
// tests get this by declaring the page after it. Message texts collect in shown, where a test can
// also prove that nothing was said.
struct PageFixture {
    AnalysisStudio s;
    FrameworkContext ctx;
    QStringList shown;
    // The reply to every question a page asks. It is read when the question comes, so a test may
    // change it between two calls.
    bool answer = true;
    MessageInterceptor interceptor;

    explicit PageFixture(bool onFile = false) : s(onFile)
    {
        ctx.db = s.db.get();
        ctx.catalogue = s.catalogue.get();
        ctx.rights = s.rights.get();
        // Both folders are the studio's temporary one, so what a page writes there is removed with
        // the fixture.
        ctx.userDataDir = s.dir.path() + QLatin1Char('/');
        ctx.cacheDir = s.dir.path() + QLatin1Char('/');
        interceptor.shown = [this](MessageKind, const QString &text) { shown << text; };
        interceptor.answer = [this](const QString &) { return answer; };
        // The interceptor is set for the whole process, not for one page, so two fixtures cannot
        // be alive side by side.
        setMessageInterceptor(&interceptor);
    }
    // Runs before the members are destroyed, so no message can reach an interceptor that is
    // already gone.
    ~PageFixture() { setMessageInterceptor(nullptr); }

    // Builds a page and returns it once its opening run has ended, so a test can look at the tree
    // and the result at once. The caption is also the text of the tree's root.
    template <class Page>
    std::unique_ptr<Page> open(const char *caption)
    {
        auto page = std::make_unique<Page>(ctx, QString::fromUtf8(caption));
        page->resize(1200, 800);
        page->show();
        page->open();
        page->waitForRun();
        return page;
    }
    // The first cell of a query, read past the page to see what is really stored. Without a row it
    // is an invalid QVariant, which toInt() turns into 0.
    QVariant scalar(const QString &sql)
    {
        ResultSet rs;
        EXPECT_TRUE(s.db->connection().select(sql, rs)) << sql.toStdString();
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }
};

// A failed ASSERT leaves only this helper; the calling test goes on and its own checks then fail
// as well.
void choose(TfrmPageAnalysis &page, qint64 id)
{
    ASSERT_TRUE(page.selectAnalysis(id)) << id;
    page.waitForRun();
}

// The sale page's date filter starts on today: every order instead.
void allDates(TfrmPageAnalysis &page)
{
    page.filters->dateFrame->cmbDate->setCurrentIndex(0);
    page.RunAnalysis(false);
    page.waitForRun();
}

// Cells as the grid displays them, so tests compare formatted text: money reads "88.88", and a
// level without sales reads as an empty string.
QStringList column(TfrmPageAnalysis &page, int c)
{
    QStringList out;
    AnalysisResultModel *m = page.resultModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString();
    return out;
}

// Finds a column by its caption, so a test does not depend on its position. Returns -1 when no
// header matches.
int columnOf(TfrmPageAnalysis &page, const QString &caption)
{
    AnalysisResultModel *m = page.resultModel();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

} // namespace

TEST(AnalysisPage, OpensWithTheTreeOfItsAnalysesAndAskForAChoice)
{
    // Opening selects nothing. The result model then holds one column with one row asking for a
    // choice, and the actions that need a selected analysis are off.
    PageFixture f;
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    QTreeWidgetItem *root = page->tlTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("会员分析"));
    EXPECT_EQ(root->childCount(), 16) << "13 built-in and 3 stored analyses";
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("会员卡等级分析"));
    // Every analysis can hold saved copies: a placeholder until it is opened.
    EXPECT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(page->resultModel()->resultColumns(), QStringList{QStringLiteral("分析")});
    EXPECT_EQ(column(*page, 0), QStringList{QStringLiteral("请选择分析")});
    EXPECT_FALSE(page->actSaveAs->isEnabled());
    EXPECT_FALSE(page->actDel->isEnabled());
    EXPECT_TRUE(f.shown.isEmpty()) << f.shown.join(QLatin1Char('\n')).toStdString();
}

TEST(AnalysisPage, CardLevelsInGridFootersAndChart)
{
    PageFixture f;
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    choose(*page, 100);
    // 赵四 is closed and counts nowhere: 金卡 has 张一 and 李二, 银卡 only 王三, 普通 only 钱五, and 钻石 nobody.
    EXPECT_EQ(column(*page, 1), (QStringList{"金卡会员", "银卡会员", "普通会员", "钻石会员"}));
    // 金卡 is 1000.50 + 199.99 + 2500 = 3700.49 and 银卡 is 88.88. The closed member's order of 5000
    // is left out, which gives the footer's 3789.37.
    EXPECT_EQ(column(*page, columnOf(*page, QStringLiteral("合计消费"))), (QStringList{"3700.49", "88.88", "", ""}))
        << "money shown to the cent";
    EXPECT_TRUE(page->grid->isColumnHidden(0)) << "the key column";
    EXPECT_EQ(page->footerTexts(), (QStringList{"合计总会员数: 4", "合计总消费: ￥3789.37"}));
    // Visable 0: grid and chart; ChartType 1 is a bar chart of ChartXY 1,2.
    EXPECT_FALSE(page->grid->isHidden());
    EXPECT_FALSE(page->chartView->isHidden());
    ASSERT_EQ(page->chartView->seriesCount(), 1);
    auto *bars = qobject_cast<QAbstractBarSeries *>(page->chartView->chart()->series().first());
    // The checks below go through this pointer, so a series of another kind must end the test
    // here.
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->barSets().size(), 1);
    QBarSet *set = bars->barSets().first();
    ASSERT_EQ(set->count(), 4);
    EXPECT_DOUBLE_EQ(set->at(0), 2);
    EXPECT_DOUBLE_EQ(set->at(3), 0) << "NULL plots as 0";
    EXPECT_EQ(page->chartView->chart()->title(), QStringLiteral("会员卡等级分析"));
    EXPECT_TRUE(f.shown.isEmpty()) << f.shown.join(QLatin1Char('\n')).toStdString();
}

TEST(AnalysisPage, GridOnlyChartOnlyAndBadChartColumnsHideWhatTheyShould)
{
    PageFixture f;
    // The rows are changed before the page opens, so it sees the new values whenever it reads
    // them. One analysis hides its grid; the other three each have a setting that allows no chart:
    // one column only, a column outside the result, a chart type that is not offered.
    f.s.exec(QStringLiteral("UPDATE S_Analysis SET Visable = 2 WHERE ID = 105"));
    f.s.exec(QStringLiteral("UPDATE S_Analysis SET ChartXY = '1' WHERE ID = 106"));
    f.s.exec(QStringLiteral("UPDATE S_Analysis SET ChartXY = '0,3' WHERE ID = 107"));
    f.s.exec(QStringLiteral("UPDATE S_Analysis SET ChartType = 12 WHERE ID = 108"));
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    choose(*page, 110);
    EXPECT_TRUE(page->chartView->isHidden()) << "Visable 1 never draws a chart";
    EXPECT_FALSE(page->actBmp->isEnabled());
    EXPECT_FALSE(page->grid->isHidden());
    choose(*page, 105);
    // isHidden() tells whether the widget itself was hidden and not whether a parent was, so the
    // grid's container is asked.
    EXPECT_TRUE(page->grid->parentWidget()->isHidden()) << "Visable 2 hides the grid";
    EXPECT_EQ(page->resultModel()->rowCount(), 0) << "and leaves it unbound";
    // This chart is on screen when the loop starts, so the count of 0 for 106 also proves that the
    // previous analysis's series is cleared away.
    EXPECT_EQ(page->chartView->seriesCount(), 1);
    for (qint64 id : {106, 107, 108}) {
        choose(*page, id);
        EXPECT_TRUE(page->chartView->isHidden()) << id;
        EXPECT_EQ(page->chartView->seriesCount(), 0) << id;
    }
    EXPECT_TRUE(f.shown.isEmpty()) << f.shown.join(QLatin1Char('\n')).toStdString();
}

TEST(AnalysisPage, WarningsShowTheirNumberAndGroupBy)
{
    PageFixture f;
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    choose(*page, 110);
    EXPECT_TRUE(page->filters->warningShown());
    EXPECT_FALSE(page->filters->trendShown());
    EXPECT_EQ(page->filters->spnWarning->value(), 30);
    EXPECT_EQ(page->filters->spnWarning->text(), QStringLiteral("超过 30 天未消费"));
    // Days are counted from the studio's fixed 2026-06-15: 2026-05-01 is 45 days back. 钱五 has no
    // purchase date and is not listed.
    EXPECT_EQ(page->resultModel()->rowCount(), 3) << "张一 45, 李二 105, 王三 166 days";
    EXPECT_EQ(page->footerTexts(), QStringList{QStringLiteral("合计总会员数: 3")});
    EXPECT_FALSE(page->cmbGroupBy->parentWidget()->isHidden());
    // Grouped by the member's staff: a group line with its count per person.
    page->cmbGroupBy->setCurrentIndex(page->cmbGroupBy->findText(QStringLiteral("负责人员")));
    EXPECT_FALSE(page->groupedGrid->isHidden());
    // 小王 looks after 张一 and 王三, 小李 after 李二: two groups, the larger one first. Nothing is awaited
    // here, so the groups must stand as soon as the choice is made.
    ASSERT_EQ(page->groupedGrid->model()->rowCount(), 2);
    const QString first = page->groupedGrid->model()->index(0, 0).data().toString();
    EXPECT_TRUE(first.contains(QStringLiteral("（2 行）")) && first.contains(QStringLiteral("合计总会员数: 2"))) << first.toStdString();

    // With 100 days 张一 and his 45 drop out, while 105 and 166 stay.
    page->filters->spnWarning->setValue(100);
    page->RunAnalysis(false);
    page->waitForRun();
    EXPECT_EQ(page->resultModel()->rowCount(), 2);
    // Moving to an analysis of another sort must also take away the rows of the one before: the
    // warning gives way to the trend and the grouping disappears.
    choose(*page, 101);
    EXPECT_TRUE(page->filters->trendShown());
    EXPECT_FALSE(page->filters->warningShown());
    EXPECT_TRUE(page->cmbGroupBy->parentWidget()->isHidden());
    choose(*page, 103);
    // This analysis starts on weeks, and the caption of its first column follows the chosen
    // interval.
    EXPECT_EQ(page->filters->trend(), TrendInterval::Week);
    EXPECT_TRUE(page->filters->rbTrend[0]->isHidden()) << "no year for the latest purchase";
    EXPECT_EQ(page->resultModel()->resultColumns().first(), QStringLiteral("周趋势区间"));
}

TEST(AnalysisPage, ChangingTheChartKindIsKeptOnlyWhenSaved)
{
    PageFixture f;
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    choose(*page, 100);
    EXPECT_FALSE(page->actSaveChart->isEnabled());
    // Kind 7 is a pie drawn as 3-D. Choosing it redraws the chart at once but leaves the stored
    // ChartType at 1 until the save action runs.
    page->chooseChartKind(7);
    EXPECT_EQ(page->chartView->kind(), 7);
    EXPECT_TRUE(qobject_cast<QPieSeries *>(page->chartView->chart()->series().first()));
    EXPECT_TRUE(page->chartView->isThreeD());
    EXPECT_TRUE(page->chartView->chart()->title().contains(QStringLiteral("三维"))) << "a 3-D chart says it is drawn flat";
    EXPECT_TRUE(page->actSaveChart->isEnabled());
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT ChartType FROM S_Analysis WHERE ID = 100")).toInt(), 1);
    page->actSaveChart->trigger();
    EXPECT_FALSE(page->actSaveChart->isEnabled());
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT ChartType FROM S_Analysis WHERE ID = 100")).toInt(), 7);
    // Every kind the menu offers draws one series.
    for (int k = 0; k < 8; ++k) {
        // These choices are not saved; the loop only shows that each kind from 0 to 7 replaces the
        // series before it instead of adding to it.
        page->chooseChartKind(k);
        EXPECT_EQ(page->chartView->seriesCount(), 1) << k;
        EXPECT_EQ(page->chartView->kind(), k);
    }
}

TEST(AnalysisPage, SaveAsKeepsTheStatementWithItsFiltersBelowTheAnalysis)
{
    PageFixture f;
    auto page = f.open<TfrmSaleAnalysis>("消费分析");
    choose(*page, 203);
    // This year's sales only, then saved as a copy.
    page->filters->dateFrame->cmbDate->setCurrentIndex(7);
    page->RunAnalysis(false);
    page->waitForRun();
    // 小王 has orders 1, 3 and 5: 1000.50 + 2500 + 5000. 小李 keeps 199.99 only, because his 88.88 is
    // from 2025-12-31. With all dates he would show 288.87, so the figure proves that the filter
    // was applied.
    EXPECT_EQ(column(*page, columnOf(*page, QStringLiteral("合计消费"))), (QStringList{"8500.50", "199.99"}));
    ASSERT_TRUE(page->actSaveAs->isEnabled());
    // Saving has two steps: this one puts an item with a suggested name into the tree, and
    // commitNameEdit takes the final name. The stored row is looked up after the second.
    QTreeWidgetItem *item = page->beginSaveAs();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("新业务员业绩分析"));
    page->commitNameEdit(item, QStringLiteral("今年业务员业绩"));
    page->waitForRun();
    ResultSet row;
    ASSERT_TRUE(f.s.db->connection().select(QStringLiteral("SELECT ID, ParentID, [Module], ChartXY, TableName, DateQuery, FastQuery, "
                                                           "SqlScript, Closed FROM S_Analysis WHERE Name = '今年业务员业绩'"),
                                            row));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.integer(0, QStringLiteral("ParentID")), 203);
    EXPECT_EQ(row.text(0, QStringLiteral("Module")), QStringLiteral("SaleAnalysis"));
    EXPECT_EQ(row.text(0, QStringLiteral("TableName")), QStringLiteral("U_Sale"));
    // The date condition is now part of the statement itself, so the copy has no date field left
    // to offer as a filter.
    EXPECT_TRUE(row.text(0, QStringLiteral("DateQuery")).isEmpty());
    // DATEDIFF with 'yyyy' counts year boundaries, so 0 means the same calendar year. The
    // condition is kept relative to NOW(): a copy saved as "this year" moves on with the clock and
    // is not tied to 2026.
    EXPECT_TRUE(row.text(0, QStringLiteral("SqlScript")).contains(QStringLiteral("DATEDIFF('yyyy', U_Sale.CreateDate, NOW()) = 0")));
    const qint64 copyId = row.integer(0, QStringLiteral("ID"));
    // The copy runs its stored statement; its filters no longer apply.
    EXPECT_EQ(page->selectedId(), copyId);
    EXPECT_FALSE(page->filters->anyRowShown());
    EXPECT_EQ(column(*page, columnOf(*page, QStringLiteral("合计消费"))), (QStringList{"8500.50", "199.99"}));

    // After a refresh of the tree it is listed below the analysis it was saved from.
    auto again = f.open<TfrmSaleAnalysis>("消费分析");
    QTreeWidgetItem *parent = again->itemOf(203);
    ASSERT_NE(parent, nullptr);
    // Opening the item swaps its placeholder for the saved copies.
    parent->setExpanded(true);
    // The placeholder would count as one child too; it is the name checked next that shows the
    // copy was read.
    ASSERT_EQ(parent->childCount(), 1);
    EXPECT_EQ(parent->child(0)->text(0), QStringLiteral("今年业务员业绩"));
    // An empty name stores nothing.
    choose(*again, 204);
    // Counted before the item is made, so a row stored by either step would show up.
    const int before = f.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Analysis")).toInt();
    again->commitNameEdit(again->beginSaveAs(), QString());
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Analysis")).toInt(), before);
}

TEST(AnalysisPage, RenameAndDeletePersistAndDeleteTakesSavedCopiesAlong)
{
    PageFixture f;
    // 900 lies below 104 and 901 below 900. Two levels are needed to see that deleting goes down
    // the whole branch and not only to the direct copies.
    f.s.exec(QStringLiteral("INSERT INTO S_Analysis (ID, ParentID, Name, [Module], TableName, Visable, ChartType, ChartXY, SqlScript, Closed) "
                            "VALUES (900, 104, '我的负责人员分析', 'MemberAnalysis', 'U_Member', 1, -1, '', 'SELECT Name FROM U_Member', 0)"));
    f.s.exec(QStringLiteral("INSERT INTO S_Analysis (ID, ParentID, Name, [Module], TableName, Visable, ChartType, ChartXY, SqlScript, Closed) "
                            "VALUES (901, 900, '更深一层', 'MemberAnalysis', 'U_Member', 1, -1, '', 'SELECT Name FROM U_Member', 0)"));
    auto page = f.open<TfrmMemberAnalysis>("会员分析");
    choose(*page, 104);
    QTreeWidgetItem *item = page->itemOf(104);
    page->actRename->trigger();
    // An empty name gives a message and puts the old text back into the tree, so the item does not
    // differ from the stored row.
    page->commitNameEdit(item, QString());
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("不能重命名为空字符。")});
    EXPECT_EQ(item->text(0), QStringLiteral("负责人员会员分析"));
    page->actRename->trigger();
    page->commitNameEdit(item, QStringLiteral("员工会员分析"));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT Name FROM S_Analysis WHERE ID = 104")).toString(), QStringLiteral("员工会员分析"));

    // First the question is declined: the call returns false and the analysis stays. The same call
    // is then repeated with consent.
    f.answer = false;
    EXPECT_FALSE(page->deleteSelected(true));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Analysis WHERE ID = 104")).toInt(), 1);
    f.answer = true;
    EXPECT_TRUE(page->deleteSelected(true));
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Analysis WHERE ID IN (104, 900, 901)")).toInt(), 0)
        << "no saved copy is left without its analysis";
    EXPECT_EQ(page->itemOf(104), nullptr);
}

TEST(AnalysisPage, AStoredStatementThatWritesIsRefused)
{
    PageFixture f;
    // List 99 and ParentID 0 make it an entry of its own on the page, which can be chosen like a
    // built-in one. The choosing succeeds; it is the run that is refused.
    f.s.exec(QStringLiteral("INSERT INTO S_Analysis (ID, ParentID, Name, [Module], TableName, Visable, ChartType, ChartXY, SqlScript, Closed, List) "
                            "VALUES (950, 0, '清理', 'SaleAnalysis', 'U_Sale', 1, -1, '', 'DELETE FROM U_Sale', 0, 99)"));
    auto page = f.open<TfrmSaleAnalysis>("消费分析");
    choose(*page, 950);
    // Exactly one message, and it names the analysis. ASSERT, because first() needs an entry in
    // the list.
    ASSERT_EQ(f.shown.size(), 1);
    EXPECT_TRUE(f.shown.first().contains(QStringLiteral("清理"))) << f.shown.first().toStdString();
    EXPECT_EQ(f.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale")).toInt(), 5);
    EXPECT_EQ(page->resultModel()->rowCount(), 0);
}

TEST(AnalysisPage, AnIdThePageDoesNotKnowRunsNothingAndSaysSo)
{
    PageFixture f;
    // No SqlScript, and an id for which the page has no statement of its own, so there is nothing
    // to run.
    f.s.exec(QStringLiteral("INSERT INTO S_Analysis (ID, ParentID, Name, [Module], TableName, Visable, ChartType, ChartXY, SqlScript, Closed, List) "
                            "VALUES (951, 0, '未知', 'SaleAnalysis', 'U_Sale', 1, -1, '', '', 0, 99)"));
    auto page = f.open<TfrmSaleAnalysis>("消费分析");
    choose(*page, 951);
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("获取数据失败。请关闭系统稍候再试。")});
    EXPECT_EQ(page->resultModel()->rowCount(), 0);
}

TEST(AnalysisPage, OwnScopeHoldsForBuiltInAndStoredAnalyses)
{
    // A database file, so that the scope is tested with readers that open the file for themselves,
    // and not only on the studio's own connection.
    PageFixture f(true);
    // Saved by someone who sees everything: every seller's totals.
    f.s.exec(QStringLiteral("INSERT INTO S_Analysis (ID, ParentID, Name, [Module], TableName, Visable, ChartType, ChartXY, SqlScript, Closed) "
                            "VALUES (960, 203, '全部业务员', 'SaleAnalysis', 'U_Sale', 1, -1, '', "
                            "'SELECT Sales, SUM(AccountPayable) AS 合计 FROM U_Sale GROUP BY Sales ORDER BY Sales', 0)"));
    // Signed in before the page is opened, so its first run is already within the scope. -3 limits
    // person 3, 小李, to his own orders.
    f.s.signInWithScope(3, QStringLiteral("-3"));
    auto page = f.open<TfrmSaleAnalysis>("消费分析");
    choose(*page, 203);
    allDates(*page);
    EXPECT_EQ(page->resultModel()->rowCount(), 1);
    // Orders 2 and 4: 199.99 + 88.88. Order 4 is from 2025, which is why all dates are needed
    // first.
    EXPECT_EQ(column(*page, columnOf(*page, QStringLiteral("合计消费"))), QStringList{QStringLiteral("288.87")});
    // No change of dates here: the stored statement has no date condition. Without the scope it
    // would give a row for 小王 as well.
    ASSERT_TRUE(page->selectAnalysis(960));
    page->waitForRun();
    EXPECT_EQ(page->resultModel()->rowCount(), 1) << "the stored statement reads only the person's orders";
    EXPECT_EQ(column(*page, 0), QStringList{QStringLiteral("小李")});
    EXPECT_TRUE(f.shown.isEmpty()) << f.shown.join(QLatin1Char('\n')).toStdString();
}

TEST(AnalysisPage, ExportsTheGridAndSavesTheChartAsAnImage)
{
    PageFixture f;
    auto page = f.open<TfrmSaleAnalysis>("消费分析");
    choose(*page, 201);
    allDates(*page);
    EXPECT_TRUE(page->actBmp->isEnabled());
    EXPECT_TRUE(page->actClipboard->isEnabled());
    const QString xlsx = f.s.dir.filePath(QStringLiteral("types.xlsx"));
    QString error;
    ASSERT_TRUE(page->exportTo(xlsx, true, &error)) << error.toStdString();
    // A lower bound only: it catches an empty or cut-off file without fixing the exact size.
    EXPECT_GT(QFile(xlsx).size(), 1000);
    const GridSnapshot all = page->snapshot(true);
    // The order lines use the type ids 1, 2 and 3, which makes three rows.
    EXPECT_EQ(all.rows.size(), 3);
    EXPECT_EQ(all.captions.first(), QStringLiteral("类型名称"));
    for (const char *name : {"chart.bmp", "chart.png"}) {
        const QString file = f.s.dir.filePath(QLatin1String(name));
        ASSERT_TRUE(page->chartView->saveImage(file)) << name;
        // The file is read back as a picture, so a file that merely exists with unreadable content
        // fails.
        QImage image(file);
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 100) << name;
    }
}

TEST(AnalysisPage, ListPageSumsLinesAndOffersItsDateField)
{
    PageFixture f;
    auto page = f.open<TfrmListAnalysis>("报表统计");
    choose(*page, 1);
    EXPECT_EQ(page->filters->chosenDateField(), QStringLiteral("U_Sale.CreateDate"));
    // The list page's date filter starts on this month: no order in June.
    EXPECT_EQ(page->resultModel()->rowCount(), 0);
    page->filters->dateFrame->cmbDate->setCurrentIndex(0);
    page->RunAnalysis(false);
    page->waitForRun();
    // There are four order lines in all: 600.50 + 400 + 199.99 + 2500 = 3700.49. Orders 4 and 5
    // have no lines and add nothing here.
    EXPECT_EQ(page->resultModel()->rowCount(), 4);
    EXPECT_EQ(page->footerTexts(), (QStringList{"合计总消费明细数: 4", "合计总总消费明细金额: ￥3700.49"}));
}
