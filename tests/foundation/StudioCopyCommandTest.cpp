// tykeshot-copy-to-server, run as a person would run it, against a real server.
#include "engine/Connection.h"
#include "foundation/StudioCopyCommand.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "support/ServerOrSkip.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

QString copyTool()
{
    // The link /proc/self/exe leads to the running test program. Its resolved folder is where the
    // tool is expected, whatever the current directory is.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).dir().filePath(
        QStringLiteral("tykeshot-copy-to-server"));
}

struct ToolRun {
    // Stays -1 when the tool could not be started, ran out of time or crashed, so it never equals
    // a code the tool chose itself.
    int exitCode = -1;
    QString output;
};

ToolRun runTool(const QStringList &args)
{
    QProcess p;
    // Error output is merged into normal output, so the tests can look for a message without
    // knowing which stream carried it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());   // no terminal: never waits for a password
    p.start(copyTool(), args);
    ToolRun r;
    // The limit is two minutes, in milliseconds. A failed start also returns false here, and the
    // output is then empty.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

QString C(const char *key) { return Str(QStringLiteral("CopyTool/") + QLatin1String(key)); }

class PgCopyCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the server check, so a tool that was not built is a failure even where no
        // server is available. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(QFileInfo::exists(copyTool())) << copyTool().toStdString();
        test::serverOrSkip(&server);
    }
    // A studio file with members whose money has four decimals.
    QString studioFile()
    {
        const QString path = dir.filePath(QStringLiteral("Tykeshot.db"));
        QString error;
        auto c = Connection::open(path, mainDatabaseDefinition(), nullptr, &error);
        EXPECT_TRUE(c) << error.toStdString();
        if (!c)
            return path;
        // Every %1 takes the same id, so the second row is 2, 会员2, 2.0001. The three amounts add
        // up to 6.0003, which the copy test expects in the tool's output and on the server.
        for (int id = 1; id <= 3; ++id)
            EXPECT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Account) VALUES (%1, '会员%1', %1.0001)")
                                       .arg(id)))
                << c->lastError().message.toStdString();
        return path;
    }
    // The order is relied on elsewhere: index 3 is the port's value, which one test overwrites.
    QStringList serverArgs(const QString &database) const
    {
        const PgServer s = server->server(database);
        return {QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                QStringLiteral("--database"), database, QStringLiteral("--user"), s.user};
    }
    // Gives -1 when the connection or the query fails or no row comes back. A count cannot be
    // negative, so a missing table (-1) differs from an empty one (0).
    qint64 scalar(const QString &database, const QString &sql)
    {
        auto c = PgConnection::open(server->server(database));
        ResultSet rs;
        if (!c || !c->select(sql, rs) || rs.isEmpty())
            return -1;
        return rs.value(0, 0).toLongLong();
    }
    QTemporaryDir dir;
    test::PgTestServer *server = nullptr;
};

} // namespace

TEST_F(PgCopyCommand, CopiesAStudioFileShowingEachTableAndRefusesASecondCopy)
{
    const QString file = studioFile();
    QString error;
    const QString db = server->createDatabase(false, &error);
    ASSERT_FALSE(db.isEmpty()) << error.toStdString();

    const ToolRun first = runTool(QStringList{file} + serverArgs(db));
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    // Each table on a line of its own with its rows and money totals, then the summary.
    EXPECT_TRUE(first.output.contains(QRegularExpression(QStringLiteral("\\[\\d+/\\d+\\] U_Member +3 行  .*Account 6\\.0003"))))
        << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QRegularExpression(QStringLiteral("\\[\\d+/\\d+\\] S_TableInfo +\\d+ 行"))))
        << first.output.toStdString();
    // The finished line carries values that vary, so only the text before its first placeholder is
    // compared.
    EXPECT_TRUE(first.output.contains(C("Done").section(QLatin1Char('%'), 0, 0))) << first.output.toStdString();
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM U_Member")), 3);
    // Scaling by 10000 turns 6.0003 into the whole number 60003, so a loss in the fourth decimal
    // shows up in an exact comparison.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT CLng(SUM(Account) * 10000) FROM U_Member")), 60003);

    // The same studio again: refused before anything is written, the first copy untouched.
    const ToolRun second = runTool(QStringList{file} + serverArgs(db));
    EXPECT_EQ(second.exitCode, int(StudioCopyCommand::CopyFailed)) << second.output.toStdString();
    // Section 1 is the text between the first and second percent signs and begins with the
    // placeholder's digit. mid(1, 6) skips that digit and takes the next six characters.
    EXPECT_TRUE(second.output.contains(C("TargetNotEmpty").section(QLatin1Char('%'), 1, 1).mid(1, 6)))
        << second.output.toStdString();
    // Still 3: a second copy that appended its rows would give 6.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM U_Member")), 3);
}

TEST_F(PgCopyCommand, WrongInputEndsWithItsOwnCodeAndLeavesTheServerEmpty)
{
    const QString file = studioFile();
    QString error;
    const QString db = server->createDatabase(false, &error);
    ASSERT_FALSE(db.isEmpty()) << error.toStdString();
    const QString notStudio = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(notStudio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just some text that is long enough to look like a header\n");
    }
    QStringList closedPort = serverArgs(db);
    // Index 3 is the value after --port in the list serverArgs builds.
    closedPort[3] = QStringLiteral("1");   // nothing listens on port 1

    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        QString says;
    };
    // Each case pairs an exit code with text that must appear, since several mistakes share one
    // code. Where a message has a placeholder whose value is not checked, section() cuts out the
    // fixed part before or after it.
    const Case cases[] = {
        {"password on the command line", QStringList{file, QStringLiteral("--password"), QStringLiteral("x")} + serverArgs(db),
         StudioCopyCommand::Usage, C("NoPasswordArgument")},
        {"no database named", {file, QStringLiteral("--user"), QStringLiteral("tyke")}, StudioCopyCommand::Usage,
         Str(QStringLiteral("Database/MissingDatabase"))},
        {"unknown option", QStringList{file, QStringLiteral("--hots"), QStringLiteral("x")} + serverArgs(db),
         StudioCopyCommand::Usage, C("UnknownOption").arg(QStringLiteral("--hots"))},
        {"missing file", QStringList{dir.filePath(QStringLiteral("gone.db"))} + serverArgs(db),
         StudioCopyCommand::SourceUnusable, C("NoSuchFile").section(QLatin1Char('%'), 0, 0)},
        {"not a studio", QStringList{notStudio} + serverArgs(db), StudioCopyCommand::SourceUnusable,
         C("NotAStudio").section(QLatin1Char('%'), 1).mid(1)},
        {"server not there", QStringList{file} + closedPort, StudioCopyCommand::NoServer,
         Str(QStringLiteral("Database/ReasonRefused")).arg(1)},
    };
    // All the cases run against the same database, so the single check after the loop covers every
    // one of them. SCOPED_TRACE names the case in a failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runTool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(c.says)) << r.output.toStdString() << "\nwanted: " << c.says.toStdString();
    }
    // The query itself has to fail for this; a table that was created but left empty would give 0.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM U_Member")), -1);   // no table was even made
}
