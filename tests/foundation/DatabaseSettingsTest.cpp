// Where the studio lives: [Database] in the settings file, and the connection
// test of the options page against a real server.
#include "foundation/DatabaseSettings.h"
#include "foundation/ServerConnectionCheck.h"
#include "foundation/SettingsFile.h"
#include "foundation/StoredTextCipher.h"
#include "resources/StringTable.h"
#include "support/ServerOrSkip.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;
using Engine = DatabaseSettings::Engine;

namespace {

QString fileText(const QString &path)
{
    // Reads the file as it lies on the disk, past SettingsFile, so the test sees what somebody
    // opening it in an editor would see.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Expected messages are taken from the string table by key, so rewording one there does not break
// the tests; mixing up two reasons does.
QString reason(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }

} // namespace

// The cases write to one and the same file in turn, and the order matters: the last one has an
// empty password, which has to replace what the first one stored.
TEST(DatabaseSettings, WhatIsWrittenIsReadBackAndThePasswordNeverStandsInTheClear)
{
    QTemporaryDir dir;
    const SettingsFile file(dir.filePath(QStringLiteral("Tykeshot.dat")));
    struct Case {
        const char *name;
        Engine engine;
        const char *host;
        int port;
        const char *database;
        const char *user;
        const char *password;
    };
    // The first password mixes Chinese characters with ; = and #, all of which have to come
    // through writing and reading unchanged.
    const Case cases[] = {
        {"server with a password", Engine::Postgres, "192.168.1.20", 5433, "studio", "desk", "前台Zq;=#1"},
        {"server through .pgpass", Engine::Postgres, "db.studio.lan", 5432, "tyke_studio", "frontdesk", ""},
        {"back to the local file", Engine::Sqlite, "127.0.0.1", 5432, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseSettings s;
        s.engine = c.engine;
        s.server.host = QString::fromUtf8(c.host);
        s.server.port = c.port;
        s.server.database = QString::fromUtf8(c.database);
        s.server.user = QString::fromUtf8(c.user);
        s.server.password = QString::fromUtf8(c.password);
        ASSERT_TRUE(s.write(file));
        // Read anew from the file, so each field compared below has really been through it.
        const DatabaseSettings back = DatabaseSettings::read(file);
        EXPECT_EQ(back.engine, c.engine);
        EXPECT_EQ(back.server.host, s.server.host);
        EXPECT_EQ(back.server.port, c.port);
        EXPECT_EQ(back.server.database, s.server.database);
        EXPECT_EQ(back.server.user, s.server.user);
        EXPECT_EQ(back.server.password, s.server.password);
        // Every string contains the empty string, so the checks below would fail for a case
        // without a password.
        if (!s.server.password.isEmpty()) {
            const QString raw = fileText(file.path());
            // Looks for a fragment in plain Latin letters as well as for the whole password, so a
            // form that changed just the Chinese characters would still be caught.
            EXPECT_FALSE(raw.contains(QStringLiteral("Zq"))) << raw.toStdString();
            EXPECT_FALSE(raw.contains(s.server.password)) << raw.toStdString();
        }
    }
    // The last case cleared the password: the one written before must not linger.
    EXPECT_TRUE(file.read(QStringLiteral("Database"), QStringLiteral("Password")).isEmpty());
}

TEST(DatabaseSettings, ThePasswordFollowsTheCipherKeyTheFileNames)
{
    QTemporaryDir dir;
    const SettingsFile file(dir.filePath(QStringLiteral("Tykeshot.dat")));
    // The key has to stand in the file before the settings are written, because write() is given
    // nothing but the file and must find the key there.
    ASSERT_TRUE(file.write(QStringLiteral("Security"), QStringLiteral("CipherKey"), QStringLiteral("another key text")));
    DatabaseSettings s;
    s.engine = Engine::Postgres;
    s.server.database = QStringLiteral("studio");
    s.server.user = QStringLiteral("desk");
    s.server.password = QStringLiteral("s3cret");
    ASSERT_TRUE(s.write(file));
    const QString stored = file.read(QStringLiteral("Database"), QStringLiteral("Password"));
    // The stored text opens with the key named in the file and does not with the default one, so
    // the key was really used and not merely kept. The last line shows that read() picks up the
    // same key.
    EXPECT_EQ(DecipherText(stored, QStringLiteral("another key text")), QStringLiteral("s3cret"));
    EXPECT_NE(DecipherText(stored, kDefaultCipherKeyText), QStringLiteral("s3cret"));
    EXPECT_EQ(DatabaseSettings::read(file).server.password, QStringLiteral("s3cret"));
}

// Untidy entries fall back to something usable, with one exception: an engine name that is not
// known is reported as Unknown. Taking it for Sqlite would quietly open the local file in place of
// the studio that was meant.
TEST(DatabaseSettings, FileTextsAreReadLenientlyButAnUnknownEngineIsNotTheLocalFile)
{
    struct Case {
        const char *engine;
        const char *port;
        const char *password;
        Engine wantEngine;
        int wantPort;
        const char *wantPassword;
    };
    // Spaces and letter case do not matter, and PostgreSQL, postgres and pg all name the same
    // engine. A port of abc, 0 or 70000 gives 5432, as the highest possible port is 65535. A
    // password typed into the file by hand was never enciphered and has to come back as it stands.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Engine::Sqlite, 5432, ""},            // no section at all
        {"SQLite", "5432", "", Engine::Sqlite, 5432, ""},
        {" PostgreSQL ", " 6543 ", "", Engine::Postgres, 6543, ""},
        {"postgres", "abc", "typed by hand", Engine::Postgres, 5432, "typed by hand"},
        {"pg", "70000", "", Engine::Postgres, 5432, ""},
        {"mysql", "0", "", Engine::Unknown, 5432, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine ? c.engine : "(none)");
        // A new directory for each case, so no entry of an earlier one can fill in for a missing
        // one.
        QTemporaryDir dir;
        const SettingsFile file(dir.filePath(QStringLiteral("Tykeshot.dat")));
        // Without an engine the other two texts are null as well and nothing is written, so read()
        // has to manage with defaults alone.
        if (c.engine) {
            ASSERT_TRUE(file.write(QStringLiteral("Database"), QStringLiteral("Engine"), QString::fromUtf8(c.engine)));
            ASSERT_TRUE(file.write(QStringLiteral("Database"), QStringLiteral("Port"), QString::fromUtf8(c.port)));
            ASSERT_TRUE(file.write(QStringLiteral("Database"), QStringLiteral("Password"), QString::fromUtf8(c.password)));
        }
        const DatabaseSettings s = DatabaseSettings::read(file);
        EXPECT_EQ(s.engine, c.wantEngine);
        EXPECT_EQ(s.server.port, c.wantPort);
        EXPECT_EQ(s.server.password, QString::fromUtf8(c.wantPassword));
        // No case writes a host, so this is the default in all of them.
        EXPECT_EQ(s.server.host, QStringLiteral("127.0.0.1"));
    }
}

TEST(DatabaseSettings, LibpqFailuresAreToldInTheDesksWords)
{
    // The names and the port in the expected messages come from these settings, while the wording
    // of the libpq text decides which reason is given.
    PgServer server;
    server.host = QStringLiteral("db.studio.lan");
    server.port = 5433;
    server.database = QStringLiteral("tyke_studio");
    server.user = QStringLiteral("desk");
    struct Case {
        const char *libpq;
        QString want;
    };
    // Several texts share words and must still be kept apart: the pg_hba.conf one names both a
    // user and a database yet is not about either being missing, and "permission denied" names a
    // database that does exist. A text that fits none of the patterns gets the general reason.
    const Case cases[] = {
        {"connection to server at \"127.0.0.1\", port 5433 failed: FATAL:  password authentication failed for user \"desk\"",
         reason("ReasonPassword")},
        {"connection to server at \"10.0.0.2\", port 5433 failed: fe_sendauth: no password supplied", reason("ReasonNoPassword")},
        {"connection to server at \"10.0.0.2\", port 5433 failed: FATAL:  database \"tyke_studio\" does not exist",
         reason("ReasonNoDatabase").arg(QStringLiteral("tyke_studio"))},
        {"connection to server at \"10.0.0.2\", port 5433 failed: FATAL:  role \"desk\" does not exist",
         reason("ReasonNoUser").arg(QStringLiteral("desk"))},
        {"connection to server at \"10.0.0.2\", port 5433 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user "
         "\"desk\", database \"tyke_studio\", no encryption",
         reason("ReasonHba")},
        {"could not translate host name \"db.studio.lan\" to address: Name or service not known",
         reason("ReasonHost").arg(QStringLiteral("db.studio.lan"))},
        {"connection to server at \"10.0.0.2\", port 5433 failed: Connection refused\n\tIs the server running on that host "
         "and accepting TCP/IP connections?",
         reason("ReasonRefused").arg(5433)},
        {"connection to server at \"10.0.0.2\", port 5433 failed: timeout expired", reason("ReasonTimeout").arg(5433)},
        {"connection to server at \"10.0.0.2\", port 5433 failed: FATAL:  permission denied for database \"tyke_studio\"",
         reason("ReasonDenied")},
        {"something nobody expected", reason("ReasonOther")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.libpq);
        EXPECT_EQ(describeServerFailure(QString::fromUtf8(c.libpq), server), c.want);
    }
}

namespace {

class PgServerCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::serverOrSkip(&server);
    }
    test::PgTestServer *server = nullptr;
};

} // namespace

TEST_F(PgServerCheck, TellsAnEmptyDatabaseFromAStudioAndNamesWhatIsWrong)
{
    QString error;
    // The flag decides whether the new database is left empty or holds a studio. An empty name
    // signals failure, with the cause in error.
    const QString empty = server->createDatabase(false, &error);
    ASSERT_FALSE(empty.isEmpty()) << error.toStdString();
    const QString studio = server->createDatabase(true, &error);
    ASSERT_FALSE(studio.isEmpty()) << error.toStdString();

    ServerCheckResult r = checkServerConnection(server->server(empty));
    // An empty database is a good answer too: the server can be reached, and holdsStudio tells
    // that there is nothing in it yet.
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(r.holdsStudio);
    r = checkServerConnection(server->server(studio));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.holdsStudio);

    r = checkServerConnection(server->server(QStringLiteral("no_such_studio")));
    EXPECT_FALSE(r.ok);
    // Looks for the reason within the message, which leaves room for other words around it.
    EXPECT_TRUE(r.message.contains(reason("ReasonNoDatabase").arg(QStringLiteral("no_such_studio")))) << r.message.toStdString();

    // This and the copies below start from settings that were just shown to work and spoil a
    // single field, so the reason given can be laid to that field.
    PgServer wrongUser = server->server(studio);
    wrongUser.user = QStringLiteral("nobody_here");
    r = checkServerConnection(wrongUser);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(reason("ReasonNoUser").arg(QStringLiteral("nobody_here")))) << r.message.toStdString();

    PgServer closed = server->server(studio);
    closed.port = 1;  // nothing listens there
    r = checkServerConnection(closed);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(reason("ReasonRefused").arg(1))) << r.message.toStdString();

    PgServer incomplete = server->server(studio);
    incomplete.user.clear();
    r = checkServerConnection(incomplete);
    EXPECT_FALSE(r.ok);
    // Compared whole, unlike the failures above: a missing user is answered with its own message,
    // not with a reason from the server.
    EXPECT_EQ(r.message, reason("MissingUser"));
}
