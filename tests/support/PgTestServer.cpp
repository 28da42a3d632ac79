#include "support/PgTestServer.h"

#include "engine/Connection.h"
#include "engine/StudioCopy.h"
#include "resources/StartingContent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tyke::test {

namespace {

QString binDir()
{
    // Debian keeps the server programs per major version.
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = base.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return QString();
}

int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// The server refuses to run as root: run its programs as an unprivileged user then.
QStringList asServerUser(const QString &program, const QStringList &args, QString *exe)
{
    if (::geteuid() != 0) {
        *exe = program;
        return args;
    }
    *exe = QStringLiteral("runuser");
    const char *user = ::getpwnam("postgres") ? "postgres" : "nobody";
    return QStringList{QStringLiteral("-u"), QString::fromLatin1(user), QStringLiteral("--"), program} + args;
}

bool runTool(const QString &program, const QStringList &args, QString *why)
{
    QString exe;
    const QStringList a = asServerUser(program, args, &exe);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, a);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

} // namespace

PgTestServer *PgTestServer::instance(QString *why)
{
    static QString reason;
    static std::unique_ptr<PgTestServer> server = [] {
        std::unique_ptr<PgTestServer> s(new PgTestServer);
        if (!s->start(&reason))
            s.reset();
        return s;
    }();
    if (!server && why)
        *why = reason;
    return server.get();
}

bool PgTestServer::start(QString *why)
{
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *why = QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql");
        return false;
    }
    const QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/tyke-pg-XXXXXX";
    QByteArray buf = pattern;
    if (!::mkdtemp(buf.data())) {
        *why = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    m_dir = QString::fromLocal8Bit(buf);
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        if (!pw)
            pw = ::getpwnam("nobody");
        if (!pw || ::chown(buf.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *why = QStringLiteral("cannot hand the temporary folder to an unprivileged user");
            return false;
        }
    }
    const QString data = m_dir + QStringLiteral("/data");
    if (!runTool(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tyke"), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
                 why))
        return false;
    for (int attempt = 0; attempt < 3 && !m_pid; ++attempt) {
        m_port = freePort();
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(m_port)
                                    .arg(m_dir);
        QString err;
        if (!runTool(bin + QStringLiteral("/pg_ctl"),
                     {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                      m_dir + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                      QStringLiteral("start")},
                     &err)) {
            *why = err;
            continue;
        }
        QFile pidFile(data + QStringLiteral("/postmaster.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pidFile.readLine().trimmed().toLongLong();
    }
    if (!m_pid) {
        if (why->isEmpty())
            *why = QStringLiteral("the server did not start");
        return false;
    }
    return true;
}

PgTestServer::~PgTestServer()
{
    if (m_pid > 0) {
        // Fast shutdown; wait for the postmaster to be gone before removing its files.
        ::kill(pid_t(m_pid), SIGINT);
        for (int i = 0; i < 300 && ::kill(pid_t(m_pid), 0) == 0; ++i)
            QThread::msleep(20);
    }
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

PgServer PgTestServer::server(const QString &database) const
{
    PgServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.database = database;
    s.user = QStringLiteral("tyke");
    return s;
}

std::unique_ptr<PgConnection> PgTestServer::freshDatabase(QString *error)
{
    auto admin = PgConnection::open(server(QStringLiteral("postgres")), error);
    if (!admin)
        return nullptr;
    const QString name = QStringLiteral("studio_%1").arg(++m_databases);
    if (!admin->executeNative(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name))) {
        if (error)
            *error = admin->lastError().message;
        return nullptr;
    }
    return PgConnection::open(server(name), error);
}

std::unique_ptr<PgConnection> PgTestServer::freshStudio(QString *error)
{
    auto admin = PgConnection::open(server(QStringLiteral("postgres")), error);
    if (!admin)
        return nullptr;
    if (!m_studioTemplate) {
        if (!admin->executeNative(QStringLiteral("CREATE DATABASE studio_template TEMPLATE template0 ENCODING 'UTF8'"))) {
            if (error)
                *error = admin->lastError().message;
            return nullptr;
        }
        {
            auto target = PgConnection::open(server(QStringLiteral("studio_template")), error);
            auto source = Connection::openInMemory(mainDatabaseDefinition(), error);
            if (!target || !source || !copyStudioToPg(*source, mainDatabaseDefinition(), *target, nullptr, error))
                return nullptr;
        }
        m_studioTemplate = true;
    }
    const QString name = QStringLiteral("studio_%1").arg(++m_databases);
    if (!admin->executeNative(QStringLiteral("CREATE DATABASE %1 TEMPLATE studio_template").arg(name))) {
        if (error)
            *error = admin->lastError().message;
        return nullptr;
    }
    return PgConnection::open(server(name), error);
}

} // namespace tyke::test
