// Putting a backup in place of the studio's database without ever leaving the
// studio without data: the chosen file is copied beside the database and checked
// there, the database is first copied aside, and the swap is one rename made
// while nobody has the file open. No widgets: the session drives the steps.
#pragma once
#include "engine/DatabaseFileLock.h"
#include "engine/StudioFileCheck.h"

#include <QDateTime>
#include <QString>

namespace tyke {

class DatabaseRestore {
public:
    explicit DatabaseRestore(QString liveFile);
    ~DatabaseRestore();
    DatabaseRestore(const DatabaseRestore &) = delete;
    DatabaseRestore &operator=(const DatabaseRestore &) = delete;

    // 1. (any thread) Copies the chosen file beside the database and checks the copy:
    //    what is swapped in later is exactly what was checked.
    FileCheck stage(const QString &chosenFile, const FileJobControl &control = {});
    // 2. Takes the lock the import wizard honours; false while someone else holds it.
    bool lock();
    // 3. (any thread) Copies the live database aside, next to it, stamped with when.
    bool keepCurrent(const QDateTime &when, const FileJobControl &control = {}, QString *detail = nullptr);
    // 4. After every connection of the program to the file is closed: the checked copy
    //    replaces the database in one step. Refused while the file is still open.
    enum class SwapResult { Done, StillOpen, Failed };
    SwapResult swapIn();

    QString stagedFile() const { return m_staged; }
    QString keptFile() const { return m_kept; }
    // The user's text for a file that did not pass the check.
    static QString verdictText(FileVerdict verdict);

private:
    QString m_live;
    QString m_staged;
    QString m_kept;
    DatabaseFileLock m_lock;
    bool m_swapped = false;
};

} // namespace tyke
