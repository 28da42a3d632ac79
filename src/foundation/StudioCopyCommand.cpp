/*
 * Copies a studio's database file into a PostgreSQL database that holds no studio rows, and
 * reports progress line by line. Checks run from cheap to costly: arguments, file, file lock,
 * schema version, server connection, then a look for rows in the target. Each failed check prints
 * its reason and returns its own exit code before the copy starts. The copy itself is left to
 * copyStudioToPg, whose callback turns each table's result into a printed line. The terminal
 * password reader at the end has the shape askPassword expects, and its empty answer means giving
 * up.
 */
#include "foundation/StudioCopyCommand.h"

#include "engine/Connection.h"
#include "engine/DatabaseFileLock.h"
#include "engine/Money.h"
#include "engine/StudioCopy.h"
#include "foundation/DatabaseSettings.h"
#include "foundation/ServerConnectionCheck.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace tyke {
namespace {
QString C(const char *key) { return Str(QStringLiteral("CopyTool/") + QLatin1String(key)); }

// "Balance=12345600" (ten-thousandths) as "Balance 1234.5600".
QString moneyTotalText(const QString &entry)
{
    // An entry without "=" is passed through unchanged, so it is still printed.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        return entry;
    return entry.left(eq) + QLatin1Char(' ') + Money::fromUnits(entry.mid(eq + 1).toLongLong()).toText(4);
}
} // namespace

QString StudioCopyCommand::usage() { return C("Usage"); }

bool StudioCopyCommand::parse(const QStringList &args, Arguments *out, QString *why)
{
    // Options collect in a local copy and reach *out only on success, so a failed parse leaves the
    // caller's Arguments untouched.
    Arguments a;
    a.server.host = QStringLiteral("127.0.0.1");
    a.server.port = 5432;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Help does not end the loop: "--help --port=x" still fails on the port.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            a.help = true;
            continue;
        }
        // Tested before the general options and by prefix, so "--password=abc" and "--password
        // abc" both stop here, and the message does not repeat what was typed.
        if (arg.startsWith(QLatin1String("--password"))) {
            *why = C("NoPasswordArgument");
            return false;
        }
        if (arg.startsWith(QLatin1String("--"))) {
            QString name = arg.mid(2), value;
            // Both spellings work: "--port=5433" splits at the first "=", and "--port 5433" takes
            // the next argument. With "--database=a=b" the value is "a=b".
            if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            } else if (i + 1 < args.size()) {
                // Advancing i consumes the value, so the loop does not read it again as the file
                // name.
                value = args[++i];
            } else {
                *why = C("MissingValue").arg(arg);
                return false;
            }
            if (name == QLatin1String("host"))
                a.server.host = value.trimmed();
            else if (name == QLatin1String("database"))
                a.server.database = value.trimmed();
            else if (name == QLatin1String("user"))
                a.server.user = value.trimmed();
            else if (name == QLatin1String("port")) {
                bool ok = false;
                a.server.port = value.trimmed().toInt(&ok);
                // toInt clears ok for text such as "54x", and the range test keeps the port within
                // 1 to 65535.
                if (!ok || a.server.port <= 0 || a.server.port > 65535) {
                    *why = C("BadPort").arg(value);
                    return false;
                }
            } else {
                *why = C("UnknownOption").arg(arg);
                return false;
            }
            continue;
        }
        if (!a.file.isEmpty()) {
            *why = C("OneFile");
            return false;
        }
        a.file = arg;
    }
    // Answered before the file and server checks, so help needs no other argument.
    if (a.help) {
        *out = a;
        return true;
    }
    if (a.file.isEmpty()) {
        *why = C("NoFile");
        return false;
    }
    // The settings' own completeness test is borrowed here, so the command line and the settings
    // file are held to the same rule.
    DatabaseSettings s;
    s.engine = DatabaseSettings::Engine::Postgres;
    s.server = a.server;
    if (const QString missing = s.incompleteServer(); !missing.isEmpty()) {
        *why = missing;
        return false;
    }
    *out = a;
    return true;
}

int StudioCopyCommand::run(const QStringList &args)
{
    // With no print callback set, lines are dropped and only the exit code tells the outcome.
    auto say = [this](const QString &line) {
        if (print)
            print(line);
    };
    Arguments a;
    QString why;
    if (!parse(args, &a, &why)) {
        say(why);
        say(usage());
        return Usage;
    }
    if (a.help) {
        say(usage());
        return Copied;
    }

    const QString file = QFileInfo(a.file).absoluteFilePath();
    if (!QFileInfo(file).isFile()) {
        say(C("NoSuchFile").arg(QDir::toNativeSeparators(file)));
        return SourceUnusable;
    }
    // No restore, compaction or import may change the file while it is read.
    DatabaseFileLock lock(file);
    // The lock object is local to run, so it stays in scope through the whole copy.
    if (!lock.tryLock()) {
        say(C("FileLocked").arg(QDir::toNativeSeparators(file), lock.holder()));
        return SourceUnusable;
    }
    QString error;
    auto source = Connection::openExisting(file, &error);
    // A file that cannot be opened counts as version 0, so it shares the message of a file without
    // a studio schema.
    const int version = source ? source->schemaVersion() : 0;
    const int wanted = mainDatabaseDefinition().version();
    if (!source || version <= 0) {
        say(C("NotAStudio").arg(QDir::toNativeSeparators(file)));
        return SourceUnusable;
    }
    // Versions must match exactly, because the copy below is driven by the current table
    // definitions. Nothing is upgraded here.
    if (version != wanted) {
        say((version < wanted ? C("OlderFile") : C("NewerFile")).arg(QDir::toNativeSeparators(file)));
        return SourceUnusable;
    }

    // Only used to name the server in messages. It takes its copy of the server before a password
    // is typed.
    DatabaseSettings label;
    label.engine = DatabaseSettings::Engine::Postgres;
    label.server = a.server;
    std::unique_ptr<PgConnection> target = PgConnection::open(a.server, &error);
    // Asks only when the client library reports that it had no password to send; other failures,
    // such as an unreachable host, go straight to the message below. An empty answer keeps the
    // first error for that message.
    if (!target && error.contains(QLatin1String("no password supplied")) && askPassword) {
        a.server.password = askPassword(C("PasswordPrompt").arg(label.serverLabel()));
        if (!a.server.password.isEmpty())
            target = PgConnection::open(a.server, &error);
    }
    if (!target) {
        say(C("NoServer").arg(label.serverLabel(), describeServerFailure(error, a.server)));
        say(C("ServerSaid").arg(error));
        return NoServer;
    }

    // Refused before anything is written: a studio already there is never mixed with another.
    for (const QString &table : target->tables()) {
        if (table.compare(QLatin1String("tyke_schema"), Qt::CaseInsensitive) == 0)
            continue;   // the schema's own bookkeeping, not studio data
        ResultSet rs;
        // A quoted SQL identifier keeps its case, and a quote inside it is doubled: a"b becomes
        // "a""b".
        const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        // EXISTS can stop at the first row, so a large table need not be counted.
        if (!target->selectNative(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(quoted), rs)) {
            say(C("Failed").arg(target->lastError().message));
            return CopyFailed;
        }
        if (rs.value(0, 0).toLongLong() != 0) {
            say(C("TargetNotEmpty").arg(label.serverLabel(), table));
            return CopyFailed;
        }
    }
    say(C("Start").arg(QDir::toNativeSeparators(file), label.serverLabel()));
    // One snapshot of the file: every table is read as it stood at this moment.
    if (!source->begin()) {
        say(C("Failed").arg(source->lastError().message));
        return CopyFailed;
    }
    std::vector<CopiedTable> report;
    const bool ok = copyStudioToPg(*source, mainDatabaseDefinition(), *target, &report, &error,
                                   [&](int index, int count, const CopiedTable &t) {
                                       QStringList money;
                                       for (const QString &m : t.moneyTotals)
                                           money << moneyTotalText(m);
                                       // The index is padded to the width of the count, so with 42
                                       // tables the seventh prints as " 7". The negative width
                                       // left-aligns the table name in 24 columns, and row counts
                                       // are right-aligned in 9.
                                       say(C("Table")
                                               .arg(index, QString::number(count).size())
                                               .arg(count)
                                               .arg(t.table, -24)
                                               .arg(t.rows, 9)
                                               .arg(money.join(QStringLiteral("  "))));
                                   });
    // Ends the reading transaction on success and failure alike; rolling back leaves nothing of it
    // in the source file.
    source->rollback();
    if (!ok) {
        say(C("Failed").arg(error));
        return CopyFailed;
    }
    qint64 rows = 0;
    for (const CopiedTable &t : report)
        rows += t.rows;
    say(C("Done").arg(report.size()).arg(rows));
    return Copied;
}

QString readPasswordFromTerminal(const QString &prompt)
{
    if (!::isatty(STDIN_FILENO))
        return {};
    // The prompt goes to stderr, so redirected standard output holds only the report.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios old{};
    ::tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Only echo is turned off. Line editing stays as it was, so the old settings must be put back
    // before any return.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    char buf[512];
    const bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed, so the cursor is moved to a new line here.
    std::fputs("\n", stderr);
    if (!got)
        return {};
    QString line = QString::fromLocal8Bit(buf);
    // Strips only line ends, since spaces may belong to the password.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    std::fill(std::begin(buf), std::end(buf), '\0');
    return line;
}

} // namespace tyke
