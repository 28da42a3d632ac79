// The SMS database on a PostgreSQL server: its tables share the studio's database
// in a schema of their own, and the statements the SMS module runs find them there.
#include "engine/Connection.h"
#include "engine/PgSchema.h"
#include "engine/StudioCopy.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "sms/TdmSMS.h"
#include "support/ServerOrSkip.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Looks a statement up in the string table under the SmsSql/ prefix, so q("Claim") reads
// SmsSql/Claim. The text may still hold numbered placeholders; callers fill them with arg() in the
// order the statement expects.
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }
// Makes an SQL text literal: inner single quotes are doubled, then the whole is wrapped in quotes,
// so 'ok' inside a message goes out as ''ok''. The replacement works on a copy because
// QString::replace changes the string it is called on. Placeholders that get a bare number or NULL
// must not go through here.
QString quoted(const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

// Gives each test two connections into one PostgreSQL database: studio on the main tables and sms
// on the SMS schema, the latter filled from an in-memory SQLite file. SetUp has to go in this
// order, since the database name comes from the studio connection and the copy needs the SMS
// tables to exist.
class SmsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion inside a helper returns from the helper alone, so the
        // pointer is tested here as well before anything uses it.
        test::serverOrSkip(&server);
        if (!server)
            return;
        QString why;
        studio = server->freshStudio(&why);
        ASSERT_TRUE(studio) << why.toStdString();
        ResultSet rs;
        // The server is asked for the name of the fresh studio's database, and the SMS connection
        // is then opened on that same name. With another database the two schemas would never
        // meet, and the tests would prove nothing about keeping them apart.
        ASSERT_TRUE(studio->selectNative(QStringLiteral("SELECT current_database()"), rs));
        where = server->server(rs.value(0, 0).toString());
        // A new server gets the SMS database's starting rows as a studio gets its
        // own: copied from a fresh file.
        source = Connection::openInMemory(smsDatabaseDefinition(), &why);
        ASSERT_TRUE(source) << why.toStdString();
        // This must come before the copy: openSms puts the SMS tables in place, and the copy then
        // fills them.
        sms = openSms(&why);
        ASSERT_TRUE(sms) << why.toStdString();
        ASSERT_TRUE(copyStudioToPg(*source, smsDatabaseDefinition(), *sms, nullptr, &why)) << why.toStdString();
    }
    // Opens a connection on the shared database and brings the SMS schema up on it. Null means
    // that opening or applying the schema failed, so callers assert on the pointer and print why.
    // It may run more than once on the same database, as the second desk below does.
    std::unique_ptr<PgConnection> openSms(QString *why)
    {
        auto c = PgConnection::open(where, why);
        // The test of c comes first so that a failed open is not dereferenced; it falls through
        // and the null pointer is returned.
        if (c && !applyPgSchemaIn(*c, pgSmsSchema(), smsDatabaseDefinition(), why))
            return nullptr;
        if (c)
            c->clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        return c;
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one. After a failure the test goes on with whatever rs holds, and the
    // message carries the statement and the server's error.
    static ResultSet rows(PgConnection &c, const QString &jet)
    {
        ResultSet rs;
        EXPECT_TRUE(c.select(jet, rs)) << jet.toStdString() << ": " << c.lastError().message.toStdString();
        return rs;
    }
    // Returns the number of rows the statement changed, which is how the tests see whether a
    // guarded update took hold. The start value of -1 matches no count a test expects, so an unset
    // count cannot pass for "0 rows".
    static int changed(PgConnection &c, const QString &jet)
    {
        int n = -1;
        EXPECT_TRUE(c.execute(jet, &n)) << jet.toStdString() << ": " << c.lastError().message.toStdString();
        return n;
    }
    // Not owned by the fixture; it stays null when there is no server to test against.
    test::PgTestServer *server = nullptr;
    PgServer where;
    std::unique_ptr<Connection> source;
    // Members are destroyed in reverse order of declaration, so sms closes before studio.
    std::unique_ptr<PgConnection> studio, sms;
};

} // namespace

TEST_F(SmsServer, EachDatabaseKeepsItsOwnOptionsInOneServerDatabase)
{
    // The two S_OptionInfo tables are different tables of one database.
    ResultSet rs;
    ASSERT_TRUE(studio->selectNative(QStringLiteral("SELECT table_schema FROM information_schema.tables WHERE table_name = 'S_OptionInfo' "
                                                    "ORDER BY table_schema"),
                                     rs));
    // Two rows mean two tables of the same name. The checks by position rest on ORDER BY and on
    // the SMS schema's name sorting after "public".
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("public"));
    EXPECT_EQ(rs.value(1, 0).toString(), pgSmsSchema());

    // The SMS file's starting options arrived in the SMS schema, and only there.
    ResultSet fileOptions;
    ASSERT_TRUE(source->select(QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo"), fileOptions));
    // The counts before the inserts serve as baselines, so the test does not depend on how many
    // starting options the definitions ship.
    const qint64 smsOptions = fileOptions.value(0, 0).toLongLong();
    EXPECT_EQ(rows(*sms, QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo")).value(0, 0).toLongLong(), smsOptions);
    const qint64 studioOptions = rows(*studio, QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo")).value(0, 0).toLongLong();
    // Both inserts use ID 900001 but differ in Relation. If the two connections reached one table,
    // a count would rise by 2 instead of 1, or the 'SmsGateway' row would turn up on the studio's
    // side.
    ASSERT_EQ(changed(*sms, QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (900001, 0, 'SmsGateway', "
                                           "'http://127.0.0.1:1/')")),
              1);
    ASSERT_EQ(changed(*studio, QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (900001, 7, 'Grid', 'wide')")), 1);
    EXPECT_EQ(rows(*sms, QStringLiteral("SELECT Relation FROM S_OptionInfo WHERE ID = 900001")).value(0, 0).toString(), QStringLiteral("SmsGateway"));
    EXPECT_EQ(rows(*sms, QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo")).value(0, 0).toLongLong(), smsOptions + 1);
    EXPECT_EQ(rows(*studio, QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo WHERE Relation = 'SmsGateway'")).value(0, 0).toLongLong(), 0);
    EXPECT_EQ(rows(*studio, QStringLiteral("SELECT COUNT(*) FROM S_OptionInfo")).value(0, 0).toLongLong(), studioOptions + 1);
    // Each side knows only its own tables.
    EXPECT_FALSE(sms->hasTable(QStringLiteral("U_Member")));
    EXPECT_FALSE(studio->hasTable(QStringLiteral("U_SMS")));

    // A second desk opening the SMS database finds it in place, rows and all; the
    // studio's connection is not moved off its own tables.
    QString why;
    auto again = openSms(&why);
    ASSERT_TRUE(again) << why.toStdString();
    // Applying the schema a second time must leave the version current and the row inserted above
    // untouched.
    EXPECT_EQ(pgSchemaVersion(*again, smsDatabaseDefinition().name), smsDatabaseDefinition().version());
    EXPECT_EQ(rows(*again, QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE ID = 900001")).value(0, 0).toString(),
              QStringLiteral("http://127.0.0.1:1/"));
    EXPECT_EQ(pgSchemaVersion(*studio, mainDatabaseDefinition().name), mainDatabaseDefinition().version());

    // Only a plain schema name of its own is taken.
    auto c = PgConnection::open(where, &why);
    ASSERT_TRUE(c) << why.toStdString();
    // The refused names are the studio's own schema, a name holding a quote, the empty name and
    // one with a capital letter.
    for (const char *bad : {"public", "sms\"; DROP SCHEMA public; --", "", "Sms"})
        EXPECT_FALSE(applyPgSchemaIn(*c, QString::fromLatin1(bad), smsDatabaseDefinition(), &why)) << bad;
    // This connection was opened without the SMS schema, so it still has to see the studio's
    // U_Member after four refusals: they neither moved it to another schema nor removed a table.
    EXPECT_TRUE(c->hasTable(QStringLiteral("U_Member")));
}

TEST_F(SmsServer, TheModulesStatementsRunOnTheServer)
{
    const QString sending = quoted(Str(QStringLiteral("Sms/Sending")));
    // An account and two queued messages, numbered inside their save.
    ASSERT_TRUE(sms->begin());
    // The number is drawn inside the transaction that also inserts the row, so numbering and
    // saving are committed together.
    const qint64 account = sms->nextId(QStringLiteral("U_Account"));
    ASSERT_GT(account, 0);
    ASSERT_EQ(changed(*sms, q("AccountInsert").arg(QStringLiteral("1"), quoted(QStringLiteral("{a}")), QString::number(account),
                                                   quoted(QStringLiteral("ent")), quoted(QStringLiteral("user")), quoted(QStringLiteral("secret")))),
              1);
    // Drawn once for both messages; the loop numbers them first and first + 1.
    const qint64 first = sms->nextId(QStringLiteral("U_SMS"));
    // Message 0 has a NULL timing and message 1 is timed for 09:00 the next day, which gives the
    // due query one row to take and one to leave. The text holds single quotes to put quoted() to
    // the test.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(changed(*sms, q("Insert").arg(QString::number(account), QString::number(smsfolder::Outbox), quoted(QStringLiteral("{m%1}").arg(i)),
                                                QString::number(first + i), quoted(QStringLiteral("1381234567%1").arg(i)),
                                                quoted(QStringLiteral("周六拍摄提醒 'ok'")), quoted(QStringLiteral("2026-06-15 10:30:00")),
                                                i == 0 ? QStringLiteral("NULL") : quoted(QStringLiteral("2026-06-16 09:00:00")))),
                  1);
    ASSERT_TRUE(sms->commit());

    const ResultSet accounts = rows(*sms, q("Accounts"));
    ASSERT_EQ(accounts.rowCount(), 1);
    EXPECT_EQ(accounts.text(0, QStringLiteral("UserName")), QStringLiteral("user"));
    EXPECT_EQ(rows(*sms, q("AccountRow").arg(account)).text(0, QStringLiteral("Password")), QStringLiteral("secret"));

    // Due now: only the message without a later timing.
    const ResultSet due = rows(*sms, q("Due").arg(sending, QString(), QStringLiteral("2026-06-15 10:30:00"), q("DueAccount").arg(account)));
    ASSERT_EQ(due.rowCount(), 1);
    EXPECT_EQ(due.integer(0, QStringLiteral("ID")), first);
    // The quotes come back single: doubling them was a matter of the literal and is not stored.
    EXPECT_EQ(due.text(0, QStringLiteral("Message")), QStringLiteral("周六拍摄提醒 'ok'"));

    // The claim holds once; settling needs the claim.
    const QString id = QString::number(first);
    EXPECT_EQ(changed(*sms, q("Claim").arg(sending, id, QString::number(smsfolder::Outbox))), 1);
    EXPECT_EQ(changed(*sms, q("Claim").arg(sending, id, QString::number(smsfolder::Outbox))), 0);
    // A claimed message cannot be deleted for an edit, even though it is still in the outbox.
    EXPECT_EQ(changed(*sms, q("EditDelete").arg(id, QString::number(smsfolder::Outbox), sending)), 0);
    // Settling files the claimed row under its result folder and ends the claim, so the same
    // statement finds nothing the second time.
    EXPECT_EQ(changed(*sms, q("Settle").arg(QString::number(smsfolder::Sent), quoted(QStringLiteral("0")), id, sending)), 1);
    EXPECT_EQ(changed(*sms, q("Settle").arg(QString::number(smsfolder::Sent), quoted(QStringLiteral("0")), id, sending)), 0);
    const ResultSet sent = rows(*sms, q("MessageRow").arg(id));
    EXPECT_EQ(sent.integer(0, QStringLiteral("TypeID")), smsfolder::Sent);

    // To the deleted folder, back, and away for good.
    const QString both = id + QStringLiteral(", ") + QString::number(first + 1);
    // The list names one sent message and one still in the outbox, and both are moved. Each of the
    // three statements must report 2, since a lower count would mean a row was passed over.
    EXPECT_EQ(changed(*sms, q("MoveToDeleted").arg(both, sending)), 2);
    EXPECT_EQ(changed(*sms, q("Resend").arg(both, sending)), 2);
    EXPECT_EQ(changed(*sms, q("DeleteForGood").arg(both, sending)), 2);
    EXPECT_EQ(rows(*sms, QStringLiteral("SELECT COUNT(*) FROM U_SMS")).value(0, 0).toLongLong(), 0);
    EXPECT_EQ(changed(*sms, q("AccountDelete").arg(account)), 1);
}
