// The studio every benchmark works on: one scratch copy of the generated file,
// opened twice in the same process: through the engine (Jet text) and as a
// plain SQLite handle (hand-written native SQL), so each pair reads the same data.
#pragma once
#include "engine/Database.h"

#include <QString>
#include <memory>
#include <sqlite3.h>

namespace tyke::bench {

// What a query returned, to prove both sides of a pair read the same rows.
struct RowDigest {
    long long rows = 0;
    long long idSum = 0;      // first column summed
    long long nonNull = 0;    // values that are not NULL
    bool operator==(const RowDigest &) const = default;
};

class BenchStudio {
public:
    static BenchStudio &instance();

    bool open(const QString &path, QString *error);
    Database &db() { return *m_db; }
    Connection &engine() { return m_db->connection(); }
    sqlite3 *raw() const { return m_raw; }
    QString path() const { return m_path; }

    // Highest ID in a table (read natively), for batches that insert new rows.
    long long maxId(const char *table) const;

    // Streams a Jet statement through the engine, at most `limit` rows; false on an engine error.
    bool engineRows(const QString &jetSql, long long limit, RowDigest *digest, QString *error);
    // The same through a prepared native statement, reading every value of every row.
    bool rawRows(sqlite3_stmt *st, long long limit, RowDigest *digest);
    sqlite3_stmt *rawPrepare(const QString &nativeSql, QString *error);

private:
    BenchStudio() = default;
    ~BenchStudio();
    QString m_path;
    std::unique_ptr<Database> m_db;
    sqlite3 *m_raw = nullptr;
};

} // namespace tyke::bench
