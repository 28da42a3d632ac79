/*
 * Works out the folders and the settings file of this process from the program folder and the
 * documents folder. compute builds the paths and probes whether the program folder can be written;
 * createFolders and resolveBackupDir make the directories. The one object behind appFolders()
 * holds empty paths until it is filled.
 */
#include "foundation/AppFolders.h"

#include "foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tyke {
namespace {

// The folder must end in a slash, as the probe's name is appended directly. The probe file is
// deleted when the object goes out of scope.
bool folderWritable(const QString &folder)
{
    // Asking the file system is the only reliable answer (ACLs, read-only mounts).
    QTemporaryFile probe(folder + QStringLiteral("tykeshot-probe-XXXXXX"));
    return probe.open();
}

} // namespace

QString withTrailingSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (f.isEmpty())
        return f;
    // Reduces "/data//" to "/data" before one slash is put back, and leaves a lone "/" as the
    // root.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f == QLatin1String("/") ? f : f + QLatin1Char('/');
}

AppFolders AppFolders::compute(const QString &appPath, const QString &documentsDir)
{
    AppFolders f;
    f.AppPath = withTrailingSlash(appPath);
    const QString personal = documentsDir.trimmed().isEmpty() ? f.AppPath : withTrailingSlash(documentsDir);
    f.UserDataDir = personal + QStringLiteral("kelvo/Tykeshot/");
    f.CacheDir = f.UserDataDir + QStringLiteral("FilesCache/");
    f.LayoutDir = f.UserDataDir + QStringLiteral("Customizes/Layout/");
    f.BackupDir = f.UserDataDir + QStringLiteral("Backup/");
    f.SettingsFile = (folderWritable(f.AppPath) ? f.AppPath : f.UserDataDir) + QStringLiteral("Tykeshot.dat");
    return f;
}

QString AppFolders::documentsLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool AppFolders::createFolders() const
{
    QDir d;
    return d.mkpath(UserDataDir) && d.mkpath(CacheDir) && d.mkpath(LayoutDir);
}

void AppFolders::resolveBackupDir(const QString &backupPathOption)
{
    const QString option = backupPathOption.trimmed();
    BackupDir = option.isEmpty() ? UserDataDir + QStringLiteral("Backup/") : withTrailingSlash(option);
    QDir().mkpath(BackupDir);
}

void AppFolders::clearCache() const
{
    QDir cache(CacheDir);
    // An empty path would make QDir stand for the current directory, whose contents would then be
    // deleted.
    if (CacheDir.isEmpty() || !cache.exists())
        return;
    const auto entries = cache.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // A link to a folder is removed as a link, so the folder it points to keeps its contents.
        if (e.isDir() && !e.isSymLink())
            QDir(e.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(e.absoluteFilePath());
    }
}

QString AppFolders::mainDatabaseFile() const { return databaseFilePath(AppPath, QStringLiteral("Tykeshot")); }
QString AppFolders::smsDatabaseFile() const { return databaseFilePath(AppPath, QStringLiteral("Sindle")); }

AppFolders &appFolders()
{
    static AppFolders folders;
    return folders;
}

} // namespace tyke
