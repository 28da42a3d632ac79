// Compacting a live database: VACUUM INTO a new file beside it (the window's
// connection goes on meanwhile), checked and flushed; the caller then closes its
// connections and swaps the new file in, unless something was committed since
// the compaction began.
#pragma once
#include "engine/FileJobControl.h"

#include <QString>

struct sqlite3;

namespace tyke {

class DatabaseCompaction {
public:
    enum class Failure {
        None,
        CannotRead,
        CannotWrite,
        CheckFailed,
        Cancelled,
        ChangedMeanwhile, // committed to since the copy began: swapping would lose it
        StillOpen,        // another connection still has the file open
        Locked,           // another program holds the database lock (see DatabaseFileLock)
    };

    explicit DatabaseCompaction(QString liveFile);
    ~DatabaseCompaction();
    DatabaseCompaction(const DatabaseCompaction &) = delete;
    DatabaseCompaction &operator=(const DatabaseCompaction &) = delete;

    // Writes the compacted copy (on any thread). Progress in pages of the live file.
    Failure run(const FileJobControl &control = {}, QString *detail = nullptr);
    // Sizes in bytes: the live file with its log before, the compacted copy after.
    qint64 sizeBefore() const { return m_before; }
    qint64 sizeAfter() const { return m_after; }
    QString compactedFile() const { return m_temp; }

    // Whether another connection has committed since run() began.
    bool changedMeanwhile() const;
    // After the caller closed every connection of its own: puts the copy in place
    // of the live file in one step. Refused when the file changed or is still open.
    Failure swapIn(QString *detail = nullptr);

private:
    void closeWatch();

    QString m_live;
    QString m_temp;
    sqlite3 *m_watch = nullptr; // the connection that read the file; sees later commits
    qint64 m_dataVersion = -1;
    qint64 m_before = 0;
    qint64 m_after = 0;
    bool m_ready = false;
};

} // namespace tyke
