// Statements with ? marks and their values beside the text: each value means
// what its literal would mean in its place, on the first run (translated from
// the written text) and on every later one (bound to the same statement).
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

namespace {

// The stored type and text of one cell, straight from SQLite.
QString stored(Connection &c, const QString &column, int id)
{
    sqlite3_stmt *st = nullptr;
    QString out = QStringLiteral("<none>");
    // typeof is worked out inside SQLite, so it names the stored type even though both columns are
    // fetched as text below. The first arg() fills both places of the column name, the second the
    // ID.
    const QByteArray s = QStringLiteral("SELECT typeof(%1), %1 FROM U_CashIn WHERE ID = %2").arg(column).arg(id).toUtf8();
    // Runs on the bare SQLite handle, past the translation and value conversion of Connection, so
    // a mistake there cannot hide itself when the cell is read back.
    if (sqlite3_prepare_v2(c.nativeHandle(), s.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        // For an SQL NULL SQLite hands back a null pointer instead of text, hence the test of p
        // below. The pointers belong to the statement, so both texts are copied into out before it
        // is finalized.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) + QLatin1Char(':')
              + (p ? QString::fromUtf8(p) : QStringLiteral("NULL"));
    }
    // Reached on the failure paths too: finalizing a null statement does nothing, so a failed
    // prepare needs no branch of its own.
    sqlite3_finalize(st);
    return out;
}

} // namespace

// Each case writes the same value three times into an empty range of IDs: 951 and 952 through the
// marks, 953 as a literal in the text. All three cells are held against one expected string, so a
// difference between the first run, the later run and the written form shows as a failure.
TEST(ParamWrites, ValuesMeanWhatTheirLiteralsWouldOnEveryRun)
{
    struct Case {
        // A text made from a null QString is still a text and must arrive as '', while a default
        // SqlParam() is the one that stands for NULL. The numbers given as strings keep every
        // digit: 9223372036854775807, the largest 64-bit integer, would be rounded on its way
        // through a double.
        SqlParam value;
        // Quotes are doubled by hand here, because this text is pasted into the statement as it
        // stands.
        const char *literal;    // the same value written into the text
        const char *column;
        // The column has a say in the result as well as the value: the text '25' ends as an
        // integer in OperatorID, 1.5 as text in Remark, and 2009-3-5 10:30 is padded to a full
        // date and time in CreateDate. StandardMoney keeps four decimals, so -1.23456 becomes
        // -1.2346 and 0.00004 becomes 0.
        const char *expected;   // typeof:stored text
    } cases[] = {
        {SqlParam::text(QStringLiteral("O'Brien")), "'O''Brien'", "Code", "text:O'Brien"},
        {SqlParam::text(QStringLiteral("张三")), "'张三'", "Code", "text:张三"},
        {SqlParam::text(QString()), "''", "Code", "text:"},
        {SqlParam::text(QStringLiteral("x'); DELETE FROM U_CashIn; --")), "'x''); DELETE FROM U_CashIn; --'", "Code",
         "text:x'); DELETE FROM U_CashIn; --"},
        {SqlParam(), "NULL", "Code", "null:NULL"},
        {SqlParam::integer(42), "42", "OperatorID", "integer:42"},
        {SqlParam::integer(-42), "-42", "OperatorID", "integer:-42"},
        {SqlParam::number(QStringLiteral("9223372036854775807")), "9223372036854775807", "OperatorID",
         "integer:9223372036854775807"},
        {SqlParam::text(QStringLiteral("25")), "'25'", "OperatorID", "integer:25"},
        {SqlParam::number(QStringLiteral("12.5")), "12.5", "StandardMoney", "real:12.5"},
        {SqlParam::number(QStringLiteral("0.00004")), "0.00004", "StandardMoney", "integer:0"},
        {SqlParam::number(QStringLiteral("-1.23456")), "-1.23456", "StandardMoney", "real:-1.2346"},
        {SqlParam::number(QStringLiteral("3")), "3", "StandardMoney", "integer:3"},
        {SqlParam::number(QStringLiteral("1e3")), "1e3", "OperatorID", "integer:1000"},
        {SqlParam::text(QStringLiteral("2009-03-05")), "'2009-03-05'", "CreateDate", "text:2009-03-05 00:00:00"},
        {SqlParam::text(QStringLiteral("2009-3-5 10:30")), "'2009-3-5 10:30'", "CreateDate", "text:2009-03-05 10:30:00"},
        {SqlParam::number(QStringLiteral("1.5")), "1.5", "Remark", "text:1.5"},
    };
    for (const Case &c : cases) {
        // A new database for each case keeps the three IDs free and makes the run with 951 the
        // first one its connection sees of this statement.
        test::TestDatabase t;
        const QString col = QString::fromLatin1(c.column);
        // Just the column name is pasted in; the ID and the value stay as marks, so the text is
        // identical for both runs.
        const QString marked = QStringLiteral("INSERT INTO U_CashIn (ID, %1) VALUES (?, ?)").arg(col);
        // The first run of a statement and a value class translates; the second binds.
        for (int id : {951, 952}) {
            ASSERT_TRUE(t.conn().execute(marked, {SqlParam::integer(id), c.value})) << c.literal << ": "
                                                                                   << t.conn().lastError().message.toStdString();
            // id - 950 turns 951 and 952 into run 1 and run 2 for the failure message.
            EXPECT_EQ(stored(t.conn(), col, id), QString::fromUtf8(c.expected)) << c.literal << " run " << id - 950;
        }
        // The two-argument arg() fills both places in one pass, so the literal is not searched for
        // further place markers.
        t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, %1) VALUES (953, %2)").arg(col, QString::fromUtf8(c.literal)));
        EXPECT_EQ(stored(t.conn(), col, 953), QString::fromUtf8(c.expected)) << "written in: " << c.literal;
        // Three rows left means that the DELETE carried inside one of the texts was stored and not
        // run.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn WHERE ID BETWEEN 951 AND 953")).toInt(), 3);
    }
}

// One statement text is run three times with a changing mix of texts, numbers and NULL. A
// translation made for one mix must not be applied to another, and going back to the first mix
// must not bring back its old values.
TEST(ParamWrites, ValuesOfOtherClassesGetTheirOwnTranslation)
{
    test::TestDatabase t;
    // A text that reads as a date, then one that does not, then a number, into one date column;
    // then back to the first class with another value.
    const QString sql = QStringLiteral("INSERT INTO U_CashIn (ID, Remark, CreateDate) VALUES (?, ?, ?)");
    ASSERT_TRUE(t.conn().execute(sql, {SqlParam::integer(1), SqlParam::text(QStringLiteral("a")),
                                       SqlParam::text(QStringLiteral("2009-03-05"))}));
    // Here the second value is a number and the third is NULL, where the run before had two texts.
    // The text column must still store -7 as text.
    ASSERT_TRUE(t.conn().execute(sql, {SqlParam::integer(2), SqlParam::number(QStringLiteral("-7")), SqlParam()}));
    // Same kinds of values as in the first run but other contents. The short date 2010-1-2 has to
    // be padded again to 2010-01-02 00:00:00, not just passed along.
    ASSERT_TRUE(t.conn().execute(sql, {SqlParam::integer(3), SqlParam::text(QStringLiteral("b")),
                                       SqlParam::text(QStringLiteral("2010-1-2"))}));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("CreateDate"), 1), QStringLiteral("text:2009-03-05 00:00:00"));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("Remark"), 2), QStringLiteral("text:-7"));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("CreateDate"), 2), QStringLiteral("null:NULL"));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("Remark"), 3), QStringLiteral("text:b"));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("CreateDate"), 3), QStringLiteral("text:2010-01-02 00:00:00"));
}

TEST(ParamWrites, MarksInsideQuotesAndBracketsAreText)
{
    test::TestDatabase t;
    // Three question marks stand in the text but two values are given: the one inside 'a?''b' is
    // part of the literal, and the doubled quote after it does not end that literal. Counting it
    // as a mark would have the call refused for lack of a value. The second value is itself a ?
    // and must be stored as such.
    ASSERT_TRUE(t.conn().execute(QStringLiteral("INSERT INTO U_CashIn ([ID], Code, Remark) VALUES (?, 'a?''b', ?)"),
                                 {SqlParam::integer(5), SqlParam::text(QStringLiteral("?"))}));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("Code"), 5), QStringLiteral("text:a?'b"));
    EXPECT_EQ(stored(t.conn(), QStringLiteral("Remark"), 5), QStringLiteral("text:?"));
    // Updates and conditions take values too.
    int changed = 0;
    // Values go to the marks in the order of the text: 2.5 to the sum, 5 to ID, a?'b to Code. The
    // insert above gave no StandardMoney, so IIF turns a NULL into 0 and the sum is 2.5; without
    // it NULL + 2.5 would stay NULL.
    ASSERT_TRUE(t.conn().execute(QStringLiteral("UPDATE U_CashIn SET StandardMoney = IIF(StandardMoney IS NULL, 0, StandardMoney) + ? "
                                                "WHERE ID = ? AND Code = ?"),
                                 {SqlParam::number(QStringLiteral("2.5")), SqlParam::integer(5), SqlParam::text(QStringLiteral("a?'b"))},
                                 &changed));
    // One changed row shows that the condition on Code matched a value holding both a question
    // mark and a quote.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(stored(t.conn(), QStringLiteral("StandardMoney"), 5), QStringLiteral("real:2.5"));
}

// All five cases use the same two-mark statement and must fail with a message and without a row
// written. The last lines then run that statement with fitting values, so a refusal must not spoil
// it for later use.
TEST(ParamWrites, MismatchesAreRefusedBeforeAnythingIsWritten)
{
    test::TestDatabase t;
    const QString sql = QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (?, ?)");
    const struct {
        std::vector<SqlParam> values;
        const char *why;
    } cases[] = {
        {{SqlParam::integer(7)}, "fewer values than marks"},
        {{SqlParam::integer(7), SqlParam::text(QStringLiteral("a")), SqlParam()}, "more values than marks"},
        {{SqlParam::number(QStringLiteral("7); DELETE FROM U_CashIn; --")), SqlParam()}, "a number that is not one"},
        {{SqlParam::number(QStringLiteral("0x1F")), SqlParam()}, "a number in another notation"},
        {{SqlParam::number(QString()), SqlParam()}, "an empty number"},
    };
    // One row to start with makes both kinds of damage visible: an insert that slipped through
    // would give a count of 2, a DELETE that ran would give 0.
    t.exec(QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (1, 'kept')"));
    for (const auto &c : cases) {
        EXPECT_FALSE(t.conn().execute(sql, c.values)) << c.why;
        EXPECT_FALSE(t.conn().lastError().message.isEmpty()) << c.why;
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn")).toInt(), 1) << c.why;
    }
    // The statement still runs with values that fit.
    EXPECT_TRUE(t.conn().execute(sql, {SqlParam::integer(7), SqlParam::text(QStringLiteral("b"))}));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn")).toInt(), 2);
}

TEST(ParamWrites, FailuresAndTheStatementHookAsForText)
{
    test::TestDatabase t;
    const QString sql = QStringLiteral("INSERT INTO U_CashIn (ID, Code) VALUES (?, ?)");
    // The first run succeeds; the next one repeats ID 971 with values of the same kinds, so it is
    // the bound form of the statement that meets the constraint.
    ASSERT_TRUE(t.conn().execute(sql, {SqlParam::integer(971), SqlParam::text(QStringLiteral("A"))}));
    // A constraint failure names the statement with its values.
    EXPECT_FALSE(t.conn().execute(sql, {SqlParam::integer(971), SqlParam::text(QStringLiteral("B"))}));
    EXPECT_TRUE(t.conn().lastError().nativeSql.contains(QStringLiteral("971"))) << t.conn().lastError().nativeSql.toStdString();
    // The hook sees the statement and can refuse it.
    QStringList seen;
    // The lambda holds seen by reference and refuses whatever it is shown, so it has to be taken
    // off again before the counts below are read.
    t.conn().setStatementHook([&](const QString &s) {
        seen << s;
        return false;
    });
    EXPECT_FALSE(t.conn().execute(sql, {SqlParam::integer(972), SqlParam::text(QStringLiteral("C"))}));
    t.conn().setStatementHook({});
    // Exactly one entry, and it is the text with its marks as the caller wrote it, not a form with
    // the values filled in.
    EXPECT_EQ(seen, QStringList{sql});
    // Of the three attempts just the first left a row: the second broke the constraint and the
    // third was refused by the hook.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_CashIn WHERE ID >= 971")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Code FROM U_CashIn WHERE ID = 971")).toString(), QStringLiteral("A"));
}
