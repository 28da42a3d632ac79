#include "foundation/AutoBackup.h"

#include "foundation/TdmPublic.h"

#include <QDir>

namespace tyke {

QString AutoBackup::stamp(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd-hh")); }

QString AutoBackup::fileName(const QString &backupDir, const QString &shortName, const QDateTime &when)
{
    return backupDir + shortName + stamp(when) + QStringLiteral(".db");
}

bool AutoBackup::run(TdmPublic &dm, const QString &backupDir, const QDateTime &when)
{
    if (backupDir.isEmpty())
        return false;
    QDir().mkpath(backupDir);
    // A studio on a server is backed up on the server; there is no file here to copy.
    const bool main = dm.onServer() || dm.backupMainTo(fileName(backupDir, QStringLiteral("Tykeshot"), when));
    // A studio without its SMS file closes without a copy of it; on a server the SMS
    // tables are the server's too.
    const bool sms = !dm.sms() || dm.onServer() || dm.backupSmsTo(fileName(backupDir, QStringLiteral("Sindle"), when));
    return main && sms;
}

} // namespace tyke
