// A throw-away PostgreSQL cluster for the tests (and benchmarks): created in a
// temporary folder on a private port on 127.0.0.1, stopped by its process id.
//
// Under ctest one cluster serves every server test of the run: a fixture
// (tyke_pgcluster) starts it and leaves its address in a file in the build
// folder; each test program creates databases of its own in it. Run by hand, a
// program starts a cluster of its own when first asked for one. Either way a
// small watcher stops the cluster when whoever owns it is gone, even killed,
// and a start clears clusters left behind by runs that are no longer alive.
// Where none can be started, the reason says why and the tests that need it skip.
#pragma once
#include "engine/PgConnection.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tyke::test {

class PgTestServer {
public:
    // The running server, or null with the reason in *why.
    static PgTestServer *instance(QString *why);
    // A new empty database on the server and a connection to it.
    std::unique_ptr<PgConnection> freshDatabase(QString *error);
    // A new database holding the studio's schema and starting content (copied
    // from a fresh SQLite studio once, then cloned).
    std::unique_ptr<PgConnection> freshStudio(QString *error);
    // The name of a new database (empty, or a studio); empty on failure.
    QString createDatabase(bool studio, QString *error);
    PgServer server(const QString &database) const;
    int port() const { return m_cluster.port; }
    // The folder holding the server's socket (for programs given a socket path).
    QString socketDir() const { return m_cluster.dir; }

    ~PgTestServer();

    // The cluster a ctest run shares: started by the fixture, stopped by its cleanup.
    static QString sharedClusterFile();
    // Starts a cluster owned by ownerPid (stopped when that process is gone), with
    // the studio template in it, and writes its address to file.
    static bool startShared(const QString &file, qint64 ownerPid, QString *why);
    // Stops the cluster the file names and removes the file.
    static void stopShared(const QString &file);

private:
    struct Cluster {
        QString dir;
        int port = 0;
        qint64 pid = 0;
    };
    PgTestServer() = default;
    static bool startCluster(Cluster *c, qint64 ownerPid, QString *why);
    static void stopCluster(const Cluster &c);
    static void clearAbandoned();
    bool joinShared();
    bool ensureTemplate(QString *error);

    Cluster m_cluster;
    bool m_shared = false;      // the ctest run's cluster: not ours to stop
    int m_databases = 0;
    bool m_studioTemplate = false;
    QStringList m_created;      // dropped again when we leave a shared cluster
};

} // namespace tyke::test
