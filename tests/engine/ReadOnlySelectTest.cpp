// Statements kept in the database (analyses, imported files) run only as one
// SELECT that cannot write; everything else is refused before it runs.
#include "support/StudioEngines.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

namespace {

void addMembers(test::TestDatabase &t)
{
    // The points are picked for the checks below: a limit of 15 lets one member through, and the
    // sum of 30 changes if either value is touched.
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed, Point) VALUES (1, '张三', 0, 10)"));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed, Point) VALUES (2, '李四', 0, 20)"));
}

class ReadOnlySelect : public test::OnEachEngine {};

} // namespace

TYKE_ON_EACH_ENGINE(ReadOnlySelect);

TEST_P(ReadOnlySelect, ReadsRowsOfASelect)
{
    auto made = studio();
    ASSERT_TRUE(made);
    test::TestDatabase &t = *made;
    addMembers(t);
    ResultSet rs;
    // The alias is what the result is later asked for by name, so a name outside Latin letters has
    // to survive on each engine the test is run for.
    ASSERT_TRUE(t.conn().selectReadOnly(QStringLiteral("SELECT ID, Name AS 会员 FROM U_Member WHERE Point > 15"), rs))
        << t.conn().lastError().message.toStdString();
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("会员")), QStringLiteral("李四"));
    EXPECT_TRUE(t.conn().isReadOnlySelect(QStringLiteral("SELECT COUNT(*) FROM U_Member")));

    int rows = 0;
    // The comma expression adds the ID and then returns true to ask for the next row. IDs 1 and 2
    // add up to 3, so the sum proves that both rows were visited.
    EXPECT_TRUE(t.conn().forEachRowViewReadOnly(QStringLiteral("SELECT ID FROM U_Member ORDER BY ID"),
                                                [&](const RowView &v) { return rows += int(v.integer(0)), true; }));
    EXPECT_EQ(rows, 3);
}

TEST_P(ReadOnlySelect, RefusesEveryStatementThatWritesAndLeavesTheFileAsItWas)
{
    // Two of these begin like a plain read: one carries a DELETE after the semicolon, the other
    // creates table Z through INTO. Looking at the first word would not be enough to refuse them.
    const char *cases[] = {
        "DELETE FROM U_Member",
        "UPDATE U_Member SET Point = 0",
        "INSERT INTO U_Member (ID, Name) VALUES (9, 'x')",
        "INSERT INTO U_Member (ID, Name) SELECT ID + 100, Name FROM U_Member",
        "DROP TABLE U_Member",
        "CREATE TABLE Z (ID INTEGER)",
        "ALTER TABLE U_Member ADD COLUMN Z INTEGER",
        "CREATE INDEX IX_Z ON U_Member (Point)",
        "SELECT * FROM U_Member; DELETE FROM U_Member",
        "SELECT ID, Name INTO Z FROM U_Member",
    };
    for (const char *sql : cases) {
        // Every statement gets a studio of its own, so one that did write could not upset the
        // counts of the next.
        auto made = studio();
        ASSERT_TRUE(made);
        test::TestDatabase &t = *made;
        addMembers(t);
        const QString text = QString::fromLatin1(sql);
        ResultSet rs;
        EXPECT_FALSE(t.conn().selectReadOnly(text, rs)) << sql;
        EXPECT_TRUE(t.conn().lastError().isError()) << sql;
        EXPECT_FALSE(t.conn().isReadOnlySelect(text)) << sql;
        int calls = 0;
        EXPECT_FALSE(t.conn().forEachRowViewReadOnly(text, [&](const RowView &) { return ++calls, true; })) << sql;
        // The callback must not run even once: for the text with two statements, handing out the
        // rows of its SELECT before refusing would already be wrong.
        EXPECT_EQ(calls, 0) << sql;
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member")).toInt(), 2) << sql;
        // The count alone would miss the UPDATE, which keeps both rows but would bring this sum
        // from 30 to 0.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT SUM(Point) FROM U_Member")).toInt(), 30) << sql;
        EXPECT_FALSE(t.conn().hasTable(QStringLiteral("Z"))) << sql;
        // The refusal leaves the connection usable.
        EXPECT_TRUE(t.conn().selectReadOnly(QStringLiteral("SELECT Name FROM U_Member"), rs)) << sql;
    }
}

TEST_P(ReadOnlySelect, WriteRefusalIsToldApartFromASyntaxError)
{
    auto made = studio();
    ASSERT_TRUE(made);
    test::TestDatabase &t = *made;
    ResultSet rs;
    EXPECT_FALSE(t.conn().selectReadOnly(QStringLiteral("DELETE FROM U_Member"), rs));
    // Callers can rely on SQLITE_AUTH as the mark of a refused write, whichever engine the studio
    // is on. For the broken SELECT below just the difference from that code is required, not a
    // certain number.
    EXPECT_EQ(t.conn().lastError().code, SQLITE_AUTH);
    EXPECT_FALSE(t.conn().selectReadOnly(QStringLiteral("SELECT FROM WHERE"), rs));
    EXPECT_NE(t.conn().lastError().code, SQLITE_AUTH);
}
