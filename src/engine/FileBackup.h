// Consistent copies of a live database file. Under one read snapshot of the
// source (writers go on meanwhile) its files are copied as they lie on disk (a
// database with no file of its own goes through SQLite's online backup) into a
// temporary file beside the target; the copy is checked, flushed to disk and
// renamed over the target in one step, so a failure never costs the previous copy.
#pragma once
#include "engine/FileJobControl.h"

#include <QString>

struct sqlite3;

namespace tyke {

enum class BackupFailure {
    None,
    LiveTarget,   // the target is the source or a database some program has open
    SourceBusy,   // the source could not be read (or is inside a write of its own connection)
    CannotWrite,  // the temporary file could not be written, flushed or renamed
    CheckFailed,  // the copy did not pass its check
    Cancelled,
};

class FileBackup {
public:
    // Copies the database open on source (its main file is sourceFile) to target.
    static BackupFailure run(sqlite3 *source, const QString &sourceFile, const QString &target,
                             const FileJobControl &control = {}, QString *detail = nullptr);
    // Same, through a connection of its own: for a thread other than the window's.
    static BackupFailure copyFile(const QString &sourceFile, const QString &target,
                                  const FileJobControl &control = {}, QString *detail = nullptr);

    // Whether path names a database file some connection has open (its write-ahead
    // log or shared-memory file lies beside it), or one of those companions itself.
    static bool isLiveDatabaseFile(const QString &path);
    // Both names lead to the same file (links and relative parts resolved).
    static bool sameFile(const QString &a, const QString &b);
    // Flushes a file, and the folder that lists it, to disk.
    static bool syncFile(const QString &path);
    static bool syncFolderOf(const QString &path);
    // Replaces target by source in one step (POSIX rename), then flushes the folder.
    static bool replaceFile(const QString &source, const QString &target);
};

} // namespace tyke
