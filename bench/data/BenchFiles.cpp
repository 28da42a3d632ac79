/*
 * Keeps one generated studio database per scale and hands out a disposable copy of it. The cache
 * file name carries the generator version, schema version, sizes and seed, so a change to any of
 * them leads to a different file. cachedStudio returns an existing file at once, or generates
 * under a temporary name and renames it; scratchCopy then takes that path. Failures come back as
 * an empty path, with the reason in error when the caller passed a pointer.
 */
#include "data/BenchFiles.h"

#include "resources/StartingContent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace tyke::benchdata {

namespace {
// Bumped whenever the generator's output changes, so stale caches are not reused.
constexpr int kGeneratorVersion = 3;

// Takes SQLite's side files along, since a log left behind could be matched with a new database of
// the same name.
void removeDatabase(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

QString benchDataDir()
{
    const QByteArray env = qgetenv("TYKESHOT_BENCH_DATA");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data")).absolutePath();
}

QString cachedStudio(const StudioScale &scale, QString *error)
{
    const QString dir = benchDataDir();
    QDir().mkpath(dir);
    const QString name = QStringLiteral("studio-g%1-s%2-m%3-o%4-v%5-seed%6.db")
                             .arg(kGeneratorVersion)
                             .arg(mainDatabaseDefinition().version())
                             .arg(scale.members)
                             .arg(scale.orders)
                             .arg(scale.vouchers)
                             .arg(scale.seed);
    // A grown catalogue is a studio of its own; the default one keeps its name.
    const QString grown = scale.products > 0 ? QStringLiteral("-p%1").arg(scale.products) : QString();
    // With 500 products, "-seed1.db" becomes "-seed1-p500.db".
    const QString path = dir + QLatin1Char('/') + QString(name).replace(QStringLiteral(".db"), grown + QStringLiteral(".db"));
    if (QFileInfo::exists(path))
        return path;
    // Generated under a temporary name: an interrupted run never leaves a
    // half-filled file that a later run would take for the cache.
    const QString part = path + QStringLiteral(".part");
    removeDatabase(part);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
    QElapsedTimer t;
    t.start();
    if (!StudioGenerator(scale).generate(part, error)) {
        removeDatabase(part);
        return QString();
    }
    removeDatabase(part + QStringLiteral("-wal"));
    // QFile::rename does not overwrite, so a target that appeared meanwhile makes this fail.
    if (!QFile::rename(part, path)) {
        removeDatabase(part);
        if (error)
            *error = QStringLiteral("cannot move %1 into place").arg(part);
        return QString();
    }
    QFile::remove(part + QStringLiteral("-shm"));
    std::fprintf(stderr, "generated in %.1f s\n", double(t.elapsed()) / 1000.0);
    return path;
}

QString scratchCopy(const QString &cached, QString *error)
{
    const QString path = QFileInfo(cached).absolutePath() + QStringLiteral("/scratch.db");
    // There is one scratch path per folder: a new copy replaces the previous one.
    removeDatabase(path);
    if (!QFile::copy(cached, path)) {
        if (error)
            *error = QStringLiteral("cannot copy %1 to %2").arg(cached, path);
        return QString();
    }
    // QFile::copy carries permissions over, so a read-only cache would otherwise give a read-only
    // copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

} // namespace tyke::benchdata
