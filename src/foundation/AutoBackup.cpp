#include "foundation/AutoBackup.h"

#include "foundation/TdmPublic.h"

#include <QDir>

namespace tyke {

QString AutoBackup::stamp(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd-hh")); }

QString AutoBackup::fileName(const QString &backupDir, const QString &shortName, const QDateTime &when)
{
    return backupDir + shortName + stamp(when) + QStringLiteral(".db");
}

void AutoBackup::run(TdmPublic &dm, const QString &backupDir, const QDateTime &when)
{
    if (backupDir.isEmpty())
        return;
    QDir().mkpath(backupDir);
    dm.backupMainTo(fileName(backupDir, QStringLiteral("Tykeshot"), when));
    dm.backupSmsTo(fileName(backupDir, QStringLiteral("Sindle"), when));
}

} // namespace tyke
