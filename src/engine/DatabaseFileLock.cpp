#include "engine/DatabaseFileLock.h"

#include <QFileInfo>
#include <QLockFile>

namespace tyke {

DatabaseFileLock::DatabaseFileLock(const QString &databaseFile)
    : m_lock(std::make_unique<QLockFile>(lockFileOf(databaseFile)))
{
    // The wizard holds it for as long as it has the file open: age says nothing,
    // only a holder that is no longer running makes a lock stale.
    m_lock->setStaleLockTime(0);
}

DatabaseFileLock::~DatabaseFileLock() = default;

QString DatabaseFileLock::lockFileOf(const QString &databaseFile)
{
    return QFileInfo(databaseFile).absoluteFilePath() + QStringLiteral(".lock");
}

QString DatabaseFileLock::lockFile() const { return m_lock->fileName(); }

bool DatabaseFileLock::tryLock() { return m_lock->isLocked() || m_lock->tryLock(0); }

void DatabaseFileLock::unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool DatabaseFileLock::isLocked() const { return m_lock->isLocked(); }

bool DatabaseFileLock::heldElsewhere() const { return m_lock->error() == QLockFile::LockFailedError; }

QString DatabaseFileLock::holder() const
{
    qint64 pid = 0;
    QString host, app;
    if (m_lock->isLocked() || !m_lock->getLockInfo(&pid, &host, &app))
        return QString();
    return app;
}

} // namespace tyke
