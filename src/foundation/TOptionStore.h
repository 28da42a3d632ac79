// The options of one sign-in (S_OptionInfo): global rows and the person's rows,
// cached once and read and written through.
#pragma once
#include "engine/ResultSet.h"

#include <QString>

namespace tyke {

class Database;

class TOptionStore {
public:
    explicit TOptionStore(Database &db);

    // Loads the global rows and those of the person; false after a read failure.
    bool Load(qint64 personnelId);
    qint64 personnelId() const { return m_personnelId; }

    // SetValue of the first row of the key in the scope; "" when there is none.
    QString GetOption(const QString &key, bool global) const;
    // Replaces the one row of the key, or (none or several) writes it anew; a personal
    // key written anew also gets a global row. False after a failure (message shown).
    bool SetOption(const QString &key, const QString &value, bool global);

    // Typed readers over GetOption.
    bool isTrue(const QString &key, bool global) const { return GetOption(key, global) == QLatin1String("True"); }
    // For the options that are on unless their text is exactly "False".
    bool isNotFalse(const QString &key, bool global) const { return GetOption(key, global) != QLatin1String("False"); }
    int integer(const QString &key, bool global, int defaultValue) const;

    const ResultSet &cache() const { return m_cache; }

private:
    QList<int> matchingRows(const QString &key, qint64 personnelId) const;

    Database &m_db;
    qint64 m_personnelId = 0;
    ResultSet m_cache;
};

} // namespace tyke
