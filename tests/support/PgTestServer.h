// A throw-away PostgreSQL cluster for the tests (and benchmarks) of one program: created in a
// temporary folder on a private port on 127.0.0.1 when first asked for, stopped
// by its process id when the program ends. Where none can be started, the
// reason says why and the tests that need it skip.
#pragma once
#include "engine/PgConnection.h"

#include <QString>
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
    PgServer server(const QString &database) const;

    ~PgTestServer();

private:
    PgTestServer() = default;
    bool start(QString *why);
    QString m_dir;
    int m_port = 0;
    qint64 m_pid = 0;
    int m_databases = 0;
    bool m_studioTemplate = false;
};

} // namespace tyke::test
