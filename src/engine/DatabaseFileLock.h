// The agreement between the programs that open a studio database file: whoever
// must have the file to itself (a restore or a compaction swapping the file) or
// keeps it open beside the front desk (the import wizard) holds this lock, a
// lock file named after the database plus ".lock". It is taken without waiting;
// a lock left by a process that has ended is taken over.
#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace tyke {

class DatabaseFileLock {
public:
    explicit DatabaseFileLock(const QString &databaseFile);
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock &) = delete;
    DatabaseFileLock &operator=(const DatabaseFileLock &) = delete;

    static QString lockFileOf(const QString &databaseFile);
    QString lockFile() const;

    // False when another process holds it.
    bool tryLock();
    void unlock();
    bool isLocked() const;
    // After a failed tryLock(): true when another holder has it, false when the lock
    // file could not be made at all (a folder that cannot be written, say).
    bool heldElsewhere() const;
    // The program holding the lock ("Loadwell"), empty when unknown or free.
    QString holder() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace tyke
