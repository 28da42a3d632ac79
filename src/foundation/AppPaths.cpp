/*
 * Turns the program folder "/opt/app/" and "Tykeshot" into "/opt/Database/Tykeshot.db", resolving
 * the ".." as text.
 */
#include "foundation/AppPaths.h"

#include <QDir>

namespace tyke {
QString databaseFilePath(const QString &appPath, const QString &shortName)
{
    return QDir::cleanPath(QDir(appPath).absoluteFilePath(QStringLiteral("../Database/") + shortName + QStringLiteral(".db")));
}
} // namespace tyke
