// One connection to a studio database on a PostgreSQL server (libpq): runs Jet
// SQL text through the translator for PostgreSQL, keeps translations and
// prepared statements, pushes a pinned clock to the server.
#pragma once
#include "engine/Clock.h"
#include "engine/ColumnKind.h"
#include "engine/EngineError.h"
#include "engine/JetTranslator.h"
#include "engine/ResultSet.h"
#include "engine/RowView.h"

#include <QHash>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>
#include <QString>
#include <memory>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace tyke {

class PgTranslator;
class PgTypes;

// Where the server is; an empty password lets libpq read ~/.pgpass.
struct PgServer {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // The PostgreSQL schema holding this database's tables; empty: public. A second
    // database of the studio (the SMS one) shares the server database in its own.
    QString schema;
};

class PgConnection {
public:
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects and makes sure the collations and jet_* functions are there.
    static std::unique_ptr<PgConnection> open(const PgServer &server, QString *error = nullptr);

    // Creates the schema when missing and puts it first on this session's search
    // path (public stays behind it for the jet_* functions and the collations), so
    // the same statements find its tables. A plain lower-case name other than public.
    bool useSchema(const QString &pgSchema);

    bool select(const QString &jetSql, ResultSet &out);
    // Streams the rows one at a time as the server sends them (nothing is
    // materialised); the callback returns false to stop, and may run other
    // statements on this connection meanwhile (the rest of the result is then
    // read ahead). readOnly: only one SELECT runs, inside a read-only
    // transaction or savepoint; anything else is refused with SQLITE_AUTH.
    using RowViewFn = std::function<bool(const RowView &row)>;
    bool forEachRowView(const QString &jetSql, const RowViewFn &fn, QStringList *columns = nullptr,
                        bool readOnly = false);
    // Whether the statement is one SELECT, without running it.
    bool isReadOnlySelect(const QString &jetSql);
    // One statement; rowsChanged receives the number of rows it changed.
    bool execute(const QString &jetSql, int *rowsChanged = nullptr);
    // Native PostgreSQL text, no translation; several statements may be given.
    bool executeNative(const QString &sql);
    bool selectNative(const QString &sql, ResultSet &out);

    // Nested transactions are savepoints.
    bool begin();
    bool commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The next free ID of a table (MAX(ID) + 1, 1 for an empty table; 0 on
    // failure). Inside a transaction it holds the table's ID lock until that
    // transaction ends, so two desks can never be handed the same ID: the second
    // waits for the first to commit and then sees its rows. Outside a
    // transaction it cannot promise that and refuses.
    qint64 nextId(const QString &table);

    // How the server spells a table or column name given in any case.
    QString canonicalName(const QString &name) const;
    // Tables and their columns (as spelled, in stored order).
    QStringList tables() const;
    std::vector<QString> columnsOf(const QString &table) const;

    Translation translate(const QString &jetSql);
    const EngineError &lastError() const { return m_error; }
    void restoreError(const EngineError &e) { m_error = e; }
    Clock &clock() { return *m_clock; }
    // Reads NOW() from another clock (the Connection's that owns this one).
    void useClock(Clock *clock) { m_clock = clock ? clock : &m_ownClock; }
    ColumnKind columnKind(const QString &table, const QString &column) const;
    // A long text column (text without a length on the server).
    bool isMemoColumn(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;

    // Hides the rows of a table whose column holds none of the values, for this
    // connection only (a temporary view of the table's name that cannot be
    // written through); names must be plain identifiers.
    bool restrictRows(const QString &table, const QString &column, const QList<qint64> &allowed);
    bool liftRestriction(const QString &table);
    QStringList restrictedTables();

    // Stops the statement running on this connection (safe from any thread).
    void interrupt();
    // Asked while a statement runs (every few thousand rows, and while the
    // server is still working); true cancels it, and it fails with wasInterrupted().
    void setInterruptCheck(std::function<bool()> check) { m_interruptCheck = std::move(check); }
    bool wasInterrupted() const;
    // Drops cached translations, statements and column kinds (after DDL).
    void schemaChanged();
    pg_conn *nativeHandle() const { return m_pg; }

private:
    struct Stream;
    PgConnection();
    bool run(const QString &jetSql, ResultSet *out, int *rowsChanged);
    bool runNative(const QString &native, const std::vector<QVariant> &values, bool prepare, const QString &jetSql,
                   const std::vector<ColumnKind> &kinds, ResultSet *out, int *rowsChanged);
    // Sends one statement (prepared when asked); false with the error set.
    bool send(const QString &native, const std::vector<QVariant> &values, bool prepare, const QString &jetSql,
              bool singleRow);
    // The next result of the statement sent, waiting for it while asking the interrupt check.
    pg_result *nextResult();
    // Reads the rest of a streaming result ahead, so that another statement can be sent.
    void settle();
    const Translation *translationFor(const QString &jetSql, bool bindValues, Translation &scratch);
    bool pushClock();
    void setError(const QString &message, const QString &jet, const QString &native, int code = 1);
    void setError(const pg_result *r, const QString &jet, const QString &native);

    pg_conn *m_pg = nullptr;
    pg_cancel *m_cancel = nullptr;
    std::mutex m_cancelMutex;
    std::atomic<bool> m_cancelled{false};
    std::function<bool()> m_interruptCheck;
    Stream *m_stream = nullptr;   // the streaming read in progress, if any
    Clock m_ownClock;
    Clock *m_clock = &m_ownClock;
    EngineError m_error;
    int m_depth = 0;
    QString m_pushedClock;   // the value of tyke.now the server has
    std::unique_ptr<PgTypes> m_types;
    std::unique_ptr<PgTranslator> m_translator;
    QHash<QString, Translation> m_translations;
    QHash<QString, QByteArray> m_prepared;   // native text -> statement name
    int m_nextStatement = 0;
};

} // namespace tyke
