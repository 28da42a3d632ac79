/*
 * Checks how option values travel between the S_OptionInfo table, the store's cache and the
 * settings records built on the store. The fixture replaces the table's rows with six known ones
 * and loads the store for person 5. Tests then write through SetOption or save and compare the
 * store's answers with direct SQL on the table. PersonnelID 0 marks a global row, and the last
 * argument of GetOption and SetOption chooses global (true) or personal (false). Load has to come
 * before the reads, and a further Load shows what really reached the table.
 */
#include "foundation/MainWindowSettings.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionEditValues.h"
#include "foundation/TOptionStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {
// Gives UTF-8 text, so a failed comparison prints readable characters.
std::string s(const QString &q) { return q.toStdString(); }

// The store is built on the database of t, so t has to be declared before it.
class OptionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptying the table first makes ids and counts predictable: after the six rows below the
        // next free id is 7.
        t.exec(QStringLiteral("DELETE FROM S_OptionInfo"));
        // Each text is ID, PersonnelID, Relation and SetValue. Row 4 belongs to a person who is
        // not loaded, and rows 5 and 6 are two global rows for one key.
        const char *rows[] = {"1, 0, 'MaxPageCount', '12'", "2, 0, 'ImeName', 'global ime'",
                              "3, 5, 'ImeName', 'personal ime'", "4, 9, 'ImeName', 'someone else'",
                              "5, 0, 'Twice', 'first'", "6, 0, 'Twice', 'second'"};
        for (const char *row : rows)
            t.exec(QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (%1)")
                       .arg(QLatin1String(row)));
        // Has to follow the inserts, because the store answers from the rows it read here.
        ASSERT_TRUE(store.Load(5));
    }
    // Counts in the table itself, past the store's cache.
    qint64 count(const QString &where)
    {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo WHERE ") + where).toLongLong();
    }
    TestDatabase t;
    TOptionStore store{t.db()};
};
} // namespace

TEST_F(OptionStoreTest, ReadsGlobalAndPersonalRowsOfThePersonOnly)
{
    EXPECT_EQ(s(store.GetOption(QStringLiteral("MaxPageCount"), true)), "12");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("ImeName"), true)), "global ime");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("ImeName"), false)), "personal ime");
    EXPECT_EQ(store.cache().rowCount(), 5); // person 9's row is not loaded
    // With two global rows for one key, the one with the lower id answers.
    EXPECT_EQ(s(store.GetOption(QStringLiteral("Twice"), true)), "first");
}

TEST_F(OptionStoreTest, MissingKeyIsEmptyAndBooleansFollowTheirRule)
{
    EXPECT_TRUE(store.GetOption(QStringLiteral("NoSuchKey"), true).isEmpty());
    // The key has a global row and no personal one. A personal read does not fall back to the
    // global value.
    EXPECT_TRUE(store.GetOption(QStringLiteral("MaxPageCount"), false).isEmpty());
    // The two boolean readers part on a missing key: isTrue needs a stored true value, isNotFalse
    // accepts whatever is not false.
    EXPECT_FALSE(store.isTrue(QStringLiteral("NoSuchKey"), true));
    EXPECT_TRUE(store.isNotFalse(QStringLiteral("NoSuchKey"), true));
    EXPECT_EQ(store.integer(QStringLiteral("NoSuchKey"), true, 20), 20);
}

TEST_F(OptionStoreTest, OneRowIsReplacedInPlace)
{
    ASSERT_TRUE(store.SetOption(QStringLiteral("MaxPageCount"), QStringLiteral("30"), true));
    // Looking the row up by ID 1 proves an update; a delete followed by an insert would have moved
    // the value to a new id.
    EXPECT_EQ(s(t.scalar(QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE ID = 1")).toString()), "30");
    EXPECT_EQ(count(QStringLiteral("Relation = 'MaxPageCount'")), 1);
    EXPECT_EQ(s(store.GetOption(QStringLiteral("MaxPageCount"), true)), "30");
}

TEST_F(OptionStoreTest, NewGlobalKeyInsertsOneRowWithNextId)
{
    ASSERT_TRUE(store.SetOption(QStringLiteral("HideTabs"), QStringLiteral("False"), true));
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, PersonnelID, SetValue FROM S_OptionInfo WHERE Relation = 'HideTabs'"));
    ASSERT_EQ(rs.rowCount(), 1);
    // The highest id in use was 6, so the new row gets 7.
    EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), 7);
    EXPECT_EQ(rs.integer(0, QStringLiteral("PersonnelID")), 0);
    EXPECT_EQ(s(store.GetOption(QStringLiteral("HideTabs"), true)), "False");
}

// A personal write of a key without rows creates two: one for person 0 and one for person 5, both
// with the value given. A global read then finds a value as well.
TEST_F(OptionStoreTest, NewPersonalKeyAlsoInsertsTheGlobalRow)
{
    ASSERT_TRUE(store.SetOption(QStringLiteral("Maximized"), QStringLiteral("False"), false));
    EXPECT_EQ(count(QStringLiteral("Relation = 'Maximized' AND PersonnelID = 0 AND SetValue = 'False'")), 1);
    EXPECT_EQ(count(QStringLiteral("Relation = 'Maximized' AND PersonnelID = 5 AND SetValue = 'False'")), 1);
    EXPECT_EQ(s(store.GetOption(QStringLiteral("Maximized"), false)), "False");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("Maximized"), true)), "False");
    // Both rows got fresh, different ids.
    EXPECT_EQ(count(QStringLiteral("ID IN (7, 8)")), 2);
}

// Rows 5 and 6 both hold the key. A write leaves one row with the new value, so later reads no
// longer depend on row order.
TEST_F(OptionStoreTest, DuplicatesAreCollapsedToOneRow)
{
    ASSERT_TRUE(store.SetOption(QStringLiteral("Twice"), QStringLiteral("third"), true));
    EXPECT_EQ(count(QStringLiteral("Relation = 'Twice'")), 1);
    EXPECT_EQ(s(t.scalar(QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE Relation = 'Twice'")).toString()), "third");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("Twice"), true)), "third");
    // A reload sees what the cache saw.
    ASSERT_TRUE(store.Load(5));
    EXPECT_EQ(s(store.GetOption(QStringLiteral("Twice"), true)), "third");
}

// The value has a single quote, which would end an SQL text literal if it were not escaped, and a
// character outside ASCII.
TEST_F(OptionStoreTest, QuotesInValuesAreStoredAsTyped)
{
    ASSERT_TRUE(store.SetOption(QStringLiteral("MoneyFormat"), QStringLiteral("it's ¥%s"), true));
    // Without the reload the answer would come from the cache and say nothing about the stored
    // text.
    ASSERT_TRUE(store.Load(5));
    EXPECT_EQ(s(store.GetOption(QStringLiteral("MoneyFormat"), true)), "it's ¥%s");
}

// The table is dropped behind the store's back, so the write must fail while the cache still holds
// the rows from SetUp.
TEST_F(OptionStoreTest, FailedWriteShowsTheUpdateMessageAndLeavesTheCache)
{
    t.exec(QStringLiteral("DROP TABLE S_OptionInfo"));
    t.conn().schemaChanged();
    EXPECT_FALSE(store.SetOption(QStringLiteral("MaxPageCount"), QStringLiteral("99"), true));
    ASSERT_FALSE(t.messages().isEmpty());
    EXPECT_EQ(s(t.messages().last()), "更新数据失败。请关闭系统稍候再试。");
    // Still the old 12 and not 99: a failed write must not leave the cache ahead of the table.
    EXPECT_EQ(s(store.GetOption(QStringLiteral("MaxPageCount"), true)), "12");
}

TEST_F(OptionStoreTest, MainWindowSettingsDefaultsAndExactFalse)
{
    // Of the settings read here the fixture stores MaxPageCount alone; the others show their
    // defaults.
    MainWindowSettings d = MainWindowSettings::fromOptions(store);
    EXPECT_TRUE(d.HideTabs);
    EXPECT_TRUE(d.UseAutoBackup);
    EXPECT_TRUE(d.Maximized);
    EXPECT_EQ(d.MaxPageCount, 12);
    EXPECT_FALSE(d.MultiPage);

    ASSERT_TRUE(store.SetOption(QStringLiteral("HideTabs"), QStringLiteral("false"), true)); // not exactly "False"
    ASSERT_TRUE(store.SetOption(QStringLiteral("UseAutoBackup"), QStringLiteral("False"), true));
    // Text that is not a number makes the reader use its default of 20, as expected below.
    ASSERT_TRUE(store.SetOption(QStringLiteral("MaxPageCount"), QStringLiteral("many"), true));
    ASSERT_TRUE(store.SetOption(QStringLiteral("UseSalePassword"), QStringLiteral("True"), true));
    ASSERT_TRUE(store.SetOption(QStringLiteral("DefaultSalePassword"), QStringLiteral("8888"), true));
    ASSERT_TRUE(store.SetOption(QStringLiteral("InspectSale"), QStringLiteral("True"), true));
    MainWindowSettings m = MainWindowSettings::fromOptions(store);
    // The comparison is case-sensitive: "false" does not switch the option off, while "False" does
    // so for UseAutoBackup on the next line.
    EXPECT_TRUE(m.HideTabs);
    EXPECT_FALSE(m.UseAutoBackup);
    EXPECT_EQ(m.MaxPageCount, 20);
    EXPECT_TRUE(m.anyReviewFlag());
    // The password was put in as clear text through SetOption, yet the settings hand it out
    // enciphered.
    EXPECT_EQ(s(m.DefaultSalePassword), s(EncipherText(QStringLiteral("8888"))));
}

TEST_F(OptionStoreTest, TheDefaultSalePasswordIsNeverStoredInTheClear)
{
    TOptionEditValues v = TOptionEditValues::load(store, QString());
    // The switch has to be on, because with it off save() stores an empty password.
    v.UseSalePassword = true;
    v.DefaultSalePassword = QStringLiteral("6位密码");
    ASSERT_TRUE(v.save(store));
    const QString stored = store.GetOption(QStringLiteral("DefaultSalePassword"), true);
    EXPECT_FALSE(stored.contains(QStringLiteral("6位密码")));
    // Comparing with a fresh EncipherText call works because equal text gives equal output.
    EXPECT_EQ(s(stored), s(EncipherText(QStringLiteral("6位密码"))));
    // Every reader sees the same password: the dialog in the clear, the desk enciphered once.
    EXPECT_EQ(s(TOptionEditValues::load(store, QString()).DefaultSalePassword), "6位密码");
    EXPECT_EQ(s(MainWindowSettings::fromOptions(store).DefaultSalePassword), s(EncipherText(QStringLiteral("6位密码"))));
    // A value written in the clear (an older file) reads the same way.
    for (const QString &legacy : {QStringLiteral("8888"), QStringLiteral("ABCDEF0123")}) {
        EXPECT_EQ(s(SecretFromStored(legacy)), s(legacy));
        // "ABCDEF0123" consists of hexadecimal digits alone and still has to be taken as clear
        // text, not as something already enciphered.
        EXPECT_EQ(s(EncipheredFromStored(legacy)), s(EncipherText(legacy)));
    }
    // No password stays empty and does not turn into an enciphered empty text.
    EXPECT_TRUE(EncipheredFromStored(QString()).isEmpty());
}

TEST_F(OptionStoreTest, OptionDialogValuesWriteInTheirForms)
{
    // No BackupPath row exists yet, so the folder passed here becomes the value.
    TOptionEditValues v = TOptionEditValues::load(store, QStringLiteral("/backups/"));
    EXPECT_TRUE(v.UseAutoBackup);
    EXPECT_EQ(s(v.BackupPath), "/backups/");
    v.UseRight = true;
    v.UseSalePassword = false;
    v.DefaultSalePassword = QStringLiteral("typed but switched off");
    v.BackupPath = QStringLiteral("/srv/studio/backup");
    // The first entry is stored as DefaultBirthdayRemind, checked below; an entry left alone is
    // written as "0".
    v.remindDays[0] = 7;
    ASSERT_TRUE(v.save(store));
    EXPECT_EQ(s(store.GetOption(QStringLiteral("UseRight"), true)), "True");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("UseSalePassword"), true)), "False");
    EXPECT_TRUE(store.GetOption(QStringLiteral("DefaultSalePassword"), true).isEmpty());
    // GetOption returns empty for a missing key too, so the count is what shows that an empty
    // value was stored.
    EXPECT_EQ(count(QStringLiteral("Relation = 'DefaultSalePassword'")), 1);
    // Saving adds the closing slash: "/srv/studio/backup" becomes "/srv/studio/backup/".
    EXPECT_EQ(s(store.GetOption(QStringLiteral("BackupPath"), true)), "/srv/studio/backup/");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("DefaultBirthdayRemind"), true)), "7");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("DefaultBirthday270Remind"), true)), "0");

    v.UseAutoBackup = false;
    // With automatic backup off the path is not written, so the folder saved before must survive
    // this value.
    v.BackupPath = QStringLiteral("/elsewhere");
    ASSERT_TRUE(v.save(store));
    EXPECT_EQ(s(store.GetOption(QStringLiteral("UseAutoBackup"), true)), "False");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("BackupPath"), true)), "/srv/studio/backup/"); // kept while off
}
