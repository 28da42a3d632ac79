/*
 * Runs the save protocol of record editors, and the record sets and list entries beneath it,
 * against real SQLite databases. StartRecord shows an ID and opens the row, the test fills the
 * fields, and SaveRecord then runs the extra statements and the post in one transaction, so the
 * tests look for both results or for neither. An ID that was shown is not yet reserved; a save may
 * move on to a later one, and a failed save must put back the ID, the field values and the state.
 * Two connections to one file, and statements slipped in between, stand for other desks working at
 * the same time.
 */
#include "engine/SqlText.h"
#include "framework/DataListStore.h"
#include "resources/StartingContent.h"
#include "framework/EditRecordSet.h"
#include "framework/RecordEditSession.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

namespace {

// An editor's save: fills ID, GUID and name in add mode, then the protocol's save.
bool saveTouch(RecordEditSession &s, const QString &name, const QString &extra)
{
    // Only a new record needs its keys filled in. In Change mode the row already carries its ID
    // and GUID, and writing them again would have nothing to add.
    if (s.mode() == EditMode::Add) {
        s.data().setValue(QStringLiteral("ID"), s.RecordID.toLongLong());
        s.data().setValue(QStringLiteral("GUID"), s.RecordGuid);
    }
    s.data().setValue(QStringLiteral("Name"), name);
    // The extra text is appended inside the callback, so it joins the batch only while the save is
    // running. Each statement in it ends with GO, which keeps it apart from the next one.
    return s.SaveRecord([&](QString &sql) { sql += extra; });
}

// Two desks on one studio file, each with a connection of its own.
struct TwoDesks {
    // Members are destroyed in reverse order, so both databases close their file before the folder
    // is removed. For the same reason the message list outlives the databases whose callbacks
    // write to it.
    QTemporaryDir dir;
    QStringList shown;
    std::unique_ptr<Database> a, b;
    TwoDesks()
    {
        a = open();
        b = open();
        // Desk B does not wait the usual seconds when the file is busy.
        sqlite3_busy_timeout(b->connection().nativeHandle(), 20);
    }
    // Both calls use the same path, so the second connection opens the file that the first one
    // created. The check is an EXPECT because googletest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::unique_ptr<Database> open()
    {
        QString error;
        auto conn = Connection::open(dir.filePath(QStringLiteral("studio.db")), mainDatabaseDefinition(), nullptr, &error);
        EXPECT_TRUE(conn) << error.toStdString();
        return std::make_unique<Database>(std::move(conn), QStringLiteral("Tykeshot"),
                                          [this](const QString &m) { shown << m; });
    }
};

} // namespace

TEST(RecordEditSession, NewRecordOfAnEmptyTableGetsIdOne)
{
    test::TestDatabase t;
    // With no row left there is no highest ID to count on from, and the first ID must come out as
    // 1 instead of empty or zero.
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(s.StartRecord());
    EXPECT_EQ(s.RecordID, QStringLiteral("1"));
    // A GUID in braces has 32 digits, four hyphens and two braces, 38 characters in all.
    EXPECT_EQ(s.RecordGuid.size(), 38);
    EXPECT_TRUE(s.RecordCode.isEmpty()); // numbering off
    // StartRecord has already opened the new row, so an editor can set its fields straight away.
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert);
}

TEST(RecordEditSession, NoIdMeansNoRowAndTheContactMessage)
{
    test::TestDatabase t;
    // The missing table makes the read of the next ID fail, which is the first thing a new record
    // needs.
    EditRecordSet data(t.db(), QStringLiteral("U_NoSuchTable"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    EXPECT_FALSE(s.StartRecord());
    // Still in Browse: the failure is noticed before a row is opened, so there is nothing for the
    // caller to cancel.
    EXPECT_EQ(data.state(), EditRecordSet::State::Browse);
    EXPECT_EQ(t.messages(), QStringList{messages::kIdFailed});
}

TEST(RecordEditSession, SaveIsAllOrNothing)
{
    test::TestDatabase t;
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(s.StartRecord());
    // Kept from the start, because the same record is saved three times below and must land under
    // this ID in the end.
    const QString id = s.RecordID;

    // A failing extra statement: nothing of the batch stays and the record is not posted.
    EXPECT_FALSE(saveTouch(s, QStringLiteral("甲"),
                           QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (900, 'x') GO INSERT INTO U_Nothing VALUES (1) GO ")));
    // The insert of 900 is valid by itself. Its absence shows that it was undone together with the
    // failing statement after it.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 900")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch WHERE ID = ") + id).toInt(), 0);
    // No text may be left over from the failed attempt, or statements could run twice when the
    // user presses OK again.
    EXPECT_TRUE(s.ExtraSql.isEmpty());

    // A post that fails after the extra statements ran leaves those out as well.
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_touch BEFORE INSERT ON U_Touch BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Cleared so that the exact comparison below sees only what the second failure reports. The
    // refusal comes from the trigger, which aborts each insert into U_Touch on this connection.
    t.messages().clear();
    EXPECT_FALSE(saveTouch(s, QStringLiteral("乙"), QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (901, 'y') GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 901")).toInt(), 0);
    EXPECT_EQ(t.messages(), QStringList{messages::kWriteFailed});

    // Once the table takes rows again both land.
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral("DROP TRIGGER refuse_touch")));
    // This is still the same session, with no new StartRecord in between. Two failed saves have
    // left it able to save.
    EXPECT_TRUE(saveTouch(s, QStringLiteral("丙"), QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (902, 'z') GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 902")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = ") + id).toString(), QStringLiteral("丙"));
}

TEST(RecordEditSession, NewRecordTakesItsIdInsideTheSave)
{
    // Two desks start a new contact each and are shown the same ID; the second
    // to save gets the next free one, and its own statements follow it.
    test::TestDatabase t;
    EditRecordSet first(t.db(), QStringLiteral("U_Touch"));
    EditRecordSet second(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession a(first, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    RecordEditSession b(second, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(a.StartRecord());
    ASSERT_TRUE(b.StartRecord());
    // Starting a record only looks up the next free ID and reserves nothing, so two sessions
    // opened one after the other see the same number. The rest of the test depends on this clash.
    ASSERT_EQ(a.RecordID, b.RecordID);
    const qint64 shown = a.RecordID.toLongLong();
    ASSERT_TRUE(saveTouch(a, QStringLiteral("甲"), QString()));

    // The value -1 cannot come from a running transaction, so the check below also fails if the
    // callback is never called.
    int depthInBeforePost = -1;
    // The form still writes the ID it was shown, which the first session has used by now. The save
    // has to replace this value in the record as well as in RecordID.
    second.setValue(QStringLiteral("ID"), b.RecordID.toLongLong());
    second.setValue(QStringLiteral("GUID"), b.RecordGuid);
    second.setValue(QStringLiteral("Name"), QStringLiteral("乙"));
    // RecordID is read inside the callback, after the save has settled on the final ID. Text built
    // before the call would still name the old one. If both desks were shown 5, the first keeps 5,
    // and this statement must store "for 6".
    ASSERT_TRUE(b.SaveRecord([&](QString &sql) {
        depthInBeforePost = t.conn().transactionDepth();
        sql += QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (903, 'for ") + b.RecordID + QStringLiteral("') GO ");
    })) << t.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(depthInBeforePost, 0) << "statements built outside the save's transaction";
    // Exactly one higher: the first session took the shown ID, and no number is skipped.
    EXPECT_EQ(b.RecordID.toLongLong(), shown + 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = %1").arg(shown)).toString(), QStringLiteral("甲"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = %1").arg(shown + 1)).toString(), QStringLiteral("乙"));
    // The extra statement names the ID of the row it belongs to, which proves that the ID was
    // changed before the statements were built.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Point WHERE ID = 903")).toString(), QStringLiteral("for %1").arg(shown + 1));
}

TEST(RecordEditSession, SecondDeskWaitsForTheFirstSaveInsteadOfFailingOnWhatItRead)
{
    // Desk B presses OK while desk A's save is between its reads and its post. A
    // holds the write lock from its first read, so B's save cannot slip in with the
    // ID A is about to use (which would make A fail at its first write); B is turned
    // away whole, its form as before, and succeeds with the next ID afterwards.
    TwoDesks desks;
    // Emptying the table makes the IDs predictable: both desks are shown 1, and the one that saves
    // later must get 2.
    ASSERT_TRUE(desks.a->connection().execute(QStringLiteral("DELETE FROM U_Touch")));
    EditRecordSet dataA(*desks.a, QStringLiteral("U_Touch")), dataB(*desks.b, QStringLiteral("U_Touch"));
    RecordEditSession a(dataA, EditMode::Add, [&](const QString &m) { desks.shown << m; });
    RecordEditSession b(dataB, EditMode::Add, [&](const QString &m) { desks.shown << m; });
    ASSERT_TRUE(a.StartRecord());
    ASSERT_TRUE(b.StartRecord());

    // Starts as true, so the later check for false also proves that desk B's attempt took place.
    bool bSaved = true;
    dataA.setValue(QStringLiteral("ID"), a.RecordID.toLongLong());
    dataA.setValue(QStringLiteral("GUID"), a.RecordGuid);
    dataA.setValue(QStringLiteral("Name"), QStringLiteral("甲"));
    ASSERT_TRUE(a.SaveRecord([&](QString &sql) {
        // Desk B's save runs in the middle of desk A's, on the same thread. A cannot finish and
        // release its lock until this call returns, so waiting longer could never help B; the 20
        // millisecond timeout set in TwoDesks lets it give up quickly.
        bSaved = saveTouch(b, QStringLiteral("乙"), QString());
        // Desk A has ID 1, so this writes point 901, the row looked up at the end of the test.
        sql += QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (%1, 'a') GO ").arg(900 + a.RecordID.toInt());
    })) << desks.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(bSaved);
    // The refused save leaves desk B's new row open, and the retry below needs no second
    // StartRecord.
    EXPECT_EQ(dataB.state(), EditRecordSet::State::Insert);
    EXPECT_EQ(a.RecordID, QStringLiteral("1"));

    // Drops the message from the refused attempt, so that a failure of the retry prints only its
    // own messages.
    desks.shown.clear();
    // The retry looks for a free ID again. It now sees desk A's committed row 1 and takes 2,
    // although B's form was still showing 1.
    ASSERT_TRUE(saveTouch(b, QStringLiteral("乙"), QString())) << desks.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(b.RecordID, QStringLiteral("2"));
    ResultSet rows;
    ASSERT_TRUE(desks.a->connection().select(QStringLiteral("SELECT ID, Name FROM U_Touch ORDER BY ID"), rows));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, QStringLiteral("Name")), QStringLiteral("甲"));
    EXPECT_EQ(rows.text(1, QStringLiteral("Name")), QStringLiteral("乙"));
    ResultSet point;
    // Desk A's extra statement must have survived B's attempt in the middle of its transaction.
    ASSERT_TRUE(desks.a->connection().select(QStringLiteral("SELECT Name FROM U_Point WHERE ID = 901"), point));
    ASSERT_EQ(point.rowCount(), 1);
}

TEST(RecordEditSession, RolledBackSaveKeepsTheIdItShowed)
{
    test::TestDatabase t;
    EditRecordSet first(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession a(first, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(a.StartRecord());
    // Both the session and the record set must come back to this value after the failed save.
    const QString shown = a.RecordID;
    // Another desk saves under the shown ID; this save then fails after taking the next one.
    t.exec(QStringLiteral("INSERT INTO U_Touch (ID, Name) VALUES (") + shown + QStringLiteral(", 'other')"));
    // The extra statement names a table that does not exist, so the save fails after the ID has
    // moved on. If 5 was shown, the save takes 6, fails, and must show 5 again.
    EXPECT_FALSE(saveTouch(a, QStringLiteral("甲"), QStringLiteral("INSERT INTO U_Nothing VALUES (1) GO ")));
    EXPECT_EQ(a.RecordID, shown);
    // The ID is held in two places, the session and the record's field. Restoring only one of them
    // would leave the two apart.
    EXPECT_EQ(first.value(QStringLiteral("ID")).toString(), shown);
    // The row of the other desk stays under the shown ID, so the count goes by name to find only
    // what this save wrote.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch WHERE Name = '甲'")).toInt(), 0);
}

TEST(RecordEditSession, NextThreeTimesThenCloseKeepsThree)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    // The session is given no message callback here; the saves are expected to succeed and have
    // nothing to report.
    RecordEditSession s(data, EditMode::Add, {});
    // The first two context entries are counters held as text. Each saved new record raises both,
    // from "0" to "3" after three rounds.
    s.setContext({QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(s.StartRecord());
    // Next runs the given save and opens the following record only when that save succeeds. Three
    // rounds therefore leave three stored rows and a fourth one open.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.Next([&] { return saveTouch(s, QStringLiteral("第%1条").arg(i + 1), QString()); })) << i;
    EXPECT_EQ(s.added(), 3);
    EXPECT_EQ(s.context().mid(0, 2), (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert); // the fourth, empty row
    // With saved set to false, Close has to give up the open fourth row. It was never posted, so
    // the table still holds three rows and the record set returns to Browse.
    s.saved = false;
    s.Close();
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch")).toInt(), 3);
    EXPECT_EQ(data.state(), EditRecordSet::State::Browse);
}

TEST(RecordEditSession, NextAfterAChangeContinuesWithANewRecord)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    t.exec(QStringLiteral("INSERT INTO U_Touch (ID, GUID, Name) VALUES (5, '{G}', '旧')"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    // The list holds record IDs and the second argument is a position in it, so 0 makes record 5
    // the current one.
    data.setRows({5}, 0);
    RecordEditSession s(data, EditMode::Change, {});
    ASSERT_TRUE(s.StartRecord());
    // In Change mode the ID and GUID come from the stored row; no new ones are made.
    EXPECT_EQ(s.RecordID, QStringLiteral("5"));
    EXPECT_EQ(s.RecordGuid, QStringLiteral("{G}"));
    // The save still runs in Change mode and updates row 5. Only after it succeeds does the
    // session switch to Add and look up the next ID, one above the highest, which is 6. The
    // apostrophe in the name checks that the value is quoted on its way into the update.
    ASSERT_TRUE(s.Next([&] { return saveTouch(s, QStringLiteral("新's"), QString()); }));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = 5")).toString(), QStringLiteral("新's"));
    EXPECT_EQ(s.mode(), EditMode::Add);
    EXPECT_EQ(s.RecordID, QStringLiteral("6"));
}

TEST(EditRecordSet, LiteralsByKind)
{
    // The column kind decides the form of the literal, not the type of the value: the text "42" is
    // written without quotes in an Integer column, and true becomes -1 in a Flag column. An empty
    // text in a Date column means no date and is written as NULL.
    struct Case {
        const char *name;
        QVariant value;
        ColumnKind kind;
        QString literal;
    } cases[] = {
        {"null", QVariant(), ColumnKind::Text, QStringLiteral("NULL")},
        {"quote doubled", QStringLiteral("O'Neil"), ColumnKind::Text, QStringLiteral("'O''Neil'")},
        {"money exact", 12.5, ColumnKind::Money, QStringLiteral("12.5")},
        {"flag true", true, ColumnKind::Flag, QStringLiteral("-1")},
        {"flag zero", 0, ColumnKind::Flag, QStringLiteral("0")},
        {"date", QDateTime(QDate(2009, 3, 5), QTime(8, 30)), ColumnKind::Date, QStringLiteral("#2009-03-05 08:30:00#")},
        {"empty date", QString(), ColumnKind::Date, QStringLiteral("NULL")},
        {"integer", QStringLiteral("42"), ColumnKind::Integer, QStringLiteral("42")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditRecordSet::literal(c.value, c.kind), c.literal) << c.name;
}

TEST(DataListStore, AnEntryTakesItsIdTogetherWithItsRow)
{
    // Between desk B's ID and its row, desk A tries to store a row under that ID:
    // B holds the write lock from the ID on, so A is the one turned away and B's
    // entry lands (were the ID read on its own, A's row would win and B's fail).
    TwoDesks desks;
    // Desk A acts inside desk B's statement here, so B cannot release its lock while A waits.
    // Without the short timeout the test would stand still for A's full waiting time.
    sqlite3_busy_timeout(desks.a->connection().nativeHandle(), 20);
    DataListStore storeB(*desks.b);
    const QString key = QStringLiteral("U_Test.Kind");
    // Both flags start at the value that would fail the test: if the hook never saw the insert,
    // tried stays false and the check after the call stops the test.
    bool aStored = true;
    bool tried = false;
    // The hook sees desk B's insert just before it runs, when its ID is already chosen but its row
    // is not yet there. It returns true so that the insert goes on.
    desks.b->connection().setStatementHook([&](const QString &sql) {
        // The flag limits desk A to one attempt, made at the first matching insert.
        if (!tried && sql.startsWith(QStringLiteral("INSERT INTO S_CustomizeData"))) {
            tried = true;
            const int seen = desks.a->NextID(QStringLiteral("S_CustomizeData"));
            aStored = desks.a->connection().execute(QStringLiteral(
                "INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (%1, '甲', 'U_Test.Kind', 1, 0)").arg(seen));
        }
        return true;
    });
    const qint64 idB = storeB.insertEntry(key, QStringLiteral("乙"), 2);
    ASSERT_TRUE(tried);
    EXPECT_FALSE(aStored);
    ASSERT_GT(idB, 0) << desks.shown.join(QLatin1Char('|')).toStdString();
    // Read through desk A's connection, so the entry is found only if desk B has committed it.
    const QList<DataListEntry> entries = DataListStore(*desks.a).userEntries(key);
    // One entry under this key: desk A's refused row left nothing behind.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].id, idB);
    EXPECT_EQ(entries[0].name, QStringLiteral("乙"));
}

TEST(DataListStore, DropDownAndDialogEntries)
{
    test::TestDatabase t;
    DataListStore store(t.db());
    const QString key = QStringLiteral("U_Test.Kind");
    // No entries: no blank first either.
    EXPECT_TRUE(store.dropDownEntries(key, DataListKind::BlankFirst).isEmpty());

    // System is -1 for an entry that ships with the program and 0 for one the user added. The List
    // value 1 places it before the user's entry, which gets 2.
    t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9001, '出厂', 'U_Test.Kind', 1, -1)"));
    // The name holds both kinds of quotation mark, to show that neither ends the SQL text early or
    // is changed on the way back.
    const qint64 id = store.insertEntry(key, QStringLiteral("O'Brien 的\"店\""), 2);
    ASSERT_GT(id, 0);
    EXPECT_EQ(store.dropDownEntries(key, DataListKind::BlankFirst),
              (QStringList{QString(), QStringLiteral("出厂"), QStringLiteral("O'Brien 的\"店\"")}));
    // The "all" choice takes the place of the blank one at the front of the list.
    EXPECT_EQ(store.dropDownEntries(key, DataListKind::AllFirst).front(), QStringLiteral("<全部>"));
    // The dialog never shows the shipped entry; the quote comes back unchanged.
    const QList<DataListEntry> mine = store.userEntries(key);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].name, QStringLiteral("O'Brien 的\"店\""));
    EXPECT_TRUE(store.updateEntry(id, QStringLiteral("改'名"), 5));
    EXPECT_EQ(store.userEntries(key)[0].name, QStringLiteral("改'名"));
    // An update writes the position as well as the name.
    EXPECT_EQ(store.userEntries(key)[0].list, 5);
    EXPECT_TRUE(store.deleteEntry(id));
    EXPECT_TRUE(store.userEntries(key).isEmpty());
    // Only the text of the statement is made here and nothing is run. The apostrophe is doubled,
    // and System is 0 because such an entry belongs to the user.
    EXPECT_EQ(DataListStore::insertStatement(7, QStringLiteral("a'b"), key, 3),
              QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (7, 'a''b', 'U_Test.Kind', 3, 0) "));
}

TEST(EditRecordSet, SameStoredComparesAtTheColumnsPrecision)
{
    // Both sides are brought to the column's kind before they are compared, so "10.5" equals 10.5.
    // Money counts to four places: 10.12 and 10.1234 differ by 34 ten-thousandths, and that is a
    // change. NULL equals an empty text and a false flag, but for money it is not the same as
    // zero.
    struct Case {
        const char *name;
        QVariant a, b;
        ColumnKind kind;
        bool same;
    } cases[] = {
        {"money to four places", 10.1234, QStringLiteral("10.1234"), ColumnKind::Money, true},
        {"money shown rounded is a change", 10.12, 10.1234, ColumnKind::Money, false},
        {"money null is not zero", QVariant(), 0.0, ColumnKind::Money, false},
        {"points keep their fraction", 10.5, 11.0, ColumnKind::Double, false},
        {"points equal", QStringLiteral("10.5"), 10.5, ColumnKind::Double, true},
        {"text null and empty alike", QVariant(), QString(), ColumnKind::Text, true},
        {"text differs", QStringLiteral("a"), QStringLiteral("b"), ColumnKind::Text, false},
        {"flag -1 and true", -1, true, ColumnKind::Flag, true},
        {"flag null and false", QVariant(), false, ColumnKind::Flag, true},
        {"date and its midnight", QDate(2020, 5, 1), QDateTime(QDate(2020, 5, 1), QTime(0, 0)), ColumnKind::Date, true},
        {"date moved", QDate(2020, 5, 1), QDate(2020, 5, 2), ColumnKind::Date, false},
        {"integer", QStringLiteral("42"), 42, ColumnKind::Integer, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditRecordSet::sameStored(c.a, c.b, c.kind), c.same) << c.name;
}

namespace {
// The database is declared before the record set, which is built from it and must be destroyed
// first.
struct MemberRow {
    test::TestDatabase t;
    EditRecordSet data{t.db(), QStringLiteral("U_Member")};
    MemberRow()
    {
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        // The values are chosen for the comparisons: a fraction in Point, all four places in
        // Account, and a NULL balance.
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Point, Account, AvailableCredited) VALUES (1, '甲', 10.5, 10.1234, NULL)"));
        data.setRows({1}, 0);
    }
    // Reads from the table, not from the record set, so the tests see what was stored and not what
    // the form holds.
    QVariant column(const char *c) { return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = 1").arg(QLatin1String(c))); }
};
} // namespace

TEST(EditRecordSet, AChangedRowWritesOnlyTheColumnsThatDiffer)
{
    MemberRow r;
    ASSERT_TRUE(r.data.edit());
    // A form writes back everything it holds; values equal to the stored ones are no change.
    r.data.setValue(QStringLiteral("Point"), QStringLiteral("10.5"));
    // This value equals the stored one, so it must not appear in the update, although it was set.
    r.data.setValue(QStringLiteral("Account"), 10.1234);
    r.data.setValue(QStringLiteral("AvailableCredited"), QVariant());
    r.data.setValue(QStringLiteral("Name"), QStringLiteral("乙"));
    // Builds the statement without running it. Of the four fields set above, only Name differs
    // from the row as it was read.
    EXPECT_EQ(r.data.postStatement(), QStringLiteral("UPDATE U_Member SET [Name] = '乙' WHERE ID = 1"));
    // Outside moves of the untouched columns survive the post.
    r.t.exec(QStringLiteral("UPDATE U_Member SET Point = Point + 3 WHERE ID = 1"));
    ASSERT_TRUE(r.data.post());
    // The outside change made 10.5 into 13.5. An update that wrote every field back would have
    // reset it to 10.5.
    EXPECT_DOUBLE_EQ(r.column("Point").toDouble(), 13.5);
    EXPECT_EQ(r.column("Name").toString(), QStringLiteral("乙"));
}

TEST(EditRecordSet, BalancesMoveByDifferencesOrAreRefusedWhenMovedElsewhere)
{
    // Each case gives the balance as read, a move made elsewhere, and the typed value. For
    // Difference with 100 read and 130 typed, the save adds 30 to the 80 now stored and gives 110.
    // NULL counts as zero there, so 25.5 is added to nothing. RefuseIfChanged finds 80 where it
    // read 100 and writes nothing, while Never ignores the typed 50.
    struct Case {
        const char *name;
        BalanceWrite how;
        const char *stored;   // Account when the editor reads the row
        const char *meanwhile; // what another desk books before the save (empty: nothing)
        double typed;
        bool posted;
        double after;
    } cases[] = {
        {"shown only: never written", BalanceWrite::Never, "100", "Account - 20", 50, true, 80},
        {"difference keeps the other move", BalanceWrite::Difference, "100", "Account - 20", 130, true, 110},
        {"difference from NULL", BalanceWrite::Difference, "NULL", "", 25.5, true, 25.5},
        {"guarded: refused when moved", BalanceWrite::RefuseIfChanged, "100", "Account - 20", 50, false, 80},
        {"guarded: written when untouched", BalanceWrite::RefuseIfChanged, "100", "", 50.1234, true, 50.1234},
    };
    for (const Case &c : cases) {
        MemberRow r;
        // The text goes into the statement without quotes, so "NULL" sets a real NULL.
        r.t.exec(QStringLiteral("UPDATE U_Member SET Account = %1 WHERE ID = 1").arg(QLatin1String(c.stored)));
        r.data.setBalance(QStringLiteral("Account"), c.how);
        // This reads the row and fixes the starting value for both the difference and the guard.
        // The other desk's move has to come after it.
        ASSERT_TRUE(r.data.edit()) << c.name;
        if (*c.meanwhile)
            r.t.exec(QStringLiteral("UPDATE U_Member SET Account = %1 WHERE ID = 1").arg(QLatin1String(c.meanwhile)));
        r.data.setValue(QStringLiteral("Account"), c.typed);
        // An ordinary field is changed as well, to show whether a refused balance holds back the
        // rest of the record.
        r.data.setValue(QStringLiteral("Name"), QStringLiteral("乙"));
        EXPECT_EQ(r.data.post(), c.posted) << c.name;
        EXPECT_DOUBLE_EQ(r.column("Account").toDouble(), c.after) << c.name;
        // A refused save writes nothing at all, and says which column moved.
        EXPECT_EQ(r.column("Name").toString(), c.posted ? QStringLiteral("乙") : QStringLiteral("甲")) << c.name;
        EXPECT_EQ(r.data.refusedField(), c.posted ? QString() : QStringLiteral("Account")) << c.name;
    }
}

TEST(EditRecordSet, ADifferenceGoesThroughTheEditorsOwnStatements)
{
    MemberRow r;
    QVariant handed;
    // The callback receives the record's ID and the difference, and returns the statements that
    // book it. The editor can so write more than the balance itself, here a remark.
    r.data.setBalance(QStringLiteral("Point"), BalanceWrite::Difference, [&](qint64 id, const QVariant &d) {
        handed = d;
        return QStringLiteral("UPDATE U_Member SET Point = Point + %1, Remark = 'moved' WHERE ID = %2 GO ")
            .arg(d.toDouble())
            .arg(id);
    });
    ASSERT_TRUE(r.data.edit());
    r.data.setValue(QStringLiteral("Point"), 12);
    ASSERT_TRUE(r.data.post());
    EXPECT_DOUBLE_EQ(handed.toDouble(), 1.5);
    // From 10.5, the difference of 1.5 gives 12. If the record's own update moved the column too,
    // the result would be 13.5.
    EXPECT_DOUBLE_EQ(r.column("Point").toDouble(), 12);
    EXPECT_EQ(r.column("Remark").toString(), QStringLiteral("moved"));
}

TEST(RecordEditSession, ARolledBackSaveLeavesTheRecordAsBeforeOk)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    s.setContext({QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(s.StartRecord());
    s.data().setValue(QStringLiteral("ID"), s.RecordID.toLongLong());
    s.data().setValue(QStringLiteral("Name"), QStringLiteral("甲"));
    // Both attempts use the same text, so a row left by the first one would show up in the second.
    const QString extra = QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (950, 'p') GO ");
    // The editor's own write after the record fails: everything goes back.
    EXPECT_FALSE(s.SaveRecord([&](QString &sql) { sql += extra; }, [] { return false; }));
    // The second callback runs after the record is posted but before the transaction is committed.
    // Its false return must therefore take back a row that was already written.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 950")).toInt(), 0);
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert);
    // The post may have added the new ID to the list of rows; after the rollback it must not be
    // there, since no such record exists.
    EXPECT_TRUE(data.rows().isEmpty());
    EXPECT_EQ(data.value(QStringLiteral("Name")).toString(), QStringLiteral("甲"));
    // OK again, unchanged form: the record lands once.
    EXPECT_TRUE(s.SaveRecord([&](QString &sql) { sql += extra; }, [] { return true; }));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch WHERE Name = '甲'")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 950")).toInt(), 1);
    // Only the successful save puts the ID in the list.
    EXPECT_EQ(data.rows(), QList<qint64>{s.RecordID.toLongLong()});
}

TEST(RecordEditSession, ARefusedBalanceNamesItsCaptionAndCanBeRetried)
{
    MemberRow r;
    r.data.setBalance(QStringLiteral("Account"), BalanceWrite::RefuseIfChanged);
    QStringList shown;
    RecordEditSession s(r.data, EditMode::Change, [&](const QString &m) { shown << m; });
    // The message should show the label that users know, so the session asks this function for it;
    // fields without a label keep their own name.
    s.setCaptionOf([](const QString &f) { return f == QLatin1String("Account") ? QStringLiteral("储值余额") : f; });
    ASSERT_TRUE(s.StartRecord());
    // Another desk moves the balance after StartRecord has read 10.1234.
    r.t.exec(QStringLiteral("UPDATE U_Member SET Account = 8 WHERE ID = 1"));
    r.data.setValue(QStringLiteral("Account"), 20);
    // An empty callback is allowed and means that there are no extra statements.
    EXPECT_FALSE(s.SaveRecord({}));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("“储值余额”"))) << shown[0].toStdString();
    // The message gives both amounts, the one that was read and the one now stored, so the user
    // can see what happened.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("10.1234")) && shown[0].contains(QStringLiteral("8"))) << shown[0].toStdString();
    EXPECT_EQ(r.data.state(), EditRecordSet::State::Edit);
    // The typed 20 is still held as a change, so the user does not have to enter it again.
    EXPECT_TRUE(r.data.isChanged(QStringLiteral("Account")));
    // Put back as it was read, the same save goes through.
    r.t.exec(QStringLiteral("UPDATE U_Member SET Account = 10.1234 WHERE ID = 1"));
    // The guard compares the stored balance with the one read at the start. Once it is 10.1234
    // again, the save passes without reopening the record.
    EXPECT_TRUE(s.SaveRecord({}));
    EXPECT_DOUBLE_EQ(r.column("Account").toDouble(), 20);
}
