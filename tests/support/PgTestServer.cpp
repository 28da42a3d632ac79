#include "support/PgTestServer.h"

#include "engine/Connection.h"
#include "engine/StudioCopy.h"
#include "resources/StartingContent.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tyke::test {

namespace {

QString binDir()
{
    // Debian keeps the server programs per major version.
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: 16 comes before 9, which a text sort would reverse. A
    // name that is not a number counts as 0 and comes last.
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = base.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return QString();
}

// Binding to port 0 makes the kernel pick a free port. The socket is closed again before the
// server starts, so another process may take the port in between; startCluster therefore tries
// again with a new one. Returns 0 on failure.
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
    // The two dashes keep runuser from reading the program's options as its own: initdb -D x
    // becomes runuser -u postgres -- initdb -D x.
    return QStringList{QStringLiteral("-u"), QString::fromLatin1(user), QStringLiteral("--"), program} + args;
}

bool runTool(const QString &program, const QStringList &args, QString *why)
{
    QString exe;
    const QStringList a = asServerUser(program, args, &exe);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, a);
    // waitForFinished is also false when the program could not be started at all. The two minutes
    // are longer than the 60 seconds given to pg_ctl, so pg_ctl gets to report its own timeout
    // first.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

// Used for creating folders, for finding abandoned ones and for checking a folder name before
// stopShared deletes it, so the three must agree.
const char kClusterPrefix[] = "tyke-pg-";

// Signal 0 only asks whether the process exists. EPERM means it does but belongs to another user.
// Zero and negative values are ruled out first, because kill takes them as process groups.
bool alive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Whether pid is the postmaster of the cluster in dir (a pid may have been reused).
bool isPostmasterOf(qint64 pid, const QString &dir)
{
    // pg_ctl starts the server with its data folder as an argument, so the path shows up in the
    // command line.
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return pid > 0 && f.open(QIODevice::ReadOnly) && f.readAll().contains(QFile::encodeName(dir + QStringLiteral("/data")));
}

qint64 postmasterPid(const QString &dir)
{
    // The first line of this file is the server's pid. A missing file or an unreadable number
    // gives 0, which callers take as no server.
    QFile pidFile(dir + QStringLiteral("/data/postmaster.pid"));
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong() : 0;
}

void stopPostmaster(qint64 pid, const QString &dir)
{
    if (!isPostmasterOf(pid, dir))
        return;
    // Fast shutdown; wait for the postmaster to be gone before its files go.
    ::kill(pid_t(pid), SIGINT);
    // At most 300 times 20 ms, which is 6 seconds. The server was started by pg_ctl and is not our
    // child, so polling takes the place of waitpid.
    for (int i = 0; i < 300 && alive(pid); ++i)
        QThread::msleep(20);
}

// A detached shell that stops the cluster once its owner is gone, however it
// ended (a killed test run cannot run its own cleanup).
void watchOwner(qint64 owner, qint64 postmaster, const QString &dir)
{
    // The script is put together before the fork, so the child processes have only system calls
    // left to make.
    const QByteArray d = QFile::encodeName(dir);
    // The first loop ends when either the owner or the server is gone. If the folder is gone as
    // well, normal cleanup has been done and nothing happens. Otherwise the pid is checked against
    // the folder before the signal, and the files are removed only after the server has ended.
    const QByteArray script = "while kill -0 " + QByteArray::number(owner) + " 2>/dev/null && kill -0 "
                              + QByteArray::number(postmaster) + " 2>/dev/null; do sleep 1; done; "
                              "if [ -d '" + d + "' ]; then "
                              "grep -qaF '" + d + "/data' /proc/" + QByteArray::number(postmaster) + "/cmdline 2>/dev/null && kill -INT "
                              + QByteArray::number(postmaster) + "; "
                              "while kill -0 " + QByteArray::number(postmaster) + " 2>/dev/null; do sleep 0.2; done; "
                              "rm -rf '" + d + "'; fi";
    const pid_t child = ::fork();
    if (child != 0) {
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);   // the middle process ends at once
        }
        return;
    }
    // Middle process: start the watcher in a session of its own and leave, so it
    // is nobody's child and holds none of the test's pipes (ctest waits on them).
    if (::fork() != 0)
        ::_exit(0);
    ::setsid();
    // The three standard streams go to /dev/null and the other inherited descriptors up to 1023
    // are closed.
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(null, fd);
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
    ::execl("/bin/sh", "sh", "-c", script.constData(), static_cast<char *>(nullptr));
    ::_exit(127);
}

} // namespace

PgTestServer *PgTestServer::instance(QString *why)
{
    // Declared before server because the initialiser below writes to it. That initialiser runs
    // once per program, so a failed start is not repeated: later calls get null and the same
    // reason at once.
    static QString reason;
    static std::unique_ptr<PgTestServer> server = [] {
        std::unique_ptr<PgTestServer> s(new PgTestServer);
        if (s->joinShared())
            return s;
        if (!startCluster(&s->m_cluster, qint64(::getpid()), &reason))
            s.reset();
        return s;
    }();
    if (!server && why)
        *why = reason;
    return server.get();
}

QString PgTestServer::sharedClusterFile()
{
    // The environment variable takes precedence over the path derived from the program's own
    // location.
    const QByteArray env = qgetenv("TYKE_PG_CLUSTER_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Test programs live in <build>/bin; the fixture writes <build>/test-pg-cluster.ini.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.canonicalFilePath()).dir().absoluteFilePath(QStringLiteral("../test-pg-cluster.ini"));
}

bool PgTestServer::joinShared()
{
    const QString file = sharedClusterFile();
    if (!QFile::exists(file))
        return false;
    QSettings ini(file, QSettings::IniFormat);
    Cluster c;
    c.dir = ini.value(QStringLiteral("dir")).toString();
    c.port = ini.value(QStringLiteral("port")).toInt();
    c.pid = ini.value(QStringLiteral("pid")).toLongLong();
    if (c.port <= 0 || !isPostmasterOf(c.pid, c.dir))
        return false;   // left from a run that is gone: start our own
    m_cluster = c;
    QString error;
    // A running process does not prove that the server answers, so a connection is tried. server()
    // takes the port from m_cluster, which is why that is set first.
    if (!PgConnection::open(server(QStringLiteral("postgres")), &error)) {
        // Must be cleared: startCluster starts a server only while the pid is 0, and the
        // destructor would otherwise stop a cluster that belongs to the whole run.
        m_cluster = Cluster();
        return false;
    }
    // From here on the destructor drops only the databases created by this program and leaves the
    // server running.
    m_shared = true;
    m_studioTemplate = true;   // the fixture made it before it wrote the file
    return true;
}

bool PgTestServer::startShared(const QString &file, qint64 ownerPid, QString *why)
{
    stopShared(file);   // a run that was killed may have left one
    PgTestServer s;
    // After a failure s already knows the folder, so its destructor removes whatever was set up.
    if (!startCluster(&s.m_cluster, ownerPid, why))
        return false;
    if (!s.ensureTemplate(why)) {
        stopCluster(s.m_cluster);
        s.m_cluster = Cluster();
        return false;
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(QStringLiteral("dir"), s.m_cluster.dir);
    ini.setValue(QStringLiteral("port"), s.m_cluster.port);
    ini.setValue(QStringLiteral("pid"), s.m_cluster.pid);
    // Writes the file now, so that status() can report a failure while the cluster can still be
    // stopped.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        *why = QStringLiteral("cannot write ") + file;
        stopCluster(s.m_cluster);
        s.m_cluster = Cluster();
        return false;
    }
    s.m_cluster = Cluster();   // it outlives this process
    return true;
}

void PgTestServer::stopShared(const QString &file)
{
    if (!QFile::exists(file))
        return;
    Cluster c;
    {
        QSettings ini(file, QSettings::IniFormat);
        c.dir = ini.value(QStringLiteral("dir")).toString();
        c.port = ini.value(QStringLiteral("port")).toInt();
        c.pid = ini.value(QStringLiteral("pid")).toLongLong();
    }
    // The file goes first, so that no other program joins a cluster that is being stopped.
    QFile::remove(file);
    // The folder is deleted with everything in it, so a name without our prefix, as from a damaged
    // file, is left alone.
    if (!c.dir.isEmpty() && QFileInfo(c.dir).fileName().startsWith(QLatin1String(kClusterPrefix)))
        stopCluster(c);
}

void PgTestServer::clearAbandoned()
{
    QDir tmp(QDir::tempPath());
    const QStringList dirs = tmp.entryList({QLatin1String(kClusterPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : dirs) {
        const QString dir = tmp.absoluteFilePath(name);
        QFile ownerFile(dir + QStringLiteral("/owner"));
        // Only folders that say who owns them are known to be ours.
        if (!ownerFile.open(QIODevice::ReadOnly))
            continue;
        const qint64 owner = ownerFile.readAll().trimmed().toLongLong();
        ownerFile.close();
        // A live owner means another run is still using the cluster. An unreadable owner gives 0,
        // and that folder is left alone too.
        if (owner <= 0 || alive(owner))
            continue;
        Cluster c;
        c.dir = dir;
        // Is 0 when the server never got going; then only the folder is removed.
        c.pid = postmasterPid(dir);
        stopCluster(c);
    }
}

bool PgTestServer::startCluster(Cluster *c, qint64 ownerPid, QString *why)
{
    clearAbandoned();
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *why = QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql");
        return false;
    }
    const QByteArray pattern = QDir::tempPath().toLocal8Bit() + '/' + kClusterPrefix + "XXXXXX";
    // mkdtemp writes the final name over the six X characters, so it needs a buffer it may change.
    QByteArray buf = pattern;
    if (!::mkdtemp(buf.data())) {
        *why = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    // Stored at once so that the caller can clean up after a failure in one of the later steps.
    c->dir = QString::fromLocal8Bit(buf);
    {
        // Written before initdb, so that a folder left by a run killed halfway can still be
        // recognised by clearAbandoned.
        QFile owner(c->dir + QStringLiteral("/owner"));
        if (!owner.open(QIODevice::WriteOnly) || owner.write(QByteArray::number(ownerPid)) <= 0) {
            *why = QStringLiteral("cannot write the owner of the cluster");
            return false;
        }
    }
    // Picks the same user as asServerUser, postgres before nobody, because initdb has to create
    // the data folder in here under that user.
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("postgres");
        if (!pw)
            pw = ::getpwnam("nobody");
        if (!pw || ::chown(buf.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *why = QStringLiteral("cannot hand the temporary folder to an unprivileged user");
            return false;
        }
    }
    const QString data = c->dir + QStringLiteral("/data");
    // With trust authentication the user tyke needs no password, which is why server() sets none.
    // The last option skips flushing the new files to disk.
    if (!runTool(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tyke"), QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-N")},
                 why))
        return false;
    for (int attempt = 0; attempt < 3 && !c->pid; ++attempt) {
        c->port = freePort();
        // The socket is placed in the cluster's own folder, which the server's user can write to.
        // Durability is switched off for speed, as the data is thrown away anyway.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(c->port)
                                    .arg(c->dir);
        QString err;
        if (!runTool(bin + QStringLiteral("/pg_ctl"),
                     {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                      c->dir + QStringLiteral("/log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                      QStringLiteral("start")},
                     &err)) {
            *why = err;
            continue;
        }
        // The -w option has made pg_ctl wait until the server is ready, so the pid file exists by
        // now. A pid other than 0 also ends the loop.
        c->pid = postmasterPid(c->dir);
    }
    if (!c->pid) {
        if (why->isEmpty())
            *why = QStringLiteral("the server did not start");
        return false;
    }
    watchOwner(ownerPid, c->pid, c->dir);
    return true;
}

// The server is stopped before its files are removed. An empty Cluster makes this do nothing, so
// callers reset theirs once it is stopped or handed over.
void PgTestServer::stopCluster(const Cluster &c)
{
    if (c.pid > 0)
        stopPostmaster(c.pid, c.dir);
    if (!c.dir.isEmpty())
        QDir(c.dir).removeRecursively();
}

PgTestServer::~PgTestServer()
{
    if (m_shared) {
        // The cluster is the run's; the databases are ours.
        if (auto admin = PgConnection::open(server(QStringLiteral("postgres")))) {
            // A database cannot be dropped from a connection to itself, hence the one to postgres.
            // FORCE ends sessions that a test left open.
            for (const QString &name : m_created)
                admin->executeNative(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        }
        return;
    }
    stopCluster(m_cluster);
}

PgServer PgTestServer::server(const QString &database) const
{
    PgServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_cluster.port;
    s.database = database;
    s.user = QStringLiteral("tyke");
    return s;
}

bool PgTestServer::ensureTemplate(QString *error)
{
    if (m_studioTemplate)
        return true;
    auto admin = PgConnection::open(server(QStringLiteral("postgres")), error);
    if (!admin)
        return false;
    // template0 is the template that allows an encoding of our own choice.
    if (!admin->executeNative(QStringLiteral("CREATE DATABASE studio_template TEMPLATE template0 ENCODING 'UTF8'"))) {
        if (error)
            *error = admin->lastError().message;
        return false;
    }
    // This connection closes when the function returns, and it has to: PostgreSQL refuses to clone
    // a database that others are connected to.
    auto target = PgConnection::open(server(QStringLiteral("studio_template")), error);
    auto source = Connection::openInMemory(mainDatabaseDefinition(), error);
    if (!target || !source || !copyStudioToPg(*source, mainDatabaseDefinition(), *target, nullptr, error))
        return false;
    m_studioTemplate = true;
    return true;
}

QString PgTestServer::createDatabase(bool studio, QString *error)
{
    if (studio && !ensureTemplate(error))
        return {};
    auto admin = PgConnection::open(server(QStringLiteral("postgres")), error);
    if (!admin)
        return {};
    // Unique across the programs sharing the cluster.
    const QString name = QStringLiteral("t%1_%2").arg(qint64(::getpid())).arg(++m_databases);
    const QString sql = studio ? QStringLiteral("CREATE DATABASE %1 TEMPLATE studio_template").arg(name)
                               : QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name);
    // Two programs cloning the template in the same instant may be told it is busy.
    for (int attempt = 0;; ++attempt) {
        if (admin->executeNative(sql))
            break;
        // Up to 20 pauses of 100 ms give two seconds; any other error ends the attempt at once.
        // The comparison relies on English server messages, which the C.UTF-8 locale given to
        // initdb provides.
        if (attempt >= 20 || !admin->lastError().message.contains(QLatin1String("being accessed by other users"))) {
            if (error)
                *error = admin->lastError().message;
            return {};
        }
        QThread::msleep(100);
    }
    // Noted only after success, for the destructor to drop on a shared cluster.
    m_created << name;
    return name;
}

std::unique_ptr<PgConnection> PgTestServer::freshDatabase(QString *error)
{
    // A failure at either step returns null with the reason in error. The database outlives the
    // returned connection and goes at the end of the program.
    const QString name = createDatabase(false, error);
    return name.isEmpty() ? nullptr : PgConnection::open(server(name), error);
}

std::unique_ptr<PgConnection> PgTestServer::freshStudio(QString *error)
{
    const QString name = createDatabase(true, error);
    return name.isEmpty() ? nullptr : PgConnection::open(server(name), error);
}

} // namespace tyke::test
