// The process-wide folders and the settings file (AppPath, UserDataDir, CacheDir,
// LayoutDir, BackupDir, SettingsFile), all with a trailing '/'.
#pragma once
#include <QString>

namespace tyke {

struct AppFolders {
    QString AppPath;      // folder of the program file
    QString UserDataDir;  // documents folder + "kelvo/Tykeshot/"
    QString CacheDir;     // UserDataDir + "FilesCache/"
    QString LayoutDir;    // UserDataDir + "Customizes/Layout/"
    QString BackupDir;    // option "BackupPath", else UserDataDir + "Backup/" (set at first show)
    QString SettingsFile; // AppPath + "Tykeshot.dat", in UserDataDir when AppPath is not writable

    // documentsDir empty: AppPath stands in for it.
    static AppFolders compute(const QString &appPath, const QString &documentsDir);
    // The user's documents folder as the desktop reports it.
    static QString documentsLocation();
    // Creates UserDataDir, CacheDir and LayoutDir with their parents.
    bool createFolders() const;
    // BackupDir from the option text (trimmed; empty: the default under UserDataDir), created.
    void resolveBackupDir(const QString &backupPathOption);
    // Deletes everything inside CacheDir, keeping the folder.
    void clearCache() const;

    QString mainDatabaseFile() const;
    QString smsDatabaseFile() const;
};

// Ends a folder text with exactly one '/' (native separators are accepted).
QString withTrailingSlash(const QString &folder);

// The folders of this process; set once at start.
AppFolders &appFolders();

} // namespace tyke
