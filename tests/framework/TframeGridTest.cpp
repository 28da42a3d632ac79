/*
 * Drives the list grid from key to screen, file and paper against a test database. A grid is given
 * its key, then Refresh() builds the columns from the catalogue, applies a saved layout if one is
 * usable, and reads the rows into the model. View, export, printing, copying and selection then
 * work from that model, whichever kind of view is on show. Reads may run on a worker thread, so a
 * test on a file database waits for the model before it counts rows. The chart axis scale is
 * checked here by itself.
 */
#include "FrameworkStudio.h"
#include "engine/BackgroundReader.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridLayoutFile.h"
#include "framework/GridListModel.h"
#include "framework/GridPrinter.h"
#include "framework/PageHost.h"
#include "framework/NiceAxisScale.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QToolButton>
#include <atomic>
#include <QFile>
#include <QItemSelectionModel>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Personnel number 3 becomes a folder in the path of the saved layout, which the layout test
// relies on.
struct GridFixture : test::FrameworkStudio {
    GridFixture() { ctx.personnelId = 3; }
    // Member i gets ID i and ends up in model row i - 1, which the row numbers in the tests below
    // count on. One arg() call fills all three places: i = 2 gives ID 2, 会员2 and 13900002.
    void members(int n)
    {
        for (int i = 1; i <= n; ++i)
            t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile, Closed) VALUES (%1, '会员%1', '1390000%1', 0)").arg(i));
    }
};

// Gives back standard output only, after at most 20 seconds. A program that cannot be started
// gives an empty text, so the checks for expected contents fail rather than the call.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(TframeGrid, EmptyRecordCaptionsHideTheButtons)
{
    GridFixture f;
    TframeGrid member(f.ctx);
    member.setKey(QStringLiteral("U_Member"));
    member.Refresh(true);
    member.show();
    EXPECT_TRUE(member.actNew->isVisible());
    EXPECT_TRUE(member.actNew->text().endsWith(QStringLiteral("(&N)")));
    EXPECT_FALSE(member.findChildren<QPushButton *>().isEmpty());

    // U_VIPType has no record captions: no add, edit or delete, whatever the rights.
    TframeGrid types(f.ctx);
    types.setKey(QStringLiteral("U_VIPType"));
    types.Refresh(true);
    // Shown before the checks, because a push button in a window that is not shown counts as
    // invisible anyway and the loop below would prove nothing.
    types.show();
    EXPECT_FALSE(types.actNew->isVisible());
    EXPECT_FALSE(types.actEdit->isVisible());
    EXPECT_FALSE(types.actDel->isVisible());
    for (QPushButton *b : types.findChildren<QPushButton *>())
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    EXPECT_TRUE(types.actRefresh->isVisible());
}

TEST(TframeGrid, CatalogueColumnsAndSavedLayout)
{
    GridFixture f;
    f.members(3);
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.Refresh(true);
    const GridColumns &cols = g.model()->columns();
    ASSERT_FALSE(cols.isEmpty());
    // The column is looked up by its field name, since its position follows from the catalogue.
    // The index found serves both for the model's columns and for the view.
    int nameCol = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field == QLatin1String("Name"))
            nameCol = i;
    ASSERT_GE(nameCol, 0);
    EXPECT_EQ(cols[nameCol].caption, f.catalogue.FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Name")));

    // A saved layout is applied on the next rebuild.
    g.view()->setColumnWidth(nameCol, 321);
    // The file name is made of the personnel number and the grid's key, so a second grid with the
    // same two finds it on its first Refresh().
    ASSERT_TRUE(g.saveLayout());
    ASSERT_TRUE(QFile::exists(g.layoutFile()));
    EXPECT_TRUE(g.layoutFile().endsWith(QStringLiteral("/Customizes/3/U_Member.DAT")));
    TframeGrid again(f.ctx);
    again.setKey(QStringLiteral("U_Member"));
    again.Refresh(true);
    int width = -1;
    for (int i = 0; i < again.model()->columns().size(); ++i)
        if (again.model()->columns()[i].field == QLatin1String("Name"))
            width = again.model()->columns()[i].width;
    EXPECT_EQ(width, 321);
}

TEST(TframeGrid, BrokenLayoutFileIsDeleted)
{
    // Three ways for a layout to be unusable: text that does not parse, sound JSON that names a
    // column the table lacks, and a file of no bytes.
    struct Case {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"not json", QByteArray("\x01\x02garbage")},
        {"unknown column", QByteArray(R"({"format":"TykeshotGridLayout","version":1,"columns":[{"field":"NoSuchColumn","width":80,"visible":true}]})")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        GridFixture f;
        f.members(2);
        TframeGrid g(f.ctx);
        g.setKey(QStringLiteral("U_Member"));
        // The folder is made first because QFile creates a file but not the directories above it.
        QDir().mkpath(QFileInfo(g.layoutFile()).absolutePath());
        QFile file(g.layoutFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closed before the refresh, so the bytes are on disk when the grid reads them.
        file.close();
        // The refresh has to get past the bad layout: it deletes the file, falls back to the
        // catalogue's columns and still reads both members.
        g.Refresh(true);
        EXPECT_FALSE(QFile::exists(g.layoutFile())) << c.name;
        EXPECT_FALSE(g.model()->columns().isEmpty()) << c.name;
        EXPECT_EQ(g.model()->rowCount(), 2) << c.name;
    }
}

TEST(TframeGrid, ExportedWorkbookHoldsTheRows)
{
    GridFixture f;
    f.members(5);
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.setCaption(QStringLiteral("会员信息"));
    g.Refresh(true);
    // Two chosen rows, then all rows.
    auto *sel = g.view()->selectionModel();
    // Model rows count from 0, so rows 1 and 3 are 会员2 and 会员4.
    sel->select(g.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sel->select(g.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString chosen = f.dir.filePath(QStringLiteral("chosen.xlsx"));
    ASSERT_TRUE(g.exportTo(chosen, false));
    const QString all = f.dir.filePath(QStringLiteral("all.xlsx"));
    ASSERT_TRUE(g.exportTo(all, true));

    // A workbook is a zip archive, and unzip -p writes the named parts to standard output. The
    // sheet part is needed as well, for the row tags counted at the end.
    auto sheetText = [](const QString &file) {
        // Cell texts live in the shared-strings part of the workbook.
        return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")})
            + run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    };
    const QString c = sheetText(chosen);
    EXPECT_TRUE(c.contains(QStringLiteral("会员2"))) << c.left(400).toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("会员4")));
    // The opening bracket of the closing tag pins the whole cell text, so a longer text that
    // merely starts with 会员1 would not count.
    EXPECT_FALSE(c.contains(QStringLiteral("会员1<")));
    EXPECT_TRUE(c.contains(f.catalogue.FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Name"))));
    const QString a = sheetText(all);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(a.contains(QStringLiteral("会员%1").arg(i))) << i;
    EXPECT_EQ(a.count(QStringLiteral("<row ")), 6); // caption row and five members
}

TEST(TframeGrid, PrintToPdfHasTheHeaderText)
{
    GridFixture f;
    f.members(3);
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.setCaption(QStringLiteral("会员信息列表"));
    g.Refresh(true);
    const QString pdf = f.dir.filePath(QStringLiteral("list.pdf"));
    {
        // The writer completes the PDF when it is destroyed. The inner block ends its life before
        // pdftotext opens the file.
        QPdfWriter writer(pdf);
        // A fixed print time keeps the printed page independent of the day the test runs.
        GridPrinter p(g.caption(), g.snapshot(true), QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        ASSERT_TRUE(p.print(&writer));
        EXPECT_EQ(p.pageCount(), 1);
        EXPECT_EQ(p.paintedTexts().front(), QStringLiteral("会员信息列表"));
        EXPECT_TRUE(p.paintedTexts().contains(QStringLiteral("第 1 页，共 1 页")));
        // Every member row is on the page (cells may be cut short in narrow columns).
        int rows = 0;
        // Counts texts that begin as the member names do, leaving out the title. A column caption
        // with the same first character would count too, hence at least 3 and not exactly 3.
        for (const QString &s : p.paintedTexts())
            rows += s.startsWith(QStringLiteral("会")) && s != QStringLiteral("会员信息列表") ? 1 : 0;
        EXPECT_GE(rows, 3);
    }
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("会员信息列表"))) << text.toStdString();
}

TEST(TframeGrid, CopyGivesTabSeparatedCells)
{
    GridFixture f;
    f.members(3);
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.Refresh(true);
    g.view()->selectionModel()->select(g.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString text = g.copyText();
    // The name is followed by a tab unless it is the last column, so both endings are accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("会员3\t")) || text.endsWith(QStringLiteral("会员3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("会员1")));
}

TEST(TframeGrid, ViewKindByOption)
{
    struct Case {
        const char *option;
        TframeGrid::ViewKind kind;
    } cases[] = {
        {"BandedTableView", TframeGrid::ViewKind::Banded},
        {"CardView", TframeGrid::ViewKind::Card},
        {"ChartView", TframeGrid::ViewKind::Chart},
        {"TableView", TframeGrid::ViewKind::Table},
        {"", TframeGrid::ViewKind::Table},
    };
    for (const auto &c : cases) {
        GridFixture f;
        f.members(4);
        TOptionStore options(f.t.db());
        ASSERT_TRUE(options.Load(0));
        // The empty case sets no option at all and so checks the default, the plain table view.
        if (*c.option) {
            ASSERT_TRUE(options.SetOption(QStringLiteral("U_Member"), QString::fromLatin1(c.option), true));
        }
        // The context keeps only a pointer. The options are declared before the grid, so they are
        // still there when the grid is destroyed.
        f.ctx.options = &options;
        TframeGrid g(f.ctx);
        g.setKey(QStringLiteral("U_Member"));
        g.Refresh(true);
        EXPECT_EQ(g.viewKind(), c.kind) << c.option;
        // Whatever the view, the rows and the selection are the list's.
        EXPECT_EQ(g.model()->rowCount(), 4) << c.option;
        // One cell is selected, without the Rows flag, and the key of its record is still found:
        // row 2 holds ID 3.
        g.view()->selectionModel()->select(g.model()->index(2, 0), QItemSelectionModel::Select);
        EXPECT_EQ(g.selectedKeys(), QList<qint64>{3}) << c.option;
    }
}

TEST(ChartAxes, TicksStepByOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case {
        double low, high;
        const char *labels; // the label format
    } cases[] = {
        {0, 295, "%.0f"}, // not 73.75, 147.5 …
        {12, 1234.56, "%.0f"},
        {-40, 90, "%.0f"},
        {0, 1.3, "%.1f"},
        {0, 0, "%.1f"}, // nothing to show: 0 to 1
    };
    for (const Case &c : cases) {
        QValueAxis axis;
        NiceAxisScale::compute(c.low, c.high).applyTo(&axis);
        // The axis takes in zero as well as the data. For 12 to 1234.56 it has to start at 0 or
        // below, not at 12.
        EXPECT_LE(axis.min(), std::min(0.0, c.low)) << c.high;
        EXPECT_GE(axis.max(), c.high) << c.high;
        // n ticks make n - 1 steps. Dividing the step by its power of ten leaves the leading
        // figure: 50 has floor(log10) = 1 and gives 5, and 0.2 has -1 and gives 2.
        const double step = (axis.max() - axis.min()) / (axis.tickCount() - 1);
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << c.high << ": step " << step;
        EXPECT_EQ(axis.labelFormat(), QString::fromLatin1(c.labels)) << c.high;
    }
}

TEST(TframeGrid, ALongReadShowsTheOldRowsABusyMarkAndCanBeStopped)
{
    // In a file, as the program has it: the list reads on a worker thread.
    test::FrameworkStudio f(false, true);
    for (int i = 1; i <= 300; ++i)
        f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (%1, '会员%1', 0)").arg(i));
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.Refresh(true);
    g.show();
    // Refresh() returns before the worker has delivered, so the count is taken only after this
    // wait.
    g.model()->waitUntilComplete();
    ASSERT_EQ(g.model()->rowCount(), 300);
    EXPECT_EQ(g.statusText(), QStringLiteral("共 300 条"));

    // The worker is held up by a read that takes long (it ignores being superseded).
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The flags are shared pointers copied into the job, so they live for as long as the worker
    // may touch them.
    auto started = std::make_shared<std::atomic<bool>>(false);
    g.model()->reader().post(
        [release, started](Connection &, const ReadControl &) {
            started->store(true);
            started->notify_all();
            // wait(false) blocks while the flag is false and returns at once if it is already
            // true, so a release that comes early is not lost.
            release->wait(false);
            return 0;
        },
        [](int) {});
    // Running, not merely queued: a newer request would drop a queued one.
    started->wait(false);
    g.Refresh(false);
    // The rows on screen stay; the mark comes once the read has lasted a moment.
    EXPECT_EQ(g.model()->rowCount(), 300);
    EXPECT_EQ(g.statusText(), QStringLiteral("正在读取…"));
    EXPECT_FALSE(g.isBusyMarkShown());
    QElapsedTimer waited;
    waited.start();
    // The mark appears only while events are handled, so the loop keeps processing them. The 10
    // seconds are a limit for failure, not the expected delay.
    while (!g.isBusyMarkShown() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(g.isBusyMarkShown());
    EXPECT_EQ(g.model()->rowCount(), 300);

    // Stop: nothing of the new read is here, so the list is empty and says why.
    QToolButton *stop = nullptr;
    for (QToolButton *b : g.findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("停止"))
            stop = b;
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_FALSE(g.isBusyMarkShown());
    EXPECT_EQ(g.model()->rowCount(), 0);
    EXPECT_EQ(g.statusText(), QStringLiteral("已停止读取，列出已读到的 0 条"));
    // The worker must be let go before the next refresh, as its read would otherwise queue behind
    // the held job and the wait below would not end.
    release->store(true);
    release->notify_all();
    g.Refresh(false);
    g.model()->waitUntilComplete();
    EXPECT_EQ(g.model()->rowCount(), 300);
    EXPECT_EQ(g.statusText(), QStringLiteral("共 300 条"));
}
