// Where the program's files live.
#pragma once
#include <QString>

namespace tyke {
// Database files: AppPath + "../Database/<name>.db".
QString databaseFilePath(const QString &appPath, const QString &shortName);
} // namespace tyke
