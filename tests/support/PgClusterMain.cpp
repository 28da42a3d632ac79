// Starts or stops the throw-away PostgreSQL cluster one ctest run shares.
//   tyke_pgcluster start <file>   (the cluster lives as long as the calling ctest)
//   tyke_pgcluster stop <file>
// A cluster that cannot start is reported, not failed: each server case then
// tries one of its own and skips with the reason.
#include "support/PgTestServer.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tyke_pgcluster start|stop <file>\n");
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString file = QString::fromLocal8Bit(argv[2]);
    if (command == QLatin1String("stop")) {
        tyke::test::PgTestServer::stopShared(file);
        std::printf("shared PostgreSQL cluster stopped\n");
        return 0;
    }
    if (command != QLatin1String("start")) {
        std::fprintf(stderr, "usage: tyke_pgcluster start|stop <file>\n");
        return 2;
    }
    QString why;
    if (!tyke::test::PgTestServer::startShared(file, qint64(::getppid()), &why)) {
        std::printf("no shared PostgreSQL cluster: %s\n", qPrintable(why));
        return 0;
    }
    std::printf("shared PostgreSQL cluster started (%s)\n", qPrintable(file));
    return 0;
}
