// One connection to one database file: runs Jet SQL text through the translator
// on SQLite, keeps translations and prepared statements, owns the clock.
#pragma once
#include "engine/Clock.h"
#include "engine/ColumnKind.h"
#include "engine/EngineError.h"
#include "engine/JetTranslator.h"
#include "engine/ResultSet.h"
#include "engine/RowView.h"
#include "engine/SchemaDefinition.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tyke {

class StatementCache;
class ConnectionTypes;

enum class OpenStatus {
    Opened,        // existing file, schema current (or upgraded)
    Created,       // file did not exist; created with schema and content
    NotADatabase,  // the file is not one of ours or is damaged; left untouched
    TooNew,        // written by a newer program; left untouched
    Failed,        // could not be opened or upgraded; left untouched
};

class Connection {
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the file, creating it (atomically, schema and content together) when
    // missing and upgrading an older schema in one transaction. Null on failure.
    static std::unique_ptr<Connection> open(const QString &path, const SchemaDefinition &schema,
                                            OpenStatus *status = nullptr, QString *error = nullptr);
    // A private in-memory database with the schema applied, for tests and tools.
    static std::unique_ptr<Connection> openInMemory(const SchemaDefinition &schema, QString *error = nullptr);

    QString path() const { return m_path; }

    // Jet SQL in, values out. False on any error; lastError() says what.
    bool select(const QString &jetSql, ResultSet &out);
    // Streams rows without materialising them; the callback returns false to stop.
    using RowFn = std::function<bool(const ResultSet::Row &row)>;
    bool forEachRow(const QString &jetSql, const RowFn &fn, QStringList *columns = nullptr);
    // Streams rows as views over the running statement: a value is converted only
    // when the callback reads it. The callback returns false to stop.
    using RowViewFn = std::function<bool(const RowView &row)>;
    bool forEachRowView(const QString &jetSql, const RowViewFn &fn, QStringList *columns = nullptr);
    // One statement. rowsChanged receives sqlite3_changes().
    bool execute(const QString &jetSql, int *rowsChanged = nullptr);
    // Native SQLite text, no translation (schema steps, backups, benchmarks).
    bool executeNative(const QString &sqliteSql);

    // Nested transactions are savepoints. Returns false when it could not begin.
    // A writing transaction (immediate) takes the file's write lock at once when
    // it is the outermost one, so what it reads before writing (MAX(ID), a balance)
    // cannot be changed by another desk before it commits; another desk's writer
    // waits for it rather than failing halfway.
    bool begin(bool immediate = false);
    bool commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The translation that execute/select would run, for diagnostics and benchmarks.
    Translation translate(const QString &jetSql);

    const EngineError &lastError() const { return m_error; }
    void restoreError(const EngineError &e) { m_error = e; }
    Clock &clock() { return m_clock; }
    ColumnKind columnKind(const QString &table, const QString &column) const;
    // A long text (memo) column: text to every statement, wider in lists.
    bool isMemoColumn(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;
    int schemaVersion() const;

    // Consistent copy of the open database into another file (SQLite's online backup);
    // written beside the target and renamed, so a failure leaves no partial file.
    bool backupTo(const QString &targetFile);

    sqlite3 *nativeHandle() const { return m_db; }
    // Drops cached translations, statements and column kinds (after DDL).
    void schemaChanged();

private:
    Connection();
    bool applySchema(const SchemaDefinition &schema, int fromVersion, QString *error);
    bool configure(QString *error);
    // kinds: the result columns' kinds, valid until the next prepare.
    sqlite3_stmt *prepare(const QString &jetSql, bool *isDdl, const std::vector<ColumnKind> **kinds = nullptr);
    bool step(sqlite3_stmt *stmt, const RowViewFn &fn, QStringList *columns, const std::vector<ColumnKind> &kinds);
    bool run(const QString &jetSql, const RowViewFn &fn, QStringList *columns);
    const Translation &runTranslation(const QString &jetSql, Translation &scratch);
    void setError(int code, const QString &message, const QString &jet, const QString &native);

    sqlite3 *m_db = nullptr;
    QString m_path;
    Clock m_clock;
    EngineError m_error;
    int m_depth = 0;
    bool m_outerImmediate = false;
    std::unique_ptr<ConnectionTypes> m_types;
    std::unique_ptr<JetTranslator> m_translator;
    std::unique_ptr<StatementCache> m_statements;
    QHash<QString, Translation> m_translations;   // as run: writes with bound values
    std::vector<ColumnKind> m_ddlKinds;
    QHash<QString, Translation> m_texts;          // as shown by translate(), values written in
};

// Makes a Transaction roll back unless committed (scope guard).
class Transaction {
public:
    enum Kind { Deferred, Write };
    explicit Transaction(Connection &c, Kind kind = Deferred) : m_c(c), m_active(c.begin(kind == Write)) {}
    ~Transaction() { if (m_active) m_c.rollback(); }
    bool isActive() const { return m_active; }
    bool commit() { if (!m_active) return false; m_active = false; return m_c.commit(); }
    void rollback() { if (m_active) { m_active = false; m_c.rollback(); } }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Connection &m_c;
    bool m_active;
};

} // namespace tyke
