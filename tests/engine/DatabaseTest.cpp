/*
 * Checks how SQL batches are cut at the GO separator and run, and how row numbers, document codes
 * and GUIDs are made. The splitter is tested on plain text first; the ExecuteSql tests then run
 * batches against a database and expect all pieces or none to take effect. A statement hook forces
 * failures that the SQL alone would not cause, at a chosen insert or at the commit. Each database
 * test builds its own TestDatabase, so rows and messages do not carry over between tests.
 */
#include "engine/Database.h"
#include "engine/SqlText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(BatchSplit, Cases)
{
    // The name labels a failing row in the output. An empty pieces list means that the text holds
    // no statement.
    struct Case {
        const char *name;
        QString text;
        QStringList pieces;
    } cases[] = {
        {"single", QStringLiteral("SELECT 1"), {QStringLiteral("SELECT 1")}},
        {"blank only", QStringLiteral("  \r\n\t "), {}},
        {"separator at both ends and empty piece",
         QStringLiteral(" GO A GO  GO B GO "), {QStringLiteral("A"), QStringLiteral("B")}},
        {"lower-case go is text", QStringLiteral("A go B"), {QStringLiteral("A go B")}},
        {"no blanks around GO", QStringLiteral("AGOB"), {QStringLiteral("AGOB")}},
        {"pieces trimmed", QStringLiteral("  A  GO  B  "), {QStringLiteral("A"), QStringLiteral("B")}},
        {"separator inside quoted text is text",
         QStringLiteral("UPDATE T SET R = 'a GO b' GO B"), {QStringLiteral("UPDATE T SET R = 'a GO b'"), QStringLiteral("B")}},
        {"doubled quote does not close the text",
         QStringLiteral("X = 'it''s GO on' GO Y = ''"), {QStringLiteral("X = 'it''s GO on'"), QStringLiteral("Y = ''")}},
        {"double-quoted text and bracketed names",
         QStringLiteral("A = \" GO \" GO SELECT [a GO b] GO C"),
         {QStringLiteral("A = \" GO \""), QStringLiteral("SELECT [a GO b]"), QStringLiteral("C")}},
        {"separator right after a closed quote", QStringLiteral("A = 'x' GO B"), {QStringLiteral("A = 'x'"), QStringLiteral("B")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sql::splitBatch(c.text), c.pieces) << c.name;
}

TEST(ExecuteSql, BatchRunsAllStatements)
{
    test::TestDatabase t;
    // The leading, trailing and doubled GO leave empty pieces. They have to be dropped and not
    // sent to the engine, so two inserts remain.
    ASSERT_TRUE(t.db().ExecuteSql(QStringLiteral(
        " GO INSERT INTO S_Money (ID, Name) VALUES (101, 'A') GO  GO INSERT INTO S_Money (ID, Name) VALUES (102, 'B') GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Money WHERE ID > 100")).toInt(), 2);
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(ExecuteSql, FailureAtAnyPositionLeavesNothing)
{
    // Moves the bad statement through the first, middle and last positions. With failAt 3, three
    // inserts have already succeeded and must be undone.
    for (int failAt = 0; failAt < 4; ++failAt) {
        // A new database each round, so the row count starts from zero and the message list holds
        // this round's entry alone.
        test::TestDatabase t;
        QStringList pieces;
        for (int i = 0; i < 4; ++i)
            pieces << (i == failAt ? QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")
                                   : QStringLiteral("INSERT INTO S_Money (ID, Name) VALUES (%1, 'x')").arg(200 + i));
        EXPECT_FALSE(t.db().ExecuteSql(pieces.join(QStringLiteral(" GO ")))) << failAt;
        // The error has to carry the text of the piece that failed, wherever it stood in the
        // batch.
        EXPECT_TRUE(t.db().lastError().jetSql.contains(QStringLiteral("NoSuchTable"))) << failAt;
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Money WHERE ID >= 200")).toInt(), 0) << failAt;
        // One failed batch gives exactly one message, not one per piece.
        EXPECT_EQ(t.messages(), QStringList{messages::kWriteFailed});
    }
}

TEST(ExecuteSql, RemarkContainingTheSeparatorIsSaved)
{
    test::TestDatabase t;
    // One statement and a batch: both keep the remark as typed.
    ASSERT_TRUE(t.db().ExecuteSql(QStringLiteral("INSERT INTO U_Sale (ID, Remark) VALUES (301, 'first GO second')")));
    ASSERT_TRUE(t.db().ExecuteSql(QStringLiteral(
        " INSERT INTO U_Sale (ID, Remark) VALUES (302, ' GO ') GO UPDATE U_Sale SET Remark = Remark + 'x GO y' WHERE ID = 301 GO ")));
    // Row 301 was written by the single statement and then extended by the batch, so the joined
    // text shows that both paths left the quoted GO alone.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Remark FROM U_Sale WHERE ID = 301")).toString(),
              QStringLiteral("first GO secondx GO y"));
    // Pieces are trimmed only at their outer ends; the blanks inside the quotes survive.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Remark FROM U_Sale WHERE ID = 302")).toString(), QStringLiteral(" GO "));
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(StatementHook, RefusedStatementFailsAndTheBatchLeavesNothing)
{
    test::TestDatabase t;
    QStringList seen;
    // The hook receives the statement text and refuses it by returning false. It holds seen by
    // reference, so seen must outlive it.
    t.conn().setStatementHook([&](const QString &sql) {
        seen << sql;
        return !sql.contains(QStringLiteral("303"));
    });
    EXPECT_FALSE(t.db().ExecuteSql(QStringLiteral(
        "INSERT INTO U_Sale (ID) VALUES (302) GO INSERT INTO U_Sale (ID) VALUES (303) GO INSERT INTO U_Sale (ID) VALUES (304)")));
    // Only the inserts of 302 and 303 are expected: 304 is not reached, and starting or rolling
    // back the transaction adds no entry. Check this before the select below, which also goes
    // through the hook.
    EXPECT_EQ(seen.size(), 2) << "the batch stops at the refused statement";
    ResultSet rs;
    EXPECT_FALSE(t.conn().select(QStringLiteral("SELECT ID FROM U_Sale WHERE ID = 303"), rs)) << "reads are refused too";
    t.conn().setStatementHook({});
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale WHERE ID >= 302")).toInt(), 0);

    // A refused commit rolls the transaction back.
    t.conn().setStatementHook([](const QString &sql) { return sql != QLatin1String("COMMIT"); });
    // Both inserts pass the hook here and only the COMMIT is refused, so the rows exist inside the
    // transaction until it is rolled back.
    EXPECT_FALSE(t.db().ExecuteSql(QStringLiteral("INSERT INTO U_Sale (ID) VALUES (305) GO INSERT INTO U_Sale (ID) VALUES (306)")));
    t.conn().setStatementHook({});
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale WHERE ID >= 302")).toInt(), 0);
    // Depth 0 shows that the refused commit did not leave the transaction open for later work.
    EXPECT_EQ(t.conn().transactionDepth(), 0);
}

TEST(NextID, Cases)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Member"));
    // An empty table starts at 1; otherwise the result is one above the highest ID, as 41 gives 42
    // below.
    EXPECT_EQ(t.db().NextID(QStringLiteral("U_Member")), 1);
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (41, 'x')"));
    EXPECT_EQ(t.db().NextID(QStringLiteral("U_Member")), 42);
    // 0 reports failure and cannot be mistaken for a first ID.
    EXPECT_EQ(t.db().NextID(QStringLiteral("NoSuchTable")), 0);
}

TEST(CodeFormula, ThreeItems)
{
    const QDateTime when(QDate(2009, 3, 5), QTime(10, 0));
    // Items are split by bars, each with a kind, a text and a width. Kind 0 gives NO, kind 1
    // formats the date as 20090305 and keeps the last six characters, 090305, and kind 2 pads 7 to
    // 0007.
    EXPECT_EQ(Database::ApplyCodeFormula(QStringLiteral("0,NO,2|1,yyyymmdd,6|2,N,4"), when, 7), QStringLiteral("NO0903050007"));
    EXPECT_EQ(Database::ApplyCodeFormula(QStringLiteral("0,,2|2,N,4"), when, 7), QStringLiteral("0007"));
    // The width is a minimum for the number: 12345 is not cut to two digits, which would make
    // codes collide.
    EXPECT_EQ(Database::ApplyCodeFormula(QStringLiteral("2,N,2"), when, 12345), QStringLiteral("12345"));
    EXPECT_EQ(Database::ApplyCodeFormula(QString(), when, 1), QString());
}

TEST(NewGuid, Form)
{
    const QString g = Database::NewGuid();
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(g.size(), 38);
    EXPECT_TRUE(g.startsWith(QLatin1Char('{')) && g.endsWith(QLatin1Char('}')));
    EXPECT_EQ(g, g.toUpper());
}
