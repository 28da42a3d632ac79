// Text order: names sorted as a Chinese front desk reads them (pinyin, letters
// without regard to case), in every place statements order text, while equality
// and LIKE keep ignoring ASCII case through NOCASE.
#include "engine/ChineseCollation.h"
#include "engine/Connection.h"
#include "engine/StudioSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

using namespace tyke;

namespace {

// Surnames of one and two characters, Latin names in both cases, digits and a blank.
const QStringList kNames{
    QStringLiteral("张伟"),   QStringLiteral("李娜"),  QStringLiteral("王芳"),   QStringLiteral("赵敏"),
    QStringLiteral("欧阳娜娜"), QStringLiteral("张三"),  QStringLiteral("李白"),   QStringLiteral("王小丫"),
    QStringLiteral("alice"),  QStringLiteral("ALICE"), QStringLiteral("Bob"),    QStringLiteral("bob"),
    QStringLiteral("Zoe"),    QStringLiteral("007"),   QStringLiteral("12"),     QStringLiteral("2"),
    QStringLiteral("阿宝"),    QStringLiteral("欧文"),   QStringLiteral("赵小宝"), QStringLiteral("Ann 李"),
};

// ICU's own Chinese collator, set up here independently of the engine.
std::unique_ptr<icu::Collator> icuChinese()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("zh"), status));
    EXPECT_TRUE(U_SUCCESS(status));
    // Secondary strength compares letters and accents but not case, so alice and ALICE come out
    // equal.
    c->setStrength(icu::Collator::SECONDARY);
    return c;
}

// QString already holds UTF-16, the form ICU works in, so the characters are passed on without
// conversion. The result is negative, zero or positive.
int icuCompare(icu::Collator &c, const QString &a, const QString &b)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString ua(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()));
    const icu::UnicodeString ub(reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
    return c.compare(ua, ub, status);
}

// The member list of most tests here, in memory. IDs follow the position in kNames starting at 1,
// so ID order is also list order, and the tests rely on that to settle ties.
struct Studio {
    std::unique_ptr<Connection> conn = Connection::openInMemory(studioMainSchema());
    Studio()
    {
        EXPECT_TRUE(conn);
        for (int i = 0; i < kNames.size(); ++i)
            EXPECT_TRUE(conn->execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (%1, '%2', 0)")
                                          .arg(i + 1)
                                          .arg(kNames[i])));
    }
    // Gives the first column of the result as text, row by row. On failure the statement as sent
    // to SQLite is printed too, since it can differ from the one written in the test.
    QStringList column(const QString &sql)
    {
        ResultSet rs;
        EXPECT_TRUE(conn->select(sql, rs)) << conn->lastError().message.toStdString() << " / "
                                           << conn->lastError().nativeSql.toStdString();
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, 0).toString();
        return out;
    }
};

// The names in ICU's order; names ICU holds equal keep the order of their IDs.
QStringList icuOrder(const QStringList &names)
{
    auto icu = icuChinese();
    QStringList sorted = names;
    // The sort has to be stable: equal names keep their place in the input, which matches the ID
    // added to the ORDER BY in the queries.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) { return icuCompare(*icu, a, b) < 0; });
    return sorted;
}

} // namespace

// The expected order comes from a collator the engine does not share, so a mistake in the engine's
// setup cannot hide in both sides. ID is part of the sort because alice (9) and ALICE (10) compare
// equal and could otherwise come in either order.
TEST(ChineseOrder, SortedNamesFollowIcusChineseOrder)
{
    Studio s;
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member ORDER BY Name, ID")), icuOrder(kNames));
    QStringList reversed = icuOrder(kNames);
    std::reverse(reversed.begin(), reversed.end());
    // Descending: the same order backwards, ties (alice/ALICE, Bob/bob) by ID descending too.
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member ORDER BY Name DESC, ID DESC")), reversed);
}

TEST(ChineseOrder, SurnamesGoByPinyinAndLettersIgnoreCase)
{
    Studio s;
    const QStringList sorted = s.column(QStringLiteral("SELECT Name FROM U_Member ORDER BY Name, ID"));
    // Position in the sorted result. The search is case-sensitive, so alice and ALICE are found
    // separately.
    auto at = [&](const QString &n) { return sorted.indexOf(n); };
    // a bao, li, ou wen, ou yang, wang, zhang, zhao
    const QStringList pinyin{QStringLiteral("阿宝"), QStringLiteral("李白"), QStringLiteral("欧文"), QStringLiteral("欧阳娜娜"),
                             QStringLiteral("王芳"), QStringLiteral("张三"), QStringLiteral("赵敏")};
    // Comparing neighbours is enough: if each pair is in order, so is the whole list.
    for (int i = 1; i < pinyin.size(); ++i)
        EXPECT_LT(at(pinyin[i - 1]), at(pinyin[i])) << pinyin[i - 1].toStdString() << " before " << pinyin[i].toStdString();
    // Not by code point: 张 (U+5F20) would come before 李 (U+674E).
    EXPECT_LT(at(QStringLiteral("李娜")), at(QStringLiteral("张伟")));
    // Case is no difference: alice and ALICE are neighbours, in ID order.
    EXPECT_EQ(at(QStringLiteral("ALICE")), at(QStringLiteral("alice")) + 1);
    // The engine's comparison function called directly, without a statement in between.
    EXPECT_EQ(collation::compare(QStringLiteral("alice"), QStringLiteral("ALICE")), 0);
    EXPECT_LT(collation::compare(QStringLiteral("alice"), QStringLiteral("Bob")), 0);
    EXPECT_LT(collation::compare(QStringLiteral("Bob"), QStringLiteral("zoe")), 0);
    // Digits are text here: "12" before "2".
    EXPECT_LT(at(QStringLiteral("12")), at(QStringLiteral("2")));
}

// Comparisons in WHERE must use the same order as ORDER BY, or a range would cut out names that
// sort inside it. The expected rows are ICU's order filtered by ICU's own comparison. For Name >=
// '欧阳', 欧文 falls outside because wen sorts before yang, while the longer 欧阳娜娜 is inside.
TEST(ChineseOrder, RangesAndExtremesUseTheSameOrder)
{
    Studio s;
    auto icu = icuChinese();
    struct Case {
        const char *where;
        std::function<bool(const QString &)> expected;
    } cases[] = {
        {"Name < '王'", [&](const QString &n) { return icuCompare(*icu, n, QStringLiteral("王")) < 0; }},
        {"Name >= '欧阳'", [&](const QString &n) { return icuCompare(*icu, n, QStringLiteral("欧阳")) >= 0; }},
        {"Name BETWEEN '李' AND '王'",
         [&](const QString &n) { return icuCompare(*icu, n, QStringLiteral("李")) >= 0 && icuCompare(*icu, n, QStringLiteral("王")) <= 0; }},
        {"Name > 'B'", [&](const QString &n) { return icuCompare(*icu, n, QStringLiteral("B")) > 0; }},
    };
    for (const Case &c : cases) {
        QStringList expected;
        for (const QString &n : icuOrder(kNames))
            if (c.expected(n))
                expected << n;
        // The condition is a narrow literal with Chinese text, so it has to be read as UTF-8.
        EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member WHERE %1 ORDER BY Name, ID").arg(QString::fromUtf8(c.where))), expected)
            << c.where;
    }
    // MIN and MAX have to agree with the two ends of the sorted list.
    const QStringList order = icuOrder(kNames);
    EXPECT_EQ(s.column(QStringLiteral("SELECT MIN(Name) FROM U_Member")), QStringList{order.front()});
    EXPECT_EQ(s.column(QStringLiteral("SELECT MAX(Name) FROM U_Member")), QStringList{order.back()});
    // A union sorts its text result the same way.
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member WHERE ID <= 4 UNION SELECT Name FROM U_Member WHERE ID = 5 "
                                      "ORDER BY Name")),
              icuOrder(kNames.mid(0, 5)));
}

// Equality and LIKE go through NOCASE, apart from the sorting order. Searching for alice finds
// both spellings.
TEST(ChineseOrder, EqualityAndLikeStillIgnoreOnlyCase)
{
    Studio s;
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member WHERE Name = 'alice' ORDER BY ID")),
              (QStringList{QStringLiteral("alice"), QStringLiteral("ALICE")}));
    // Excluding bob excludes Bob as well, which leaves no name starting with b.
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member WHERE Name <> 'bob' AND Name LIKE 'b%' ORDER BY ID")), QStringList());
    EXPECT_EQ(s.column(QStringLiteral("SELECT Name FROM U_Member WHERE Name LIKE '%李%' ORDER BY ID")),
              (QStringList{QStringLiteral("李娜"), QStringLiteral("李白"), QStringLiteral("Ann 李")}));
    // Groups are by equality, not by order: alice and ALICE are one group.
    EXPECT_EQ(s.column(QStringLiteral("SELECT COUNT(*) FROM U_Member GROUP BY Name HAVING Name = 'alice'")), QStringList{QStringLiteral("2")});
}

namespace {
// Returns SQLite's description of how it would run a statement, one step per line. The statement
// is translated first, so the plan is that of the SQL the engine really runs.
QString plan(Connection &c, const QString &jet)
{
    const Translation t = c.translate(jet);
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "EXPLAIN QUERY PLAN " + t.sql.toUtf8();
    QString out;
    // Column 3 of the plan holds the readable text. A statement that does not prepare gives an
    // empty plan; finalizing the null handle is then harmless.
    if (sqlite3_prepare_v2(c.nativeHandle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))) + QLatin1Char('\n');
    sqlite3_finalize(st);
    return out;
}
} // namespace

TEST(ChineseOrder, TheMemberListSortedByNameReadsItsIndex)
{
    Studio s;
    // The member page's own statement, and one of open members only.
    const struct {
        const char *sql;
        const char *index;
    } lists[] = {{"SELECT * FROM U_Member WHERE (1 = 1) AND (1 = 1)  ORDER BY [Name], ID", "IX_Member_NameOrder"},
                 {"SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ORDER BY [Name] DESC, ID DESC", "IX_Member_Closed_Name"}};
    // The index must be named, and no temporary B-tree may appear, since that is how SQLite shows
    // a separate sorting step. An empty plan would pass the second check but not the first. The
    // descending list reads its index backwards.
    for (const auto &[sql, index] : lists) {
        const QString p = plan(*s.conn, QString::fromUtf8(sql));
        EXPECT_TRUE(p.contains(QString::fromLatin1(index))) << sql << "\n" << p.toStdString();
        EXPECT_FALSE(p.contains(QStringLiteral("TEMP B-TREE"))) << sql << "\n" << p.toStdString();
    }
    // Equality still finds its NOCASE index.
    const QString eq = plan(*s.conn, QStringLiteral("SELECT * FROM U_Member WHERE Name = '张三'"));
    // The blank after the name matters: without it IX_Member_NameOrder would match too.
    EXPECT_TRUE(eq.contains(QStringLiteral("IX_Member_Name "))) << eq.toStdString();
}

TEST(ChineseOrder, AnOlderFileKeepsItsRowsAndGetsTheSortedIndex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("studio.db"));
    // The file as it was before the name index came in.
    SchemaDefinition older = studioMainSchema();
    // Removing the migrations from version 7 on leaves a definition that ends at version 6. This
    // relies on the list being sorted by version.
    while (!older.migrations.empty() && older.migrations.back().version >= 7)
        older.migrations.pop_back();
    QString error;
    {
        // The inner block closes this connection, so the file is opened afresh by the current
        // schema below.
        auto c = Connection::open(path, older, nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        ASSERT_EQ(c->schemaVersion(), 6);
        for (int i = 0; i < kNames.size(); ++i)
            ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (%1, '%2', 0)").arg(i + 1).arg(kNames[i])));
    }
    // Starts as a failure, so that Opened can only have been set by the call.
    OpenStatus status = OpenStatus::Failed;
    auto c = Connection::open(path, studioMainSchema(), &status, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(status, OpenStatus::Opened);
    // Opening the file was enough to bring it up to the current version.
    EXPECT_EQ(c->schemaVersion(), studioMainSchema().version());
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name FROM U_Member WHERE Closed = 0 ORDER BY Name, ID"), rs));
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << rs.value(r, 0).toString();
    EXPECT_EQ(names, icuOrder(kNames));
    // SQLite keeps the text that created an index in sqlite_master, which shows whether the
    // collation was really declared.
    ASSERT_TRUE(c->select(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'IX_Member_NameOrder'"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_TRUE(rs.value(0, 0).toString().contains(QStringLiteral("COLLATE CHINESE"))) << rs.value(0, 0).toString().toStdString();
    sqlite3_stmt *check = nullptr;
    // Compares the indexes with the table's rows and returns the single row ok if they agree. It
    // runs on the engine's connection because checking the new index needs the collation
    // registered there.
    ASSERT_EQ(sqlite3_prepare_v2(c->nativeHandle(), "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
}

// SQLite accepts a schema that names an unknown collation and reports an error only for a
// statement that needs it. Reading and sorting by Name must therefore work without it, as long as
// the collation is named in the index and not in the column.
TEST(ChineseOrder, PlainSqliteReadsTheFileWithoutTheCollation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("studio.db"));
    {
        auto c = Connection::open(path, studioMainSchema());
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (1, '张三', 0)")));
    }
    // A connection that knows nothing of ours, as the sqlite3 shell or a viewer.
    sqlite3 *db = nullptr;
    // Opened read-only and with no collation registered, so the file has to be readable exactly as
    // the engine left it.
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char *sql : {"SELECT Name FROM U_Member WHERE Closed = 0 ORDER BY Name", "SELECT * FROM U_Member WHERE Name = '张三'",
                            "SELECT COUNT(*) FROM U_Member WHERE Closed = 0"}) {
        sqlite3_stmt *st = nullptr;
        // An unknown collation would show up here, when the statement is prepared, and not when it
        // is stepped.
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
        // The one member inserted above guarantees a row for each of the three statements.
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << sql;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
