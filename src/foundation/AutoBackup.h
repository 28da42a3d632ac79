// The automatic copy of both databases at close: one file per database and hour.
#pragma once
#include <QDateTime>
#include <QString>

namespace tyke {

class TdmPublic;

class AutoBackup {
public:
    // "yyyy-MM-dd-hh": two closes within the same hour write the same names.
    static QString stamp(const QDateTime &when);
    // BackupDir + short name + stamp + ".db".
    static QString fileName(const QString &backupDir, const QString &shortName, const QDateTime &when);
    // Online copies of the open databases; never a partial file under the final name,
    // never at the cost of the hour's earlier copy. False when a copy failed.
    static bool run(TdmPublic &dm, const QString &backupDir, const QDateTime &when);
};

} // namespace tyke
