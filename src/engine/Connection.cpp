/*
 * Runs Jet SQL on a local SQLite file or, when m_pg is set, hands the call to a PostgreSQL
 * connection and copies its error back. On a file, a statement is translated, prepared through a
 * cache and stepped, and its rows go to a callback. Translations, statements, parameter shapes and
 * column kinds are cached side by side, and schemaChanged() empties them together, so it has to
 * follow whatever alters the schema. Opening a file configures the connection before the schema
 * steps run. Transactions nest as numbered savepoints, except an outermost one started by
 * beginImmediate().
 */
#include "engine/Connection.h"

#include "engine/ChineseCollation.h"
#include "engine/FileBackup.h"

#include "engine/JetFunctions.h"
#include "engine/JetDate.h"
#include "engine/ParamStatements.h"
#include "engine/PgConnection.h"
#include "engine/PgSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSaveFile>
#include <ctime>
#include <list>
#include <sqlite3.h>
#include <unordered_map>

namespace tyke {

// Column kinds read from the database's own declared types, cached per table.
class ConnectionTypes : public TypeCatalog {
public:
    // Keeps a reference to the handle pointer, not its value: the Connection constructor builds
    // this object before sqlite3_open_v2 fills m_db, and load() has to see the handle stored
    // later.
    explicit ConnectionTypes(sqlite3 *&db) : m_db(db) {}
    ColumnKind kindOf(const QString &table, const QString &column) const override
    {
        const Table *t = load(table);
        if (!t)
            return ColumnKind::Unknown;
        // Statements mostly spell names as declared: try that before folding case.
        auto it = t->kinds.constFind(column);
        if (it != t->kinds.constEnd())
            return *it;
        // load() files each column under its declared and its lower-case spelling, so a column
        // declared "CustName" and asked for as "CUSTNAME" misses above and is found here as
        // "custname".
        return t->kinds.value(column.toLower(), ColumnKind::Unknown);
    }
    bool hasTable(const QString &table) const override { return load(table) != nullptr; }
    bool isMemo(const QString &table, const QString &column) const
    {
        const Table *t = load(table);
        return t && t->memo.contains(column.toLower());
    }
    std::vector<QString> columnsOf(const QString &table) const override
    {
        const Table *t = load(table);
        return t ? t->order : std::vector<QString>();
    }
    // Pointers from load() point into this hash and are dead after the call.
    void clear() { m_tables.clear(); }

private:
    // kinds can hold two keys for one column, so its size is not the column count; order has one
    // entry per column, in the sequence SQLite reports them.
    struct Table {
        QHash<QString, ColumnKind> kinds;
        std::vector<QString> order;
        QSet<QString> memo; // lower-case names of long texts (a kind of text to the translator)
    };
    // Looks the table up by exact spelling, then in lower case, then in the database. A name
    // without columns is remembered as an empty optional, so asking again costs no query, but a
    // table created later is seen only after clear(). Use the returned pointer before the next
    // load(), because an insert may move the entries.
    const Table *load(const QString &table) const
    {
        auto exact = m_tables.constFind(table);
        if (exact != m_tables.constEnd())
            return exact->has_value() ? &**exact : nullptr;
        const QString key = table.toLower();
        auto it = m_tables.find(key);
        if (it != m_tables.end()) {
            if (key == table)
                return it->has_value() ? &**it : nullptr;
            // Copied out first: insert() may regrow the hash and move the entry the iterator
            // refers to.
            const std::optional<Table> copy = *it;
            auto ins = m_tables.insert(table, copy);   // remember this spelling too
            return ins->has_value() ? &**ins : nullptr;
        }
        std::optional<Table> t;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "SELECT name, type FROM pragma_table_info(?1)";
        if (m_db && sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!t)
                    t.emplace();
                const QString col = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                const ColumnKind kind = columnKindFromDeclaredType(type);
                t->kinds.insert(col.toLower(), kind);
                t->kinds.insert(col, kind);
                t->order.push_back(col);
                if (type.contains(QLatin1String("LONGTEXT"), Qt::CaseInsensitive)
                    || type.contains(QLatin1String("MEMO"), Qt::CaseInsensitive))
                    t->memo.insert(col.toLower());
            }
        }
        // Also reached when prepare failed; st is then null and finalize does nothing.
        sqlite3_finalize(st);
        if (key != table)
            m_tables.insert(key, t);
        auto ins = m_tables.insert(table, t);
        return ins->has_value() ? &**ins : nullptr;
    }
    sqlite3 *&m_db;
    mutable QHash<QString, std::optional<Table>> m_tables;
};

// Prepared statements by native text, least recently used dropped first, each
// with the kinds of its result columns once read (they do not change between runs).
class StatementCache {
public:
    // pos points at this entry's text in the recency list, so a hit can be moved to the front
    // without searching the list. kinds and names are filled on first need, each with a flag,
    // since an empty list is a valid answer too.
    struct Entry {
        sqlite3_stmt *stmt = nullptr;
        std::list<QString>::iterator pos;
        std::vector<ColumnKind> kinds;
        bool kindsKnown = false;
        QStringList names; // of the result columns, shared with every caller that asks
        bool namesKnown = false;
    };
    explicit StatementCache(size_t capacity) : m_capacity(capacity) {}
    ~StatementCache() { clear(); }
    Entry *take(const QString &sql)
    {
        auto it = m_map.find(sql);
        if (it == m_map.end())
            return nullptr;
        // splice relinks the list node without copying the text, and pos stays valid.
        m_lru.splice(m_lru.begin(), m_lru, it->second.pos);
        return &it->second;
    }
    // Takes ownership of the statement. The text must not be in the cache yet, as an entry written
    // over would lose its statement unfinalized; prepareNative() calls this only after take()
    // found nothing.
    Entry *put(const QString &sql, sqlite3_stmt *stmt)
    {
        m_lru.push_front(sql);
        Entry &e = m_map[sql];
        e = Entry{};
        e.stmt = stmt;
        e.pos = m_lru.begin();
        m_byStatement[stmt] = &e;
        // With a capacity of 128, the 129th text pushes out the one at the back of the list. The
        // new entry stands at the front, so it is not the one dropped. The evicted statement is
        // finalized, and a pointer to it must not be used again.
        while (m_map.size() > m_capacity) {
            // A copy, because pop_back() destroys the list's own string before the map is searched
            // with it.
            const QString victim = m_lru.back();
            m_lru.pop_back();
            auto v = m_map.find(victim);
            m_byStatement.erase(v->second.stmt);
            sqlite3_finalize(v->second.stmt);
            m_map.erase(v);
        }
        return &e;
    }
    // The entry of a statement this cache holds, or nothing (a statement not kept).
    Entry *of(sqlite3_stmt *stmt)
    {
        auto it = m_byStatement.find(stmt);
        return it == m_byStatement.end() ? nullptr : it->second;
    }
    // Finalizes the statements held here; a handle obtained from the cache earlier must not be
    // stepped or reset afterwards.
    void clear()
    {
        for (auto &e : m_map)
            sqlite3_finalize(e.second.stmt);
        m_map.clear();
        m_lru.clear();
        m_byStatement.clear();
    }

private:
    struct Hash {
        size_t operator()(const QString &s) const { return qHash(s); }
    };
    size_t m_capacity;
    std::list<QString> m_lru;
    std::unordered_map<QString, Entry, Hash> m_map;
    // Lets step(), which is handed only the statement, find the entry with the kept column names.
    std::unordered_map<sqlite3_stmt *, Entry *> m_byStatement; // entries stay where they are
};

namespace {

// sqlite3_errmsg describes the latest call on the connection, so the text has to be fetched before
// another call replaces it.
QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
}

bool looksLikeSqliteFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header is 15 visible characters and a zero byte. The explicit length of 16 keeps that
    // zero in the comparison, and a shorter or empty file gives fewer bytes and compares unequal.
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3\0", 16);
}

} // namespace

// The translator is built on *m_types. Members are initialised in the order the class declares
// them, so m_types has to be declared ahead of m_translator.
Connection::Connection()
    : m_types(std::make_unique<ConnectionTypes>(m_db)),
      m_translator(std::make_unique<JetTranslator>(*m_types)),
      m_statements(std::make_unique<StatementCache>(128)),
      m_params(std::make_unique<ParamStatements>())
{
}

Connection::~Connection()
{
    // The statements go first: sqlite3_close_v2 keeps a connection alive until its last statement
    // is finalized, and the cache's own destructor runs only after this body.
    m_statements->clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Takes over the server's error on success as well as on failure, and passes the result through so
// that callers can return it in one line.
bool Connection::fromServer(bool ok)
{
    m_error = m_pg->lastError();
    return ok;
}

int Connection::transactionDepth() const
{
    // On a server the depth is kept by m_pg; m_depth counts levels on a file only.
    return m_pg ? m_pg->transactionDepth() : m_depth;
}

namespace {
// Every date cell becomes a local QDateTime, and glibc re-reads the time zone file
// for each conversion unless TZ names it; naming the same zone once keeps the
// values and drops a system call per cell.
void pinLocalTimeZone()
{
    // The static initialiser runs once per process, at the first configure(). A TZ that already
    // has a value is left alone.
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("TZ")) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
        return true;
    }();
    (void)done;
}
} // namespace

// Has to succeed before translated SQL runs, since it supplies the functions and collations that
// SQL may use. Most of these settings belong to the connection and not to the file, so each
// opening path calls it.
bool Connection::configure(QString *error)
{
    pinLocalTimeZone();
    // Double-quoted strings are translated to literals; SQLite must not guess.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 10000);
    if (!registerJetFunctions(m_db, &m_clock) || !collation::registerOn(m_db)) {
        if (error)
            *error = QStringLiteral("cannot register functions: ") + sqliteMessage(m_db);
        return false;
    }
    char *msg = nullptr;
    // WAL lets readers go on while one connection writes, and synchronous=FULL syncs the log at
    // each commit. WAL mode is recorded in the file itself, so this line can write to the
    // database.
    if (sqlite3_exec(m_db, "PRAGMA foreign_keys=OFF; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(msg ? msg : "configure failed");
        sqlite3_free(msg);
        return false;
    }
    return true;
}

int Connection::schemaVersion() const
{
    if (m_pg)
        return pgSchemaVersion(*m_pg, m_schemaName);
    sqlite3_stmt *st = nullptr;
    // -1 stands for a version that could not be read, and open() takes it as "not a database". 0
    // is what SQLite reports for a file whose version was never set.
    int v = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Runs the pending schema steps, the content callback and the new version number inside one
// Transaction that is committed only at the end. With fromVersion 2 and steps 1 to 4, it runs
// steps 3 and 4, calls content with 2 and 4, and writes 4. A schema at or below fromVersion
// changes nothing and counts as success.
bool Connection::applySchema(const SchemaDefinition &schema, int fromVersion, QString *error)
{
    if (fromVersion >= schema.version())
        return true;
    Transaction tx(*this);
    if (!tx.isActive()) {
        if (error)
            *error = m_error.message;
        return false;
    }
    for (const Migration &m : schema.migrations) {
        if (m.version <= fromVersion)
            continue;
        char *msg = nullptr;
        const QByteArray ddl = m.ddl.toUtf8();
        if (sqlite3_exec(m_db, ddl.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("schema step %1: %2").arg(m.version).arg(QString::fromUtf8(msg ? msg : ""));
            sqlite3_free(msg);
            return false;
        }
    }
    // The content callback runs SQL through this connection, so kinds and statements cached before
    // the new tables existed have to go first.
    schemaChanged();
    if (schema.content && !schema.content(*this, fromVersion, schema.version())) {
        if (error)
            *error = QStringLiteral("starting content: ") + m_error.message + QStringLiteral(" [") + m_error.jetSql + QLatin1Char(']');
        return false;
    }
    const QByteArray setVersion = QByteArray("PRAGMA user_version=") + QByteArray::number(schema.version());
    if (sqlite3_exec(m_db, setVersion.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(m_db);
        return false;
    }
    return tx.commit();
}

// Opens the database at path, creating it if the file is missing and bringing an older one up to
// the schema. The status starts as Failed, so an early return reports that unless a more exact
// value was set; status and error may both be null.
std::unique_ptr<Connection> Connection::open(const QString &path, const SchemaDefinition &schema,
                                             OpenStatus *status, QString *error)
{
    auto setStatus = [&](OpenStatus s) { if (status) *status = s; };
    setStatus(OpenStatus::Failed);
    const QFileInfo fi(path);
    if (!fi.exists()) {
        // Build the new file under a temporary name and rename it into place:
        // a crash or a failed step never leaves a half-created database.
        if (!QDir().mkpath(fi.absolutePath())) {
            if (error)
                *error = QStringLiteral("cannot create folder ") + fi.absolutePath();
            return nullptr;
        }
        const QString temp = fi.absoluteFilePath() + QStringLiteral(".creating");
        // Leftovers of an interrupted creation are removed, with their log files, so that SQLite
        // does not find an old log beside the new file.
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
        {
            // The enclosing block ends this connection, and so closes the file, before the rename
            // below.
            std::unique_ptr<Connection> c(new Connection);
            const QByteArray p = temp.toUtf8();
            if (sqlite3_open_v2(p.constData(), &c->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
                || !c->configure(error)) {
                // configure() fills in its own message; an empty one means that the open call
                // failed, and then SQLite's text is used.
                if (error && error->isEmpty())
                    *error = sqliteMessage(c->m_db);
                // Closed before the removal, so the file is no longer held open by this process.
                c.reset();
                QFile::remove(temp);
                return nullptr;
            }
            if (!c->applySchema(schema, 0, error)) {
                c.reset();
                QFile::remove(temp);
                QFile::remove(temp + QStringLiteral("-wal"));
                QFile::remove(temp + QStringLiteral("-shm"));
                return nullptr;
            }
            // Fold the log into the file before it is renamed.
            sqlite3_exec(c->m_db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        }
        if (!QFile::rename(temp, fi.absoluteFilePath())) {
            QFile::remove(temp);
            if (error)
                *error = QStringLiteral("cannot move the new database into place");
            return nullptr;
        }
        QFile::remove(temp + QStringLiteral("-wal"));
        QFile::remove(temp + QStringLiteral("-shm"));
        // Opens the finished file by the ordinary path. It now exists and carries the current
        // version, so no schema step runs; the inner call reports Opened, which is changed to
        // Created here.
        auto c = open(path, schema, status, error);
        if (c)
            setStatus(OpenStatus::Created);
        return c;
    }

    // An existing file has to carry the SQLite header, so an empty file at this path is refused
    // and not filled in.
    if (!looksLikeSqliteFile(path)) {
        setStatus(OpenStatus::NotADatabase);
        if (error)
            *error = QStringLiteral("not a database: ") + path;
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection);
    c->m_path = fi.absoluteFilePath();
    const QByteArray p = c->m_path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &c->m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(c->m_db);
        return nullptr;
    }
    // SQLite reads the file lazily, so this is the first real test of its content. It has to come
    // before configure(), which may switch the file to WAL: a file that is refused here is left as
    // it was.
    const int version = c->schemaVersion();
    if (version < 0) {
        setStatus(OpenStatus::NotADatabase);
        if (error)
            *error = sqliteMessage(c->m_db);
        return nullptr;
    }
    // The schema has steps upwards only. A file at version 7 opened with a schema at version 5 is
    // refused before anything is written.
    if (version > schema.version()) {
        setStatus(OpenStatus::TooNew);
        if (error)
            *error = QStringLiteral("database version %1 is newer than %2").arg(version).arg(schema.version());
        return nullptr;
    }
    if (version == 0) {
        // An SQLite file that was never ours: do not write into it.
        sqlite3_stmt *st = nullptr;
        int tables = 0;
        if (sqlite3_prepare_v2(c->m_db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            tables = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // The count covers indexes and views as well as tables. A database with no entries at all
        // passes and gets the schema steps from version 0.
        if (tables > 0) {
            setStatus(OpenStatus::NotADatabase);
            if (error)
                *error = QStringLiteral("not a studio database: ") + path;
            return nullptr;
        }
    }
    if (!c->configure(error))
        return nullptr;
    if (!c->applySchema(schema, version, error))
        return nullptr;
    setStatus(OpenStatus::Opened);
    return c;
}

// Leaves m_path empty, which is how openAnother() recognises a database that no second connection
// can reach.
std::unique_ptr<Connection> Connection::openInMemory(const SchemaDefinition &schema, QString *error)
{
    std::unique_ptr<Connection> c(new Connection);
    if (sqlite3_open_v2(":memory:", &c->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return nullptr;
    if (!c->configure(error) || !c->applySchema(schema, 0, error))
        return nullptr;
    return c;
}

// Opens a file without creating it, checking its version or running schema steps, so the caller
// has to know that the schema is already current. openAnother() uses it for a further connection
// to the same file.
std::unique_ptr<Connection> Connection::openExisting(const QString &path, QString *error)
{
    if (path.isEmpty() || !looksLikeSqliteFile(path)) {
        if (error)
            *error = QStringLiteral("not a database: ") + path;
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection);
    c->m_path = QFileInfo(path).absoluteFilePath();
    const QByteArray p = c->m_path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &c->m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(c->m_db);
        return nullptr;
    }
    if (!c->configure(error))
        return nullptr;
    return c;
}

namespace {
// Identity columns number on from the rows written with their own IDs.
const char kResetIdentities[] =
    "DO $$ DECLARE r record; m bigint; BEGIN "
    "FOR r IN SELECT table_name, column_name FROM information_schema.columns "
    "WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP "
    "EXECUTE format('SELECT MAX(%I) FROM %I', r.column_name, r.table_name) INTO m; "
    "IF m IS NOT NULL THEN PERFORM setval(pg_get_serial_sequence(format('%I', r.table_name), r.column_name), m); END IF; "
    "END LOOP; END $$";
} // namespace

// The server counterpart of open(): applyPgSchema brings the schema up to date and calls back for
// the starting content. That content needs a working Connection, so the object is fully set up
// before the schema is applied.
std::unique_ptr<Connection> Connection::openServer(const PgServer &server, const SchemaDefinition &schema,
                                                   OpenStatus *status, QString *error)
{
    auto setStatus = [&](OpenStatus s) { if (status) *status = s; };
    setStatus(OpenStatus::Failed);
    QString why;
    std::unique_ptr<PgConnection> pg = PgConnection::open(server, &why);
    if (!pg) {
        if (error)
            *error = why;
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection);
    c->m_pg = std::move(pg);
    // A copy of the connection settings is kept so that openAnother() can connect again.
    c->m_server = std::make_unique<PgServer>(server);
    c->m_schemaName = schema.name;
    c->m_pg->useClock(&c->m_clock);
    // Gives the callback the Connection itself while c still owns it.
    Connection &self = *c;
    int found = -1;
    const bool ok = applyPgSchema(*c->m_pg, schema, &found, &why, [&](int fromVersion, QString *contentError) {
        if (schema.content && !schema.content(self, fromVersion, schema.version())) {
            *contentError = QStringLiteral("starting content: ") + self.m_error.message + QStringLiteral(" [")
                            + self.m_error.jetSql + QLatin1Char(']');
            return false;
        }
        // Rows inserted with their own IDs do not advance an identity sequence. This sets each one
        // to the highest ID present: with 40 as the maximum, the next generated ID is 41. Empty
        // tables are left alone.
        if (!self.m_pg->executeNative(QString::fromLatin1(kResetIdentities))) {
            *contentError = self.m_pg->lastError().message;
            return false;
        }
        return true;
    });
    // Done after failure too, before the result is looked at.
    c->schemaChanged();
    if (!ok) {
        if (found > schema.version())
            setStatus(OpenStatus::TooNew);
        if (error)
            *error = why;
        return nullptr;
    }
    // A found version of 0 means that the schema was built from nothing, so the caller is told
    // Created.
    setStatus(found == 0 ? OpenStatus::Created : OpenStatus::Opened);
    return c;
}

// Opens a second, independent connection to the same database, with its own caches, clock and
// transactions. The hook, the interrupt check and a fixed time are not carried over, nor are the
// temp views of restrictRows() on a file.
std::unique_ptr<Connection> Connection::openAnother(QString *error) const
{
    if (m_server) {
        QString why;
        std::unique_ptr<PgConnection> pg = PgConnection::open(*m_server, &why);
        if (!pg) {
            if (error)
                *error = why;
            return nullptr;
        }
        std::unique_ptr<Connection> c(new Connection);
        c->m_pg = std::move(pg);
        c->m_server = std::make_unique<PgServer>(*m_server);
        c->m_schemaName = m_schemaName;
        c->m_pg->useClock(&c->m_clock);
        return c;
    }
    // Opening such a name again would give a separate, empty database instead of this one.
    if (m_path.isEmpty() || m_path == QLatin1String(":memory:") || m_path.startsWith(QLatin1String("file::memory"))) {
        if (error)
            *error = QStringLiteral("a private in-memory database cannot be opened again");
        return nullptr;
    }
    return openExisting(m_path, error);
}

namespace {
// A non-zero return makes SQLite stop the running statement with SQLITE_INTERRUPT, the code
// wasInterrupted() looks for.
int askInterrupt(void *arg)
{
    const auto *check = static_cast<const std::function<bool()> *>(arg);
    return (*check)() ? 1 : 0;
}
} // namespace

void Connection::setInterruptCheck(std::function<bool()> check)
{
    if (m_pg) {
        m_pg->setInterruptCheck(std::move(check));
        return;
    }
    // Stored in the member first, because SQLite is given its address and calls through it for as
    // long as the handler is set. An empty function takes the handler away.
    m_interrupt = std::move(check);
    // The check is asked about once per 4000 virtual machine instructions, so it should be quick.
    if (m_interrupt)
        sqlite3_progress_handler(m_db, 4000, askInterrupt, &m_interrupt);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool Connection::wasInterrupted() const
{
    if (m_pg)
        return m_pg->wasInterrupted();
    // Reads the last error, so the answer holds only until the next call that clears or replaces
    // it.
    return m_error.code == SQLITE_INTERRUPT;
}

void Connection::setError(int code, const QString &message, const QString &jet, const QString &native)
{
    m_error.code = code;
    m_error.message = message;
    m_error.jetSql = jet;
    m_error.nativeSql = native;
}

// The hook returns true to let a statement pass, and without a hook everything passes. commit()
// asks it too, with the text "COMMIT".
bool Connection::refusedByHook(const QString &jetSql)
{
    if (!m_hook || m_hook(jetSql))
        return false;
    setError(SQLITE_ABORT, QStringLiteral("statement refused by the connection's hook"), jetSql, QString());
    return true;
}

// Empties the caches that depend on the schema and finalizes the kept statements. Statement
// handles, kinds pointers and translation references taken earlier are invalid afterwards, so it
// must not run between prepare() and the last use of its result.
void Connection::schemaChanged()
{
    if (m_pg)
        m_pg->schemaChanged();
    m_statements->clear();
    m_params->clear();
    m_translations.clear();
    m_texts.clear();
    m_types->clear();
    m_translator->clearCache();
}

Translation Connection::translate(const QString &jetSql)
{
    if (m_pg)
        return m_pg->translate(jetSql);
    auto run = m_translations.constFind(jetSql);
    // An entry with separate values has placeholders in its text and would not show them, so only
    // one without values serves here.
    if (run != m_translations.constEnd() && run->values.empty())
        return *run;
    auto it = m_texts.constFind(jetSql);
    if (it != m_texts.constEnd())
        return *it;
    // The text with its values written in, as a reader of diagnostics wants it.
    Translation t = m_translator->translate(jetSql);
    if (t.ok() && !t.isDdl) {
        // The whole cache is dropped instead of single entries. It can grow to 4097 texts; the
        // next new one clears it and starts again at 1.
        if (m_texts.size() > 4096)
            m_texts.clear();
        m_texts.insert(jetSql, t);
    }
    return t;
}

// What prepare runs: writes with their values as parameters, kept by Jet text.
const Translation &Connection::runTranslation(const QString &jetSql, Translation &scratch)
{
    // The result refers to a kept entry or to the caller's scratch. scratch therefore has to
    // outlive it, and no other translation may be kept or cleared while it is in use.
    auto it = m_translations.constFind(jetSql);
    if (it != m_translations.constEnd())
        return *it;
    scratch = m_translator->translate(jetSql, true);
    // A write whose values are bound is found again by its shape, which costs less
    // than keeping every text of a bulk write (thousands of inserts that never repeat).
    if (!scratch.ok() || scratch.isDdl || !scratch.values.empty())
        return scratch;
    if (m_translations.size() > 4096)
        m_translations.clear();
    return *m_translations.insert(jetSql, scratch);
}

namespace {
// One statement per call: trailing text other than blanks and ';' is refused,
// so a value can never smuggle a second statement in.
bool onlyStatement(const char *tail)
{
    if (!tail)
        return true;
    QByteArray rest(tail);
    rest = rest.trimmed();
    // After "SELECT 1; ;" the tail is " ;", which shrinks to nothing and passes. After "SELECT 1;
    // DELETE FROM t" text remains and the statement is refused, and so is one followed by a
    // comment.
    while (rest.startsWith(';'))
        rest = rest.mid(1).trimmed();
    return rest.isEmpty();
}

// Whole numbers and doubles keep their type, and other values are bound as text. It stops at the
// first failure, for instance when there are more values than placeholders.
bool bindValues(sqlite3_stmt *st, const std::vector<QVariant> &values)
{
    int rc = SQLITE_OK;
    for (size_t i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant &v = values[i];
        // SQLite numbers parameters from 1, the vector from 0.
        const int n = int(i) + 1;
        switch (v.typeId()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(st, n, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(st, n, v.toDouble());
            break;
        default: {
            const QByteArray s = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is gone when this case ends.
            rc = sqlite3_bind_text(st, n, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc == SQLITE_OK;
}
} // namespace

ColumnKind Connection::columnKind(const QString &table, const QString &column) const
{
    if (m_pg)
        return m_pg->columnKind(table, column);
    return m_types->kindOf(table, column);
}

bool Connection::isMemoColumn(const QString &table, const QString &column) const
{
    if (m_pg)
        return m_pg->isMemoColumn(table, column);
    return m_types->isMemo(table, column);
}

bool Connection::hasTable(const QString &table) const
{
    if (m_pg)
        return m_pg->hasTable(table);
    return m_types->hasTable(table);
}

namespace {
// Result column kinds: declared ones, and dates and money the translator typed where SQLite has no declaration.
void resolveKinds(sqlite3_stmt *st, const std::vector<ColumnKind> &typed, std::vector<ColumnKind> &kinds)
{
    const int n = sqlite3_column_count(st);
    kinds.assign(size_t(n), ColumnKind::Unknown);
    for (int i = 0; i < n; ++i) {
        // SQLite gives a declared type only for a plain table column. In "SELECT Price, NOW(),
        // COUNT(*)" with Price declared CURRENCY, the first is Money by declaration and the second
        // Date from the translator, while the third stays Unknown.
        if (const char *decl = sqlite3_column_decltype(st, i))
            kinds[size_t(i)] = columnKindFromDeclaredType(QString::fromUtf8(decl));
        else if (size_t(i) < typed.size() && (typed[size_t(i)] == ColumnKind::Date || typed[size_t(i)] == ColumnKind::Money))
            kinds[size_t(i)] = typed[size_t(i)];   // a computed date (NOW(), DATEADD, …) or sum of money
    }
}
} // namespace

// Translates Jet text and returns a statement with its values bound, ready to step. Ownership
// depends on *isDdl: a DDL statement belongs to the caller, who finalizes it; another one belongs
// to the cache and is only reset. On failure it returns null with m_error set, and *kinds is left
// unset.
sqlite3_stmt *Connection::prepare(const QString &jetSql, bool *isDdl, const std::vector<ColumnKind> **kinds)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("database is not open"), jetSql, QString());
        return nullptr;
    }
    Translation scratch;
    const Translation &t = runTranslation(jetSql, scratch);
    *isDdl = t.isDdl;
    if (!t.ok()) {
        setError(SQLITE_ERROR, t.error, jetSql, QString());
        return nullptr;
    }
    if (!t.isDdl)
        return prepareNative(t.sql, t.values, jetSql, t.columnKinds, kinds);
    // DDL stays out of the cache: it is followed by schemaChanged(), which would finalize it there
    // while the caller still held it.
    sqlite3_stmt *st = nullptr;
    const QByteArray native = t.sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, native.constData(), int(native.size()), 0, &st, &tail);
    if (rc != SQLITE_OK || !st) {
        // SQLite reports success but gives no statement when the text holds nothing but blanks or
        // comments; that case gets its own message.
        setError(rc == SQLITE_OK ? SQLITE_ERROR : rc, rc == SQLITE_OK ? QStringLiteral("empty statement") : sqliteMessage(m_db), jetSql, t.sql);
        sqlite3_finalize(st);
        return nullptr;
    }
    if (!onlyStatement(tail)) {
        setError(SQLITE_ERROR, QStringLiteral("more than one statement"), jetSql, t.sql);
        sqlite3_finalize(st);
        return nullptr;
    }
    if (!bindValues(st, t.values)) {
        setError(SQLITE_ERROR, sqliteMessage(m_db), jetSql, t.sql);
        sqlite3_finalize(st);
        return nullptr;
    }
    if (kinds) {
        // The kinds go into a member because the caller reads them through a pointer after this
        // call returns. The next DDL statement prepared with kinds overwrites them.
        resolveKinds(st, t.columnKinds, m_ddlKinds);
        *kinds = &m_ddlKinds;
    }
    return st;
}

// Finds or compiles a statement by its native text. The cache owns the result, so after a failed
// bind it is not finalized here; the next use resets it.
sqlite3_stmt *Connection::prepareNative(const QString &nativeSql, const std::vector<QVariant> &values, const QString &jetSql,
                                        const std::vector<ColumnKind> &typed, const std::vector<ColumnKind> **kinds)
{
    StatementCache::Entry *e = m_statements->take(nativeSql);
    if (e) {
        // Values can be bound only to a statement that is not in mid-run, so the reset comes
        // first. Clearing then sets the old parameters to NULL, so none carries over from the last
        // use.
        sqlite3_reset(e->stmt);
        sqlite3_clear_bindings(e->stmt);
    } else {
        sqlite3_stmt *st = nullptr;
        const QByteArray native = nativeSql.toUtf8();
        const char *tail = nullptr;
        // The persistent flag tells SQLite that the statement will be kept for a long time and
        // reused.
        const int rc = sqlite3_prepare_v3(m_db, native.constData(), int(native.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
        if (rc != SQLITE_OK || !st) {
            setError(rc == SQLITE_OK ? SQLITE_ERROR : rc, rc == SQLITE_OK ? QStringLiteral("empty statement") : sqliteMessage(m_db), jetSql, nativeSql);
            sqlite3_finalize(st);
            return nullptr;
        }
        if (!onlyStatement(tail)) {
            setError(SQLITE_ERROR, QStringLiteral("more than one statement"), jetSql, nativeSql);
            sqlite3_finalize(st);
            return nullptr;
        }
        e = m_statements->put(nativeSql, st);
    }
    if (kinds) {
        // Worked out on first request and kept with the statement, so typed matters only that one
        // time for a given text.
        if (!e->kindsKnown) {
            resolveKinds(e->stmt, typed, e->kinds);
            e->kindsKnown = true;
        }
        *kinds = &e->kinds;
    }
    if (!bindValues(e->stmt, values)) {
        setError(SQLITE_ERROR, sqliteMessage(m_db), jetSql, nativeSql);
        return nullptr;
    }
    return e->stmt;
}

// Steps through the rows and hands each one to fn. Column names are set before the first step, so
// they are there for an empty result and for one that fails midway. The statement is left reset on
// both ways out.
bool Connection::step(sqlite3_stmt *st, const RowViewFn &fn, QStringList *columns,
                      const std::vector<ColumnKind> &kinds)
{
    const int n = int(kinds.size());
    if (columns) {
        // A list asks for its names at every first screen; a kept statement makes them once.
        StatementCache::Entry *kept = m_statements->of(st);
        if (kept && kept->namesKnown && kept->names.size() == n) {
            *columns = kept->names;
        } else {
            columns->clear();
            columns->reserve(n);
            for (int i = 0; i < n; ++i)
                *columns << QString::fromUtf8(sqlite3_column_name(st, i));
            if (kept) {
                kept->names = *columns;
                kept->namesKnown = true;
            }
        }
    }
    // One view built over the statement serves all rows, so it shows the current row only. A
    // callback that wants to keep a row has to copy it, as materialise() does.
    const RowView view(st, n, kinds.data());
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            // The Jet text is not known here and is left blank; run() adds it.
            setError(rc, sqliteMessage(m_db), QString(), QString::fromUtf8(sqlite3_sql(st)));
            sqlite3_reset(st);
            return false;
        }
        // A callback that returns false ends the reading early, and that counts as success.
        if (!fn(view))
            break;
    }
    // Without the reset, a statement stopped early would keep its read transaction open while it
    // sits in the cache.
    sqlite3_reset(st);
    return true;
}

// When it refuses, it also gives the statement up, finalizing DDL and resetting a cached one, so
// the caller must not touch st again. An UPDATE with RETURNING has result columns but fails the
// read-only test.
bool Connection::admitReadOnly(sqlite3_stmt *st, bool ddl, const QString &jetSql)
{
    // sqlite3_stmt_readonly is true for statements that leave the file as it is;
    // a result column rules out the rest (transaction control, ATTACH).
    if (!ddl && sqlite3_stmt_readonly(st) && sqlite3_column_count(st) > 0)
        return true;
    setError(SQLITE_AUTH, QStringLiteral("only a read-only SELECT may run here"), jetSql, QString::fromUtf8(sqlite3_sql(st)));
    if (ddl)
        sqlite3_finalize(st);
    else
        sqlite3_reset(st);
    return false;
}

// Only prepares the statement and never steps it, so no row is read. The hook is not asked.
bool Connection::isReadOnlySelect(const QString &jetSql)
{
    m_error.clear();
    if (m_pg)
        return fromServer(m_pg->isReadOnlySelect(jetSql));
    bool ddl = false;
    sqlite3_stmt *st = prepare(jetSql, &ddl);
    if (!st || !admitReadOnly(st, ddl, jetSql))
        return false;
    sqlite3_reset(st);
    return true;
}

// The common path of the row-reading calls. The hook is asked before translation, so a refused
// text costs nothing more. DDL may come this way too, unless readOnly is set.
bool Connection::run(const QString &jetSql, const RowViewFn &fn, QStringList *columns, bool readOnly)
{
    m_error.clear();
    if (refusedByHook(jetSql))
        return false;
    if (m_pg)
        return fromServer(m_pg->forEachRowView(jetSql, fn, columns, readOnly));
    bool ddl = false;
    const std::vector<ColumnKind> *kinds = nullptr;
    sqlite3_stmt *st = prepare(jetSql, &ddl, &kinds);
    if (!st)
        return false;
    if (readOnly && !admitReadOnly(st, ddl, jetSql))
        return false;
    const std::vector<ColumnKind> held = *kinds;   // the callback may prepare other statements
    const bool ok = step(st, fn, columns, held);
    if (!ok)
        m_error.jetSql = jetSql;
    // DDL is finalized before the caches are cleared, and this happens after a failed run as well.
    if (ddl) {
        sqlite3_finalize(st);
        schemaChanged();
    }
    return ok;
}

namespace {
// Copies the current row's cells into a row that outlives the step.
ResultSet::Row materialise(const RowView &v)
{
    ResultSet::Row row(v.columnCount());
    for (int i = 0; i < v.columnCount(); ++i)
        row[i] = v.value(i);
    return row;
}
} // namespace

bool Connection::select(const QString &jetSql, ResultSet &out)
{
    if (m_pg) {
        m_error.clear();
        if (refusedByHook(jetSql))
            return false;
        return fromServer(m_pg->select(jetSql, out));
    }
    // step() fills the names before it reads a row. A statement that fails midway therefore still
    // hands over the rows read so far, together with a false result.
    QStringList names;
    std::vector<ResultSet::Row> rows;
    const bool ok = run(jetSql, [&](const RowView &v) {
        rows.push_back(materialise(v));
        return true;
    }, &names);
    if (ok || !names.isEmpty()) {   // a statement that never ran leaves out as it was
        out = ResultSet(names);
        out.rows() = std::move(rows);
    }
    return ok;
}

// Copies each row before passing it on, so the callback may keep it; forEachRowView() skips that
// copy.
bool Connection::forEachRow(const QString &jetSql, const RowFn &fn, QStringList *columns)
{
    return run(jetSql, [&](const RowView &v) { return fn(materialise(v)); }, columns);
}

bool Connection::forEachRowView(const QString &jetSql, const RowViewFn &fn, QStringList *columns)
{
    return run(jetSql, fn, columns);
}

bool Connection::forEachRowViewReadOnly(const QString &jetSql, const RowViewFn &fn, QStringList *columns)
{
    return run(jetSql, fn, columns, true);
}

// Goes through run() for both kinds of database, as the read-only check is made there.
bool Connection::selectReadOnly(const QString &jetSql, ResultSet &out)
{
    QStringList names;
    std::vector<ResultSet::Row> rows;
    const bool ok = run(jetSql, [&](const RowView &v) {
        rows.push_back(materialise(v));
        return true;
    }, &names, true);
    if (ok || !names.isEmpty()) {
        out = ResultSet(names);
        out.rows() = std::move(rows);
    }
    return ok;
}

bool Connection::execute(const QString &jetSql, int *rowsChanged)
{
    m_error.clear();
    if (refusedByHook(jetSql))
        return false;
    if (m_pg)
        return fromServer(m_pg->execute(jetSql, rowsChanged));
    return executeText(jetSql, rowsChanged);
}

// Kept apart from execute() so that the overload with values can fall back to it without asking
// the hook a second time.
bool Connection::executeText(const QString &jetSql, int *rowsChanged)
{
    bool ddl = false;
    sqlite3_stmt *st = prepare(jetSql, &ddl);
    if (!st)
        return false;
    return finishWrite(st, jetSql, ddl, rowsChanged);
}

// Runs a prepared write to its end, then resets it and, for DDL, finalizes it and clears the
// caches. st must not be used after the call.
bool Connection::finishWrite(sqlite3_stmt *st, const QString &jetSql, bool ddl, int *rowsChanged)
{
    bool ok = true;
    int rc;
    // Rows that the statement returns are stepped over and dropped, since the work is complete
    // only at SQLITE_DONE.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The expanded text shows the bound values in the error. It can be null when memory runs
        // out, and then the text with placeholders is used.
        char *expanded = sqlite3_expanded_sql(st);
        setError(rc, sqliteMessage(m_db), jetSql, QString::fromUtf8(expanded ? expanded : sqlite3_sql(st)));
        sqlite3_free(expanded);
        ok = false;
    }
    sqlite3_reset(st);
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so the number means something
    // only after such a statement succeeded.
    if (rowsChanged)
        *rowsChanged = sqlite3_changes(m_db);
    if (ddl) {
        sqlite3_finalize(st);
        schemaChanged();
    }
    return ok;
}

// Runs one write with separate values. The first call for a Jet text and its value classes writes
// the values in, translates the result and keeps a shape; later calls with the same pair bind
// their values to the shape's SQL and skip the translation.
bool Connection::execute(const QString &jetSql, const std::vector<SqlParam> &values, int *rowsChanged)
{
    m_error.clear();
    if (refusedByHook(jetSql))
        return false;
    if (m_pg) {
        // The server's translator binds the written values itself, by shape.
        QString classes, text, error;
        ParamStatements::Ranges ranges;
        if (!ParamStatements::classesOf(values, &classes, &error)
            || !ParamStatements::substitute(jetSql, values, &text, &ranges, &error)) {
            setError(SQLITE_MISUSE, error, jetSql, QString());
            return false;
        }
        return fromServer(m_pg->execute(text, rowsChanged));
    }
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("database is not open"), jetSql, QString());
        return false;
    }
    QString classes, error;
    if (!ParamStatements::classesOf(values, &classes, &error)) {
        setError(SQLITE_MISUSE, error, jetSql, QString());
        return false;
    }
    const ParamStatements::Shape *shape = m_params->find(jetSql, classes);
    // A shape marked as not reusable is kept all the same, so later calls know at once that the
    // values have to be written into the text.
    if (!shape || !shape->reusable) {
        QString text;
        ParamStatements::Ranges ranges;
        if (!ParamStatements::substitute(jetSql, values, &text, &ranges, &error)) {
            setError(SQLITE_MISUSE, error, jetSql, QString());
            return false;
        }
        if (!shape) {
            std::vector<jet::LiteralSlot> literalSlots;
            const Translation t = m_translator->translate(text, true, &literalSlots);
            shape = m_params->add(jetSql, ParamStatements::shapeOf(classes, text, ranges, values, t, literalSlots));
        }
        // No fixed statement can serve this text, so the version with its values written in is run
        // instead.
        if (!shape->reusable)
            return executeText(text, rowsChanged);
    }
    std::vector<QVariant> bound;
    // Checked before a statement is fetched, so a value that does not fit changes nothing in the
    // database.
    if (!ParamStatements::values(*shape, values, &bound)) {
        setError(SQLITE_MISMATCH, QStringLiteral("a value does not fit its place"), jetSql, shape->boundSql);
        return false;
    }
    sqlite3_stmt *st = prepareNative(shape->boundSql, bound, jetSql, {}, nullptr);
    if (!st)
        return false;
    return finishWrite(st, jetSql, false, rowsChanged);
}

// Runs the text as it stands, without asking the hook. On a file it may hold several statements,
// which restrictRows() relies on, and the caches are not cleared: a caller that changes the schema
// calls schemaChanged() itself.
bool Connection::executeNative(const QString &sqliteSql)
{
    m_error.clear();
    if (m_pg)
        return fromServer(m_pg->execute(sqliteSql));
    char *msg = nullptr;
    const QByteArray s = sqliteSql.toUtf8();
    const int rc = sqlite3_exec(m_db, s.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        setError(rc, QString::fromUtf8(msg ? msg : ""), sqliteSql, sqliteSql);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

namespace {
// Admits ASCII letters, underscores and, after the first character, digits, up to 64 characters.
// "Order_2" passes, "2nd" and "a b" do not. Names cannot be bound as parameters, so restrictRows()
// and liftRestriction() test them before writing them into SQL.
bool isPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
        if (!letter && !(i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return true;
}
} // namespace

// Hides rows behind a temp view with the table's own name. SQLite looks in temp before main, so
// unqualified statements on this connection read the view and other connections notice nothing.
// While it stands, SQLite refuses writes through that name, as it is a view.
bool Connection::restrictRows(const QString &table, const QString &column, const QList<qint64> &allowed)
{
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column)) {
        setError(SQLITE_MISUSE, QStringLiteral("not a plain name"), QString(), table + QLatin1Char('.') + column);
        return false;
    }
    if (m_pg)
        return fromServer(m_pg->restrictRows(table, column, allowed));
    // The IDs 3 and 8 become "3,8" and end up in an IN list. An empty list gives the condition 0,
    // which shows no rows at all instead of all of them.
    QString ids;
    for (qint64 id : allowed) {
        if (!ids.isEmpty())
            ids += QLatin1Char(',');
        ids += QString::number(id);
    }
    // The view names the table in main explicitly: unqualified, its own name would be itself.
    const QString sql = QStringLiteral("DROP VIEW IF EXISTS temp.\"%1\"; CREATE TEMP VIEW \"%1\" AS SELECT * FROM main.\"%1\" WHERE ")
                            .arg(table)
        + (ids.isEmpty() ? QStringLiteral("0") : QStringLiteral("\"%1\" IN (%2)").arg(column, ids));
    const bool ok = executeNative(sql);
    // Needed after failure too, as the old view may be gone although the new one was not made.
    // Kept statements and kinds were resolved against the previous meaning of the name.
    schemaChanged();
    return ok;
}

bool Connection::liftRestriction(const QString &table)
{
    if (!isPlainIdentifier(table))
        return false;
    if (m_pg)
        return fromServer(m_pg->liftRestriction(table));
    // Dropping a view that does not exist is no error, so lifting twice does no harm.
    const bool ok = executeNative(QStringLiteral("DROP VIEW IF EXISTS temp.\"%1\"").arg(table));
    schemaChanged();
    return ok;
}

QStringList Connection::restrictedTables() const
{
    if (m_pg)
        return m_pg->restrictedTables();
    // A view made by restrictRows() bears its table's name, so the temp views of this connection
    // are the list.
    QStringList out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM temp.sqlite_master WHERE type = 'view' ORDER BY name", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Stops statements in progress; SQLite allows this call from another thread as long as the
// connection stays open. The stopped call fails with SQLITE_INTERRUPT.
void Connection::interrupt()
{
    if (m_pg) {
        m_pg->interrupt();
        return;
    }
    if (m_db)
        sqlite3_interrupt(m_db);
}

bool Connection::begin()
{
    if (m_pg) {
        m_error.clear();
        return fromServer(m_pg->begin());
    }
    // Savepoints are named by level: tx1 at depth 0, tx2 inside it. A savepoint opened outside a
    // transaction starts one, which takes the write lock only at its first write.
    const QByteArray sql = "SAVEPOINT tx" + QByteArray::number(m_depth + 1);
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(sqlite3_errcode(m_db), sqliteMessage(m_db), QString(), QString::fromUtf8(sql));
        return false;
    }
    // Raised only after success, so that a failed begin leaves nothing to undo.
    ++m_depth;
    return true;
}

// Starts an outermost transaction that holds the write lock from the beginning, for work that
// reads first and writes according to what it read. It cannot be nested; begin() may open further
// levels inside it.
bool Connection::beginImmediate()
{
    if (m_pg) {
        if (m_pg->transactionDepth() != 0) {
            setError(SQLITE_MISUSE, QStringLiteral("a transaction is already running"), QString(), QString());
            return false;
        }
        m_error.clear();
        // As a file's write lock: one such save at a time on the whole database,
        // so the IDs and rows a save reads before it writes cannot be taken by
        // another desk before it commits. Readers are not held up.
        if (!m_pg->begin())
            return fromServer(false);
        // The server frees this lock by itself when the transaction ends, so no unlock call is
        // needed.
        if (!m_pg->executeNative(QStringLiteral("SELECT pg_advisory_xact_lock(74621)"))) {
            // Saved before rollback(), so that the caller sees why the lock failed and not the
            // outcome of the undo.
            const EngineError failed = m_pg->lastError();
            m_pg->rollback();
            m_error = failed;
            return false;
        }
        return true;
    }
    if (m_depth != 0) {
        setError(SQLITE_MISUSE, QStringLiteral("a transaction is already running"), QString(), QString());
        return false;
    }
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(sqlite3_errcode(m_db), sqliteMessage(m_db), QString(), QStringLiteral("BEGIN IMMEDIATE"));
        return false;
    }
    m_depth = 1;
    // There is no savepoint tx1 in this case. The flag tells commit() and rollback() to end level
    // 1 with COMMIT or ROLLBACK instead.
    m_immediate = true;
    return true;
}

// Ends the innermost level. When it fails, the level is rolled back here, so the caller must not
// roll back again: that would undo the level outside it. Only the outermost commit asks the hook.
bool Connection::commit()
{
    if (m_pg) {
        const int depth = m_pg->transactionDepth();
        if (depth <= 0)
            return false;
        if (depth == 1 && refusedByHook(QStringLiteral("COMMIT"))) {
            // rollback() leaves m_error alone, so the refusal remains for the caller to show.
            rollback();
            return false;
        }
        const bool ok = m_pg->commit();
        m_error = m_pg->lastError();
        // An unchanged depth shows that the failed commit left its level open.
        if (!ok && m_pg->transactionDepth() == depth) {
            m_pg->rollback();   // as on a file: a level that cannot be released is undone
            m_error = m_pg->lastError();
        }
        return ok;
    }
    if (m_depth <= 0)
        return false;
    if (m_depth == 1 && refusedByHook(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    if (m_depth == 1 && m_immediate) {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            setError(sqlite3_errcode(m_db), sqliteMessage(m_db), QString(), QStringLiteral("COMMIT"));
            rollback();
            return false;
        }
        m_depth = 0;
        m_immediate = false;
        return true;
    }
    // At depth 2 this releases tx2 into the level around it, and its changes can still be undone
    // there. Releasing tx1 as the outermost savepoint commits.
    const QByteArray sql = "RELEASE tx" + QByteArray::number(m_depth);
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        setError(sqlite3_errcode(m_db), sqliteMessage(m_db), QString(), QString::fromUtf8(sql));
        rollback();
        return false;
    }
    --m_depth;
    return true;
}

// Undoes the innermost level and does nothing when none is open. On a file it also empties the
// caches, so statements and kinds obtained earlier are no longer valid.
void Connection::rollback()
{
    if (m_pg) {
        // The error that made the caller undo stays for its message.
        m_pg->rollback();
        return;
    }
    if (m_depth <= 0)
        return;
    if (m_depth == 1 && m_immediate) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_depth = 0;
        m_immediate = false;
        schemaChanged();
        return;
    }
    const QByteArray n = QByteArray::number(m_depth);
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE removes
    // it. Without that, the transaction would stay open after level 1.
    const QByteArray sql = "ROLLBACK TO tx" + n + "; RELEASE tx" + n;
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    --m_depth;
    // A rolled-back DDL step leaves cached kinds and statements stale.
    schemaChanged();
}

// Copies the open database file to targetFile and reports the kind of failure, None on success,
// through failure if it is given. On a server it refuses with SourceBusy and an explanation.
bool Connection::backupTo(const QString &targetFile, BackupFailure *failure)
{
    if (m_pg) {
        if (failure)
            *failure = BackupFailure::SourceBusy;
        setError(SQLITE_MISUSE,
                 QStringLiteral("the studio database is on a server: it is backed up on the server (pg_dump), not copied into %1")
                     .arg(targetFile),
                 QString(), QString());
        return false;
    }
    QString detail;
    const BackupFailure f = FileBackup::run(m_db, m_path, targetFile, {}, &detail);
    if (failure)
        *failure = f;
    if (f == BackupFailure::None)
        return true;
    // The target path and the detail from the backup are put into m_error, as the enum alone does
    // not say what went wrong.
    setError(SQLITE_ERROR, QStringLiteral("backup to %1 failed: %2").arg(targetFile, detail), QString(), QString());
    return false;
}

} // namespace tyke
