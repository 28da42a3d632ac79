// One connection to one studio database, a file (SQLite) or a server
// (PostgreSQL): runs Jet SQL text through the translator, keeps translations and
// prepared statements, owns the clock. On a server every operation is handed to
// a PgConnection, so callers work the same on either engine.
#pragma once
#include "engine/Clock.h"
#include "engine/ColumnKind.h"
#include "engine/EngineError.h"
#include "engine/FileBackup.h"
#include "engine/JetTranslator.h"
#include "engine/ResultSet.h"
#include "engine/RowView.h"
#include "engine/SchemaDefinition.h"
#include "engine/SqlParam.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tyke {

class StatementCache;
class ConnectionTypes;
class ParamStatements;
class PgConnection;
struct PgServer;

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
    // A further connection to a file another connection already opened (and brought
    // to its schema): for reading on another thread. No schema step runs here.
    static std::unique_ptr<Connection> openExisting(const QString &path, QString *error = nullptr);
    // The studio database on a PostgreSQL server: the schema applied or upgraded
    // in one transaction (an empty database also gets the starting content).
    // Null on failure; status and error say why.
    static std::unique_ptr<Connection> openServer(const PgServer &server, const SchemaDefinition &schema,
                                                  OpenStatus *status = nullptr, QString *error = nullptr);
    // A further connection to the same database (file or server), for another
    // thread; no schema step runs. Null for a private in-memory database.
    std::unique_ptr<Connection> openAnother(QString *error = nullptr) const;

    // The file; empty on a server.
    QString path() const { return m_path; }
    bool isServer() const { return m_pg != nullptr; }
    // Where the server is; null for a file.
    const PgServer *server() const { return m_server.get(); }
    // The server connection every operation is handed to; null for a file.
    PgConnection *serverConnection() const { return m_pg.get(); }

    // Jet SQL in, values out. False on any error; lastError() says what.
    bool select(const QString &jetSql, ResultSet &out);
    // Streams rows without materialising them; the callback returns false to stop.
    using RowFn = std::function<bool(const ResultSet::Row &row)>;
    bool forEachRow(const QString &jetSql, const RowFn &fn, QStringList *columns = nullptr);
    // Streams rows as views over the running statement: a value is converted only
    // when the callback reads it. The callback returns false to stop.
    using RowViewFn = std::function<bool(const RowView &row)>;
    bool forEachRowView(const QString &jetSql, const RowViewFn &fn, QStringList *columns = nullptr);
    // Statements that come from stored data (analyses, imported files) run only when
    // they are one SELECT that cannot write; anything else is refused before it
    // runs, with lastError().code SQLITE_AUTH.
    bool selectReadOnly(const QString &jetSql, ResultSet &out);
    bool forEachRowViewReadOnly(const QString &jetSql, const RowViewFn &fn, QStringList *columns = nullptr);
    // Whether the statement is such a SELECT, without running it.
    bool isReadOnlySelect(const QString &jetSql);
    // One statement. rowsChanged receives sqlite3_changes().
    bool execute(const QString &jetSql, int *rowsChanged = nullptr);
    // One statement with its values beside the text: each ? outside quotes,
    // brackets and #dates# takes the next value and means what that value's
    // literal would mean in its place. A write run again with values of the same
    // classes is bound to its prepared statement without reading any text.
    bool execute(const QString &jetSql, const std::vector<SqlParam> &values, int *rowsChanged = nullptr);
    // Native SQLite text, no translation (schema steps, backups, benchmarks). On a
    // server the text is read as Jet SQL (the starting content is written so).
    bool executeNative(const QString &sqliteSql);

    // Nested transactions are savepoints. Returns false when it could not begin.
    bool begin();
    // The outermost transaction taking the write lock at once (BEGIN IMMEDIATE),
    // so that nothing another program writes can slip in between a read and the
    // writes that depend on it. False inside a running transaction.
    bool beginImmediate();
    bool commit();
    void rollback();
    int transactionDepth() const;

    // The translation that execute/select would run, for diagnostics and benchmarks.
    Translation translate(const QString &jetSql);

    const EngineError &lastError() const { return m_error; }
    void restoreError(const EngineError &e) { m_error = e; }
    Clock &clock() { return m_clock; }
    // Consulted before every statement (reads and writes) and before the outermost
    // commit ("COMMIT"); a statement it answers false for fails as if the database
    // had refused it. Lets tests make any step of a save fail.
    using StatementHook = std::function<bool(const QString &jetSql)>;
    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }
    ColumnKind columnKind(const QString &table, const QString &column) const;
    // A long text (memo) column: text to every statement, wider in lists.
    bool isMemoColumn(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;
    int schemaVersion() const;

    // Consistent copy of the open database into another file (see FileBackup): a
    // failure leaves the target as it was; failure says why. Refused on a server,
    // whose backups are the server's own job.
    bool backupTo(const QString &targetFile, BackupFailure *failure = nullptr);

    // Hides from every statement on this connection the rows of a table whose
    // column holds none of the given values (NULL included): a temporary view of
    // the table's name, read before the table. Writes to the table then fail on
    // this connection. False for names that are not plain identifiers.
    bool restrictRows(const QString &table, const QString &column, const QList<qint64> &allowed);
    // Shows every row of the table again.
    bool liftRestriction(const QString &table);
    QStringList restrictedTables() const;

    // Makes the statement running on this connection stop with an error (safe
    // from another thread while the connection is open).
    void interrupt();

    // The SQLite handle; null on a server.
    sqlite3 *nativeHandle() const { return m_db; }
    // Drops cached translations, statements and column kinds (after DDL).
    void schemaChanged();

    // Asked every few thousand steps of a running statement; true stops it, and
    // the statement fails with wasInterrupted(). Empty: statements run to the end.
    void setInterruptCheck(std::function<bool()> check);
    bool wasInterrupted() const;

private:
    Connection();
    bool applySchema(const SchemaDefinition &schema, int fromVersion, QString *error);
    bool configure(QString *error);
    // kinds: the result columns' kinds, valid until the next prepare.
    sqlite3_stmt *prepare(const QString &jetSql, bool *isDdl, const std::vector<ColumnKind> **kinds = nullptr);
    // A cached (or newly prepared and cached) statement of native text with the
    // values bound; typed and kinds as for prepare's result columns.
    sqlite3_stmt *prepareNative(const QString &nativeSql, const std::vector<QVariant> &values, const QString &jetSql,
                                const std::vector<ColumnKind> &typed, const std::vector<ColumnKind> **kinds);
    // Steps a write to its end and resets it (finalises a DDL statement).
    bool finishWrite(sqlite3_stmt *st, const QString &jetSql, bool ddl, int *rowsChanged);
    bool executeText(const QString &jetSql, int *rowsChanged);
    bool step(sqlite3_stmt *stmt, const RowViewFn &fn, QStringList *columns, const std::vector<ColumnKind> &kinds);
    bool run(const QString &jetSql, const RowViewFn &fn, QStringList *columns, bool readOnly = false);
    // Refuses (and finalises a DDL statement) unless st is one read-only SELECT.
    bool admitReadOnly(sqlite3_stmt *st, bool ddl, const QString &jetSql);
    const Translation &runTranslation(const QString &jetSql, Translation &scratch);
    void setError(int code, const QString &message, const QString &jet, const QString &native);
    bool refusedByHook(const QString &jetSql);

    sqlite3 *m_db = nullptr;
    QString m_path;
    Clock m_clock;
    EngineError m_error;
    int m_depth = 0;
    StatementHook m_hook;
    bool m_immediate = false;   // the outermost level was BEGIN IMMEDIATE
    std::unique_ptr<ConnectionTypes> m_types;
    std::unique_ptr<JetTranslator> m_translator;
    std::unique_ptr<StatementCache> m_statements;
    std::unique_ptr<ParamStatements> m_params;
    QHash<QString, Translation> m_translations;   // as run: writes with bound values
    std::vector<ColumnKind> m_ddlKinds;
    QHash<QString, Translation> m_texts;          // as shown by translate(), values written in
    std::function<bool()> m_interrupt;
    std::unique_ptr<PgConnection> m_pg;      // set when the database is on a server
    std::unique_ptr<PgServer> m_server;
    QString m_schemaName;                    // the server's schema version is kept by name
    // The server's error as this connection's, after a handed-on operation.
    bool fromServer(bool ok);
};

// Makes a Transaction roll back unless committed (scope guard).
class Transaction {
public:
    enum Kind { Nested, Immediate };
    explicit Transaction(Connection &c, Kind kind = Nested)
        : m_c(c), m_active(kind == Immediate ? c.beginImmediate() : c.begin()) {}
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
