#include "engine/SqlText.h"
#include "framework/DataListStore.h"
#include "framework/EditRecordSet.h"
#include "framework/RecordEditSession.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {

// An editor's save: fills ID, GUID and name in add mode, then the protocol's save.
bool saveTouch(RecordEditSession &s, const QString &name, const QString &extra)
{
    if (s.mode() == EditMode::Add) {
        s.data().setValue(QStringLiteral("ID"), s.RecordID.toLongLong());
        s.data().setValue(QStringLiteral("GUID"), s.RecordGuid);
    }
    s.data().setValue(QStringLiteral("Name"), name);
    return s.SaveRecord([&](QString &sql) { sql += extra; });
}

} // namespace

TEST(RecordEditSession, NewRecordOfAnEmptyTableGetsIdOne)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(s.StartRecord());
    EXPECT_EQ(s.RecordID, QStringLiteral("1"));
    EXPECT_EQ(s.RecordGuid.size(), 38);
    EXPECT_TRUE(s.RecordCode.isEmpty()); // numbering off
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert);
}

TEST(RecordEditSession, NoIdMeansNoRowAndTheContactMessage)
{
    test::TestDatabase t;
    EditRecordSet data(t.db(), QStringLiteral("U_NoSuchTable"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    EXPECT_FALSE(s.StartRecord());
    EXPECT_EQ(data.state(), EditRecordSet::State::Browse);
    EXPECT_EQ(t.messages(), QStringList{messages::kIdFailed});
}

TEST(RecordEditSession, SaveIsAllOrNothing)
{
    test::TestDatabase t;
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, [&](const QString &m) { t.messages() << m; });
    ASSERT_TRUE(s.StartRecord());
    const QString id = s.RecordID;

    // A failing extra statement: nothing of the batch stays and the record is not posted.
    EXPECT_FALSE(saveTouch(s, QStringLiteral("甲"),
                           QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (900, 'x') GO INSERT INTO U_Nothing VALUES (1) GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 900")).toInt(), 0);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch WHERE ID = ") + id).toInt(), 0);
    EXPECT_TRUE(s.ExtraSql.isEmpty());

    // A post that fails after the extra statements ran leaves those out as well.
    t.exec(QStringLiteral("INSERT INTO U_Touch (ID, Name) VALUES (") + id + QStringLiteral(", 'taken')"));
    t.messages().clear();
    EXPECT_FALSE(saveTouch(s, QStringLiteral("乙"), QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (901, 'y') GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 901")).toInt(), 0);
    EXPECT_EQ(t.messages(), QStringList{messages::kWriteFailed});

    // With a free ID both land.
    s.RecordID = QString::number(id.toLongLong() + 1);
    EXPECT_TRUE(saveTouch(s, QStringLiteral("丙"), QStringLiteral("INSERT INTO U_Point (ID, Name) VALUES (902, 'z') GO ")));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE ID = 902")).toInt(), 1);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = ") + s.RecordID).toString(), QStringLiteral("丙"));
}

TEST(RecordEditSession, NextThreeTimesThenCloseKeepsThree)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Touch"));
    EditRecordSet data(t.db(), QStringLiteral("U_Touch"));
    RecordEditSession s(data, EditMode::Add, {});
    s.setContext({QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(s.StartRecord());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s.Next([&] { return saveTouch(s, QStringLiteral("第%1条").arg(i + 1), QString()); })) << i;
    EXPECT_EQ(s.added(), 3);
    EXPECT_EQ(s.context().mid(0, 2), (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert); // the fourth, empty row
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
    data.setRows({5}, 0);
    RecordEditSession s(data, EditMode::Change, {});
    ASSERT_TRUE(s.StartRecord());
    EXPECT_EQ(s.RecordID, QStringLiteral("5"));
    EXPECT_EQ(s.RecordGuid, QStringLiteral("{G}"));
    ASSERT_TRUE(s.Next([&] { return saveTouch(s, QStringLiteral("新's"), QString()); }));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM U_Touch WHERE ID = 5")).toString(), QStringLiteral("新's"));
    EXPECT_EQ(s.mode(), EditMode::Add);
    EXPECT_EQ(s.RecordID, QStringLiteral("6"));
}

TEST(EditRecordSet, LiteralsByKind)
{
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

TEST(DataListStore, DropDownAndDialogEntries)
{
    test::TestDatabase t;
    DataListStore store(t.db());
    const QString key = QStringLiteral("U_Test.Kind");
    // No entries: no blank first either.
    EXPECT_TRUE(store.dropDownEntries(key, DataListKind::BlankFirst).isEmpty());

    t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9001, '出厂', 'U_Test.Kind', 1, -1)"));
    const qint64 id = store.insertEntry(key, QStringLiteral("O'Brien 的\"店\""), 2);
    ASSERT_GT(id, 0);
    EXPECT_EQ(store.dropDownEntries(key, DataListKind::BlankFirst),
              (QStringList{QString(), QStringLiteral("出厂"), QStringLiteral("O'Brien 的\"店\"")}));
    EXPECT_EQ(store.dropDownEntries(key, DataListKind::AllFirst).front(), QStringLiteral("<全部>"));
    // The dialog never shows the shipped entry; the quote comes back unchanged.
    const QList<DataListEntry> mine = store.userEntries(key);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].name, QStringLiteral("O'Brien 的\"店\""));
    EXPECT_TRUE(store.updateEntry(id, QStringLiteral("改'名"), 5));
    EXPECT_EQ(store.userEntries(key)[0].name, QStringLiteral("改'名"));
    EXPECT_EQ(store.userEntries(key)[0].list, 5);
    EXPECT_TRUE(store.deleteEntry(id));
    EXPECT_TRUE(store.userEntries(key).isEmpty());
    EXPECT_EQ(DataListStore::insertStatement(7, QStringLiteral("a'b"), key, 3),
              QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (7, 'a''b', 'U_Test.Kind', 3, 0) "));
}
