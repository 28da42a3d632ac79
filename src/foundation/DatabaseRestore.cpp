/*
 * Puts a backup in place of the live database through a staged copy beside it. stage() fills and
 * checks that copy, keepCurrent() saves the live file under a stamped name, and swapIn() renames
 * the staged copy over the live one. An unsound copy is deleted at once, so a later swapIn() finds
 * nothing to use. swapIn() looks at neither the lock nor the kept copy: the caller takes the steps
 * in order and stops at the first failure.
 */
#include "foundation/DatabaseRestore.h"

#include "engine/FileBackup.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tyke {

namespace {
QString R(const char *key) { return Str(QStringLiteral("Restore/") + QLatin1String(key)); }

void removeWithCompanions(const QString &path)
{
    // remove() merely returns false for a file that does not exist, so no companion needs testing
    // for first.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

// m_staged and m_lock are built from m_live, so m_live must stay declared before them. For
// /data/a.db the staged file is /data/a.db.restore, in the same folder, which lets the swap be a
// plain rename.
DatabaseRestore::DatabaseRestore(QString liveFile)
    : m_live(QFileInfo(liveFile).absoluteFilePath()), m_staged(m_live + QStringLiteral(".restore")), m_lock(m_live)
{
}

DatabaseRestore::~DatabaseRestore()
{
    if (!m_swapped)
        removeWithCompanions(m_staged);
    m_lock.unlock();
}

QString DatabaseRestore::verdictText(FileVerdict verdict)
{
    switch (verdict) {
    case FileVerdict::Sound: return QString();
    case FileVerdict::Missing: return R("Unreadable");
    case FileVerdict::NotADatabase:
    case FileVerdict::Foreign: return R("NotABackup");
    case FileVerdict::Damaged: return R("Damaged");
    case FileVerdict::TooNew: return R("TooNew");
    case FileVerdict::Cancelled: return R("Cancelled");
    }
    return R("CopyFailed");
}

FileCheck DatabaseRestore::stage(const QString &chosenFile, const FileJobControl &control)
{
    // QFile::copy refuses to overwrite, so a copy left by an earlier attempt has to go first.
    removeWithCompanions(m_staged);
    FileCheck out;
    if (!QFileInfo(chosenFile).isFile())
        return out;
    // The database itself is never a restore source.
    if (FileBackup::sameFile(chosenFile, m_live)) {
        out.verdict = FileVerdict::Foreign;
        return out;
    }
    if (!QFile::copy(chosenFile, m_staged))
        return out;
    // The copy takes over the source's permissions; one made from a write-protected backup could
    // not serve as a database.
    QFile::setPermissions(m_staged, QFile::permissions(m_staged) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    out = StudioFileCheck::check(m_staged, mainDatabaseDefinition(), control);
    if (!out.sound())
        removeWithCompanions(m_staged);
    return out;
}

bool DatabaseRestore::lock() { return m_lock.tryLock(); }

bool DatabaseRestore::keepCurrent(const QDateTime &when, const FileJobControl &control, QString *detail)
{
    const QFileInfo fi(m_live);
    // completeBaseName() drops only the last suffix: a.b.db is kept as a.b-before-restore-, the
    // stamp, then .db.
    m_kept = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("-before-restore-")
        + when.toString(QStringLiteral("yyyy-MM-dd-hhmmss")) + QLatin1Char('.') + fi.suffix();
    return FileBackup::copyFile(m_live, m_kept, control, detail) == BackupFailure::None;
}

DatabaseRestore::SwapResult DatabaseRestore::swapIn()
{
    if (m_swapped || !QFileInfo::exists(m_staged))
        return SwapResult::Failed;
    // A log beside the file means a connection still has it open; renaming now
    // would tear that log from its file.
    if (FileBackup::isLiveDatabaseFile(m_live))
        return SwapResult::StillOpen;
    // Neither file may keep a journal: a stale one would be replayed into the new file.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(m_staged + QLatin1String(suffix));
    QFile::remove(m_live + QStringLiteral("-journal"));
    // Syncing comes before the rename, so that the live name never points at contents still
    // waiting to be written.
    if (!FileBackup::syncFile(m_staged) || !FileBackup::replaceFile(m_staged, m_live))
        return SwapResult::Failed;
    m_swapped = true;
    return SwapResult::Done;
}

} // namespace tyke
