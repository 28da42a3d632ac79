/*
 * Follows filter text from the editor above a column, through the model's column filter, to the
 * row keys that remain. Text is applied by Enter, by a pause in typing or by applyNow, and the
 * clear button empties it again. The row appears only when the table's Filtering option is on, so
 * tests that need it set the option before they build and refresh the grid. Five members with IDs
 * 1 to 5 supply the rows.
 */
#include "FrameworkStudio.h"
#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridFilterRow.h"
#include "framework/GridListModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Uses the base defaults: an in-memory studio with all actions allowed. The base is built first,
// so its database exists when the option store is created from it.
struct FilterFixture : test::FrameworkStudio {
    TOptionStore options{t.db()};

    FilterFixture()
    {
        EXPECT_TRUE(options.Load(0));
        ctx.options = &options;
        ctx.personnelId = 3;
        const QStringList names{QStringLiteral("王小明"), QStringLiteral("李小红"), QStringLiteral("王大力"),
                                QStringLiteral("O'Brien"), QStringLiteral("张三")};
        // Both uses of %1 take the ID, so member 3 gets mobile 13900003. The name has no quotes in
        // the statement because sql::quote supplies them and copes with the apostrophe in O'Brien.
        for (int i = 0; i < names.size(); ++i)
            t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile, Closed) VALUES (%1, %2, '1390000%1', 0)")
                       .arg(i + 1)
                       .arg(sql::quote(names[i])));
    }
    // Gives the model's column index, or -1 when the field is absent; callers must check before
    // using it.
    int column(TframeGrid &g, const QString &field)
    {
        const GridColumns &cols = g.model()->columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // As the keyboard does it: text inserted into the editor, then Enter.
    static void type(QLineEdit *e, const QString &text, bool enter)
    {
        // Inserting adds to the text already there, so callers clear the editor before typing a
        // new filter.
        e->insert(text);
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers at once, so Enter has been handled when this function returns.
            QCoreApplication::sendEvent(e, &press);
        }
    }
    QList<qint64> keys(TframeGrid &g)
    {
        // Rows may still be arriving; counting before the model is complete could give a short
        // list.
        g.model()->waitUntilComplete();
        QList<qint64> out;
        for (int r = 0; r < g.model()->rowCount(); ++r)
            out << g.model()->keyAt(r);
        return out;
    }
};

} // namespace

TEST(GridFilterRow, ShownOnlyWhenTheTableAsksForIt)
{
    FilterFixture f;
    TframeGrid plain(f.ctx);
    plain.setKey(QStringLiteral("U_Member"));
    plain.Refresh(true);
    // A child widget counts as visible only when its parents are shown, so without this the check
    // on the filter row would prove nothing.
    plain.show();
    EXPECT_FALSE(plain.isFiltering());
    EXPECT_FALSE(plain.filterRow()->isVisible());

    ASSERT_TRUE(f.options.SetOption(QStringLiteral("U_Member.Filtering"), QStringLiteral("True"), true));
    TframeGrid filtered(f.ctx);
    filtered.setKey(QStringLiteral("U_Member"));
    filtered.Refresh(true);
    filtered.show();
    EXPECT_TRUE(filtered.isFiltering());
    EXPECT_TRUE(filtered.filterRow()->isVisible());
    // One editor per column, visible exactly for the shown columns.
    const int name = f.column(filtered, QStringLiteral("Name"));
    ASSERT_GE(name, 0);
    ASSERT_NE(filtered.filterRow()->editor(name), nullptr);
    EXPECT_TRUE(filtered.filterRow()->editor(name)->isVisible());
    const int id = f.column(filtered, QStringLiteral("ID"));
    // Runs only if the grid has an ID column and hides it; otherwise there is no hidden editor to
    // look at.
    if (id >= 0 && filtered.view()->isColumnHidden(id)) {
        EXPECT_FALSE(filtered.filterRow()->editor(id)->isVisible());
    }
}

TEST(GridFilterRow, TypingNarrowsAndClearingRestores)
{
    FilterFixture f;
    ASSERT_TRUE(f.options.SetOption(QStringLiteral("U_Member.Filtering"), QStringLiteral("True"), true));
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.Refresh(true);
    g.resize(900, 400);
    g.show();
    const int name = f.column(g, QStringLiteral("Name"));
    ASSERT_GE(name, 0);
    QLineEdit *e = g.filterRow()->editor(name);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(f.keys(g), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(g.filterRow()->clearButton()->isEnabled());

    struct Case {
        const char *typed;
        QList<qint64> rows;
    };
    // The text matches anywhere in the name: 小 finds 王小明 and 李小红, where it is the second
    // character.
    const Case cases[] = {
        {"王", {1, 3}},
        {"小", {1, 2}},
        {"O'Bri", {4}},            // a quote is text, not the end of the literal
        {"x' OR '1'='1", {}},      // nor a way into the statement
        {"没有这个人", {}},
    };
    for (const Case &c : cases) {
        e->clear();
        FilterFixture::type(e, QString::fromUtf8(c.typed), true);
        EXPECT_EQ(f.keys(g), c.rows) << c.typed;
        // A failed statement could also leave the list empty, so the cases that expect no rows
        // need this to tell the two apart.
        EXPECT_TRUE(g.model()->lastError().isEmpty()) << c.typed;
        EXPECT_TRUE(g.filterRow()->clearButton()->isEnabled()) << c.typed;
    }

    // A pause in typing filters as well.
    e->clear();
    FilterFixture::type(e, QStringLiteral("张"), false);
    QElapsedTimer clock;
    clock.start();
    // No Enter was sent, so events must be processed for the filter to arrive. The loop ends once
    // the model holds the text, or after three seconds, when the key check fails.
    while (g.model()->columnFilter(name) != QStringLiteral("张") && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(f.keys(g), QList<qint64>{5});

    // Two columns narrow together.
    const int mobile = f.column(g, QStringLiteral("Mobile"));
    if (mobile >= 0 && g.filterRow()->editor(mobile)->isVisible()) {
        // 王 alone keeps members 1 and 3, and the mobile number narrows that to 3. applyNow puts
        // both texts into effect without Enter or a pause.
        e->setText(QStringLiteral("王"));
        g.filterRow()->editor(mobile)->setText(QStringLiteral("13900003"));
        g.filterRow()->applyNow();
        EXPECT_EQ(f.keys(g), QList<qint64>{3});
    }

    // One click must drop the filters of both columns, or the five rows would not come back.
    g.filterRow()->clearButton()->click();
    EXPECT_EQ(f.keys(g), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(e->text().isEmpty());
    EXPECT_FALSE(g.filterRow()->clearButton()->isEnabled());
}

TEST(GridFilterRow, EditorsFollowTheirHeaderSections)
{
    FilterFixture f;
    ASSERT_TRUE(f.options.SetOption(QStringLiteral("U_Member.Filtering"), QStringLiteral("True"), true));
    TframeGrid g(f.ctx);
    g.setKey(QStringLiteral("U_Member"));
    g.Refresh(true);
    g.resize(900, 400);
    g.show();
    const int name = f.column(g, QStringLiteral("Name"));
    ASSERT_GE(name, 0);
    // The width changes after the grid is shown, so the editor has to follow without another
    // refresh.
    g.view()->setColumnWidth(name, 177);
    QLineEdit *e = g.filterRow()->editor(name);
    QHeaderView *h = g.view()->horizontalHeader();
    // The editor is one pixel narrower than its section, 177 - 1 = 176; as the left edges
    // coincide, the gap is on the right.
    EXPECT_EQ(e->width(), 176);
    // Header and editor have their own coordinates, so both left edges are compared on the screen.
    const int headerX = h->mapToGlobal(QPoint(h->sectionViewportPosition(name), 0)).x();
    EXPECT_EQ(e->mapToGlobal(QPoint(0, 0)).x(), headerX);
}
