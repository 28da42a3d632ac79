// What a long file job (backup, check, compaction) reports while it runs and how
// it is asked to stop; both work from any thread.
#pragma once
#include <QtGlobal>
#include <atomic>
#include <functional>

struct sqlite3;

namespace tyke {

struct FileJobControl {
    // done out of total units (pages); called on the job's own thread.
    std::function<void(qint64 done, qint64 total)> progress;
    // Set by the asker; the job stops at its next step and reports Cancelled.
    const std::atomic_bool *cancel = nullptr;
    // Pages a backup copies between two reports (16 MB of 4 KB pages).
    int chunkPages = 4096;

    bool cancelled() const { return cancel && cancel->load(); }
    void report(qint64 done, qint64 total) const
    {
        if (progress)
            progress(done, total);
    }
};

// Pages a connection has read from its file so far (its page cache misses):
// a statement that visits every page once reports how far it has come.
qint64 pagesRead(sqlite3 *db);
// Pages of the connection's main database.
qint64 pageCount(sqlite3 *db);

} // namespace tyke
