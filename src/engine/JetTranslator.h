// Turns Jet (Access) SQL text into SQLite SQL text with Jet's meaning.
// Knows nothing of SQLite's API: a second engine gets an emitter of its own.
#pragma once
#include "engine/ColumnKind.h"
#include <QHash>
#include <memory>
#include <QString>
#include <QVariant>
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
    // When not empty, sql holds ?1…?n in place of the statement's values and these
    // are bound to them in order (text, integer or real, as the literal reads).
    std::vector<QVariant> values;
    bool ok() const { return error.isEmpty(); }
};

namespace jet {
struct LiteralSlot;
}

class JetTranslator {
public:
    explicit JetTranslator(const TypeCatalog &types) : m_types(types) {}
    ~JetTranslator();
    // Statements that differ only in their literal values share one translation,
    // with the values written in afresh.
    // With bindValues, an INSERT … VALUES, UPDATE or DELETE comes back with its values
    // as parameters, so every statement of that shape runs one prepared statement.
    Translation translate(const QString &jetSql, bool bindValues = false) const;
    // The same; when the values are bound, literalSlots receives for each ?n the token
    // its value comes from and how that token is written.
    Translation translate(const QString &jetSql, bool bindValues, std::vector<jet::LiteralSlot> *literalSlots) const;
    // After a schema change: kinds, and so translations, may differ.
    void clearCache() const { m_shapes.clear(); }

private:
    struct Shape;
    const TypeCatalog &m_types;
    mutable QHash<QString, std::shared_ptr<const Shape>> m_shapes;
};

} // namespace tyke
