// Turns Jet (Access) SQL text into SQLite SQL text with Jet's meaning.
// Knows nothing of SQLite's API: a second engine gets an emitter of its own.
#pragma once
#include "engine/ColumnKind.h"
#include <QString>
#include <vector>

namespace tyke {

// Column kinds of the open database, by table and column (case-insensitive);
// the translator types expressions from them.
class TypeCatalog {
public:
    virtual ~TypeCatalog() = default;
    virtual ColumnKind kindOf(const QString &table, const QString &column) const = 0;
    virtual bool hasTable(const QString &table) const = 0;
    // The table's columns in their stored order (INSERT without a column list, SELECT *).
    virtual std::vector<QString> columnsOf(const QString &) const { return {}; }
};

struct Translation {
    QString sql;           // SQLite text, empty when the statement could not be read
    QString error;         // why not, for diagnostics
    bool isDdl = false;    // the statement changes the schema (caches must be dropped)
    // Kinds of the result columns of a SELECT as the translator typed them
    // (Unknown where it could not tell); dates among them are read back as dates.
    std::vector<ColumnKind> columnKinds;
    bool ok() const { return error.isEmpty(); }
};

class JetTranslator {
public:
    explicit JetTranslator(const TypeCatalog &types) : m_types(types) {}
    Translation translate(const QString &jetSql) const;

private:
    const TypeCatalog &m_types;
};

} // namespace tyke
