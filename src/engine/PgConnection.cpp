/*
 * Runs Jet SQL on a PostgreSQL server over one libpq connection. A statement's text goes through
 * translationFor(), which translates it or finds it in the cache, then send() puts it on the wire
 * and nextResult() brings the answers back, either into a ResultSet (runNative) or row by row to a
 * callback (forEachRowView). Because one connection carries one statement at a time, settle() must
 * read out a streaming read before other work uses the connection. Translations, prepared
 * statements and the catalogue in PgTypes depend on the schema, and schemaChanged() drops all
 * three together. Nested transactions are counted in m_depth, with savepoints below the outermost
 * one.
 */
#include "engine/PgConnection.h"

#include "engine/PgEmitter.h"
#include "engine/PgRow.h"

#include "engine/JetDate.h"
#include "engine/PgFunctions.h"
#include "engine/PgTranslator.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <vector>

namespace tyke {

namespace {

// The version of the jet_* functions this program installs; raised whenever the script changes.
constexpr int kFunctionsVersion = 6;

// Takes the type names of information_schema. The tests run in order on the lower-cased name:
// "character varying" is caught by its "char", "timestamp without time zone" by its start. A type
// without a test, such as "uuid", gives Unknown.
ColumnKind kindOfType(const QString &dataType)
{
    const QString t = dataType.toLower();
    if (t.contains(QLatin1String("char")) || t == QLatin1String("text"))
        return ColumnKind::Text;
    // Two-byte integers stand for yes/no values here, so a smallint column that holds ordinary
    // numbers is reported as Flag as well.
    if (t == QLatin1String("smallint"))
        return ColumnKind::Flag;
    if (t == QLatin1String("integer") || t == QLatin1String("bigint"))
        return ColumnKind::Integer;
    if (t == QLatin1String("double precision") || t == QLatin1String("real"))
        return ColumnKind::Double;
    if (t == QLatin1String("numeric"))
        return ColumnKind::Money;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("date"))
        return ColumnKind::Date;
    if (t == QLatin1String("bytea"))
        return ColumnKind::Blob;
    return ColumnKind::Unknown;
}

// Parameters travel in libpq's text format, so each value becomes the text the server will parse.
// Nulls do not come here: send() passes them as null pointers.
QByteArray paramText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        // The shortest text that reads back as the same double: 0.1 stays 0.1
        // when the server takes it as numeric.
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        // The text form has to be one the server reads as the same moment whatever the
        // workstation's locale, hence the canonical form and not toString().
        return jetdate::canonical(v.toDateTime()).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

} // namespace

// Column kinds of the connected database, read from the server's catalogue once
// and again after a schema change.
class PgTypes : public jet::PgNameCatalog {
public:
    // beforeQuery runs just before the catalogue is read; PgConnection passes its settle() here.
    PgTypes(PGconn *pg, std::function<void()> beforeQuery) : m_pg(pg), m_beforeQuery(std::move(beforeQuery)) {}
    // Narrower than ColumnKind::Text: a varchar column is Text but no memo, since load() puts only
    // columns of type "text" into m_memo.
    bool isMemo(const QString &table, const QString &column) const
    {
        load();
        return m_memo.contains(table.toLower() + QLatin1Char('.') + column.toLower());
    }
    ColumnKind kindOf(const QString &table, const QString &column) const override
    {
        load();
        return m_kinds.value(table.toLower() + QLatin1Char('.') + column.toLower(), ColumnKind::Unknown);
    }
    // Counts views of the current schema too, since information_schema.columns lists their columns
    // like those of tables.
    bool hasTable(const QString &table) const override
    {
        load();
        return m_columns.contains(table.toLower());
    }
    std::vector<QString> columnsOf(const QString &table) const override
    {
        load();
        return m_columns.value(table.toLower());
    }
    // A name that is not in the catalogue comes back as it was given, so callers can use the
    // result without checking. Tables and columns share one map: where two spellings differ only
    // in case, the one read last wins.
    QString canonicalName(const QString &name) const override
    {
        load();
        return m_names.value(name.toLower(), name);
    }
    // Marks the maps as stale without emptying them; the next question makes load() rebuild them.
    void clear() { m_loaded = false; }
    QStringList tables() const
    {
        load();
        QStringList out;
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
            out << m_names.value(it.key(), it.key());
        // The hash gives its keys in no fixed order, so the list is sorted to come out the same
        // each time.
        out.sort();
        return out;
    }

private:
    // Const but changes the mutable maps: each public question calls it first, and it does work
    // only after construction, clear() or a failed read.
    void load() const
    {
        if (m_loaded)
            return;
        // Set before m_beforeQuery() runs, so that a question asked during that call does not
        // start a second load. A failed query takes it back below.
        m_loaded = true;
        m_kinds.clear();
        m_columns.clear();
        m_names.clear();
        m_memo.clear();
        // PQexec throws away results still waiting on the connection, so the rest of a streaming
        // read must be parked before it.
        m_beforeQuery();
        // current_schema() is the first schema of the search path and leaves temporary ones out,
        // so the views of restrictRows() are not listed and the kinds come from the tables behind
        // them. The backslash makes the underscore literal: names starting with "tyke_" are left
        // out, "tykes" is not.
        PGresult *r = PQexec(m_pg,
                             "SELECT table_name, column_name, data_type FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name NOT LIKE 'tyke\\_%' "
                             "ORDER BY table_name, ordinal_position");
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                const QString t = QString::fromUtf8(PQgetvalue(r, i, 0));
                const QString c = QString::fromUtf8(PQgetvalue(r, i, 1));
                const QString tl = t.toLower();
                const QString type = QString::fromUtf8(PQgetvalue(r, i, 2));
                m_kinds.insert(tl + QLatin1Char('.') + c.toLower(), kindOfType(type));
                if (type == QLatin1String("text"))
                    m_memo.insert(tl + QLatin1Char('.') + c.toLower());
                // The query sorts by ordinal_position, so appending keeps the columns in table
                // order.
                m_columns[tl].push_back(c);
                m_names.insert(tl, t);
                m_names.insert(c.toLower(), c);
            }
        } else {
            m_loaded = false;   // try again with the next statement
        }
        PQclear(r);
    }
    // Borrowed: PgConnection closes it.
    PGconn *m_pg;
    std::function<void()> m_beforeQuery;
    mutable bool m_loaded = false;
    mutable QSet<QString> m_memo;   // table.column of long texts, lower case
    mutable QHash<QString, ColumnKind> m_kinds;
    mutable QHash<QString, std::vector<QString>> m_columns;   // lower-case table -> columns as spelled
    mutable QHash<QString, QString> m_names;                   // lower case -> as spelled
};

// A streaming read in progress: rows come one result each (single-row mode).
// When the reader's callback runs another statement, the rest is read ahead
// into parked first.
struct PgConnection::Stream {
    // Owned here until the loop of forEachRowView() takes each result out and clears it. Error
    // results are parked as well, so a failure is still reported when its turn comes.
    std::deque<PGresult *> parked;
    bool finished = false;   // every result of the statement has been received
};

PgConnection::PgConnection() = default;

// The cancel handle is freed under the mutex that interrupt() holds while using it, so a cancel
// under way in another thread finishes first.
PgConnection::~PgConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        if (m_cancel)
            PQfreeCancel(m_cancel);
        m_cancel = nullptr;
    }
    if (m_pg)
        PQfinish(m_pg);
}

// Connects, sets up the session, installs the jet_* functions if needed and chooses the schema, in
// that order. A failure at any step returns null, and the unique_ptr then closes the half-made
// connection.
std::unique_ptr<PgConnection> PgConnection::open(const PgServer &server, QString *error)
{
    std::unique_ptr<PgConnection> c(new PgConnection);
    // These byte arrays must live until PQconnectdbParams returns, since the vectors below hold
    // pointers into them.
    const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port), db = server.database.toUtf8(),
                     user = server.user.toUtf8(), password = server.password.toUtf8();
    std::vector<const char *> keys{"host", "port", "dbname", "user", "connect_timeout", "application_name",
                                   "client_encoding"};
    std::vector<const char *> values{host.constData(), port.constData(), db.constData(), user.constData(), "10",
                                     "Tykeshot", "UTF8"};
    // Without the keyword libpq looks for a password in its own places, such as the password file.
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    // libpq finds the end of both arrays by the null entry, so they must stay the same length.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The last argument 0 makes libpq take dbname as a plain name and not as a connection string
    // to expand.
    c->m_pg = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(c->m_pg) != CONNECTION_OK) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(c->m_pg)).trimmed();
        return nullptr;
    }
    // Made once while the connection is idle; PQcancel can use it later from another thread
    // without touching m_pg.
    c->m_cancel = PQgetCancel(c->m_pg);
    // The server's notices ("already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(c->m_pg, [](void *, const char *) {}, nullptr);
    // The raw pointer stays valid in the callback: m_types belongs to this object, and returning
    // the unique_ptr does not move the object itself.
    PgConnection *self = c.get();
    c->m_types = std::make_unique<PgTypes>(c->m_pg, [self] { self->settle(); });
    c->m_translator = std::make_unique<PgTranslator>(*c->m_types);
    // NOW() is the workstation's wall clock, as Jet's is.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // With standard_conforming_strings a backslash in a literal is an ordinary character, and the
    // ISO DateStyle makes dates come back year first.
    QString setup = QStringLiteral("SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD';");
    // The zone name stands inside a quoted literal, so quotes are taken out of it. Without a known
    // zone the server's own setting stays.
    if (!zone.isEmpty())
        setup += QStringLiteral(" SET TimeZone = '%1';").arg(QString::fromUtf8(zone).remove(QLatin1Char('\'')));
    if (!c->executeNative(setup)) {
        if (error)
            *error = c->m_error.message;
        return nullptr;
    }
    ResultSet v;
    // A query that fails counts as "not current" too, so the script runs then as well. The >=
    // leaves newer functions in place: if the database reports 7 and this program installs 6,
    // nothing is changed.
    const bool current = c->selectNative(QStringLiteral("SELECT CASE WHEN to_regprocedure('jet_functions_version()') IS NULL "
                                                        "THEN 0 ELSE jet_functions_version() END"),
                                         v)
                         && v.rowCount() == 1 && v.value(0, 0).toInt() >= kFunctionsVersion;
    if (!current) {
        // Two desks starting at once must not create the functions twice.
        const QString script = QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(74617); ") + pgJetFunctionsSql()
                               + QStringLiteral("\nCREATE OR REPLACE FUNCTION jet_functions_version() RETURNS integer "
                                                "LANGUAGE sql IMMUTABLE AS 'SELECT %1';\nCOMMIT;")
                                     .arg(kFunctionsVersion);
        // The script brings its own BEGIN and COMMIT, so m_depth is not involved. If a statement
        // in it fails, the server skips the rest and the transaction stays open, which is why a
        // ROLLBACK follows.
        if (!c->executeNative(script)) {
            c->executeNative(QStringLiteral("ROLLBACK"));
            if (error)
                *error = QStringLiteral("cannot install the Jet functions: ") + c->m_error.message;
            return nullptr;
        }
    }
    // Done after the functions are installed, because the search path changes here and would
    // affect where unqualified names are created.
    if (!server.schema.isEmpty() && !c->useSchema(server.schema)) {
        if (error)
            *error = c->m_error.message;
        return nullptr;
    }
    return c;
}

bool PgConnection::useSchema(const QString &pgSchema)
{
    // One character plus up to 62 makes 63, the longest name PostgreSQL keeps whole. The pattern
    // has no room for quotes or capitals, so the name is put into the SQL below without escaping.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(pgSchema).hasMatch() || pgSchema == QLatin1String("public")) {
        setError(QStringLiteral("not a schema name of its own: %1").arg(pgSchema), QString(), QString(), SQLITE_ERROR);
        return false;
    }
    // begin() would open just a savepoint inside a running transaction, and a setting made there
    // would go with its rollback.
    if (m_depth != 0) {
        setError(QStringLiteral("the schema is chosen outside a transaction"), QString(), QString(), SQLITE_ERROR);
        return false;
    }
    // Under the schema lock: two desks creating it at once would collide.
    if (!begin() || !executeNative(QStringLiteral("SELECT pg_advisory_xact_lock(74619); CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(pgSchema))
        || !commit()) {
        // m_depth is above 0 only when begin() worked and a later step failed; a failed outermost
        // commit() has already set it to 0. rollback() keeps the error of the failed step for the
        // caller.
        if (m_depth > 0)
            rollback();
        return false;
    }
    // Session-wide, outside any transaction, so that a rollback cannot undo it.
    if (!executeNative(QStringLiteral("SELECT set_config('search_path', '\"%1\", public', false)").arg(pgSchema)))
        return false;
    // What was cached so far describes the tables of the previous schema.
    schemaChanged();
    return true;
}

void PgConnection::setError(const QString &message, const QString &jet, const QString &native, int code)
{
    m_error.code = code;
    m_error.message = message;
    m_error.jetSql = jet;
    m_error.nativeSql = native;
}

// Takes the message from the result, or from the connection when r is null, as after a failed
// send. Cancelled statements get SQLITE_INTERRUPT, which wasInterrupted() tests; other failures
// get SQLITE_ERROR.
void PgConnection::setError(const pg_result *r, const QString &jet, const QString &native)
{
    const char *state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    // 57014: the statement was cancelled (interrupt() or the interrupt check).
    const bool cancelled = state && qstrcmp(state, "57014") == 0;
    const QString message = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed()
                              : QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
    setError(message.isEmpty() ? QStringLiteral("the server did not answer") : message, jet, native,
             cancelled ? SQLITE_INTERRUPT : SQLITE_ERROR);
}

ColumnKind PgConnection::columnKind(const QString &table, const QString &column) const
{
    return m_types->kindOf(table, column);
}

bool PgConnection::isMemoColumn(const QString &table, const QString &column) const
{
    return m_types->isMemo(table, column);
}

bool PgConnection::hasTable(const QString &table) const
{
    return m_types->hasTable(table);
}

// Speaks of the last recorded error, so it must be asked before another statement clears m_error.
bool PgConnection::wasInterrupted() const
{
    return m_error.code == SQLITE_INTERRUPT;
}

// Only asks the server to stop; it does not wait for the statement. The statement then ends with
// an error result of state 57014, which its reader receives through nextResult(). If it had
// already finished, the request has no effect.
void PgConnection::interrupt()
{
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    if (m_cancel) {
        char buf[256];
        PQcancel(m_cancel, buf, sizeof buf);
    }
}

// Must follow each change of tables or views, or later statements would use old column kinds and
// translations. Prepared statements go too, because the server refuses one whose result columns
// have changed.
void PgConnection::schemaChanged()
{
    m_types->clear();
    m_translator->clearCache();
    m_translations.clear();
    if (!m_prepared.isEmpty()) {
        // The DEALLOCATE below goes through PQexec, which would discard the unread rows of a
        // streaming read.
        settle();
        PQclear(PQexec(m_pg, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
}

// Gives the highest ID plus one, so 42 after 41 and 1 for an empty table; 0 means failure. The
// advisory lock lasts until the transaction ends, so another caller of nextId() for the same table
// waits until the new row is committed or given up. Code that inserts IDs without this method is
// not held back.
qint64 PgConnection::nextId(const QString &table)
{
    m_error.clear();
    // Outside a transaction the lock would be released as soon as its own SELECT ended, and two
    // callers could get the same number.
    if (m_depth == 0) {
        setError(QStringLiteral("an ID is allocated inside the transaction of the save that uses it"), QString(), QString());
        return 0;
    }
    if (!m_types->hasTable(table)) {
        setError(QStringLiteral("no such table: ") + table, QString(), QString());
        return 0;
    }
    // The lock key is made from the lower-cased name, so every spelling of a table leads to the
    // same lock.
    const QString name = m_types->canonicalName(table);
    QString quoted = name.toLower();
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // Two statements: the MAX must be read with a snapshot taken after the lock.
    ResultSet rs;
    // Two tables whose names hash alike share a lock; that makes them wait for each other but does
    // not change their numbers.
    if (!selectNative(QStringLiteral("SELECT pg_advisory_xact_lock(74620, hashtext('%1'))").arg(quoted), rs)
        || !selectNative(QStringLiteral("SELECT COALESCE(MAX(\"%1\"), 0) + 1 FROM \"%2\"")
                             .arg(m_types->canonicalName(QStringLiteral("ID")), QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))),
                         rs)
        || rs.rowCount() != 1)
        return 0;
    return rs.value(0, 0).toLongLong();
}

QString PgConnection::canonicalName(const QString &name) const
{
    return m_types->canonicalName(name);
}

QStringList PgConnection::tables() const
{
    return m_types->tables();
}

std::vector<QString> PgConnection::columnsOf(const QString &table) const
{
    return m_types->columnsOf(table);
}

Translation PgConnection::translate(const QString &jetSql)
{
    return m_translator->translate(jetSql);
}

// Hands a fixed clock to the server as the session setting tyke.now; an empty text stands for a
// clock that runs. The value last sent is remembered, so unchanged clocks cost no round trip, and
// since it is stored only on success a failed push is tried again with the next statement.
bool PgConnection::pushClock()
{
    const QString want = m_clock->isFixed() ? jetdate::canonical(m_clock->now()) : QString();
    if (want == m_pushedClock)
        return true;
    settle();
    const QByteArray v = want.toUtf8();
    const char *values[] = {v.constData()};
    PGresult *r = PQexecParams(m_pg, "SELECT set_config('tyke.now', $1, false)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok)
        m_pushedClock = want;
    else
        setError(r, QString(), QString());
    PQclear(r);
    return ok;
}

// Makes the connection free for another command by reading the rest of the current stream into
// memory. Marking the stream finished matters as much: its reader then takes rows from parked
// alone and does not pick up results of the statement that comes next.
void PgConnection::settle()
{
    if (!m_stream || m_stream->finished)
        return;
    while (PGresult *r = nextResult())
        m_stream->parked.push_back(r);
    m_stream->finished = true;
}

// Gives the next result of the running statement, owned by the caller, or null when there are no
// more. Callers must read up to that null before the connection takes another command.
PGresult *PgConnection::nextResult()
{
    // Wait on the socket rather than inside libpq, so that the interrupt check
    // is asked while the server works on a long statement.
    while (PQisBusy(m_pg)) {
        // m_cancelled keeps the cancel to one request per statement. The loop goes on waiting
        // afterwards, because the server still has to answer with the error result.
        if (m_interruptCheck && !m_cancelled && m_interruptCheck()) {
            m_cancelled = true;
            interrupt();
        }
        // With an interrupt check the wait ends at least every 100 ms so that the check is asked
        // again; without one it lasts until data arrives.
        pollfd p{PQsocket(m_pg), POLLIN, 0};
        if (p.fd < 0)
            break;
        ::poll(&p, 1, m_interruptCheck ? 100 : -1);
        // On a broken connection PQgetResult delivers the failure as an error result, so leaving
        // the loop is enough.
        if (!PQconsumeInput(m_pg))
            break;
    }
    return PQgetResult(m_pg);
}

// Starts a statement and does not wait for its rows; after true the caller must read nextResult()
// to the end. Repeating statements go out as prepared ones, those with values or in single-row
// mode by the extended protocol, and plain scripts by the simple one.
bool PgConnection::send(const QString &native, const std::vector<QVariant> &values, bool prepare, const QString &jetSql,
                        bool singleRow)
{
    settle();
    const QByteArray text = native.toUtf8();
    std::vector<QByteArray> params;
    std::vector<const char *> pointers;
    params.reserve(values.size());
    for (const QVariant &v : values) {
        // The empty entry keeps both vectors in step with the parameter numbers. A null pointer is
        // sent as SQL NULL, whereas an empty string keeps a pointer to an empty text and stays a
        // string.
        if (v.isNull()) {
            params.emplace_back();
            pointers.push_back(nullptr);
        } else {
            params.push_back(paramText(v));
            pointers.push_back(params.back().constData());
        }
    }
    // Belongs to the statement before; left set, it would stop the interrupt check from being
    // asked for this one.
    m_cancelled = false;
    int sent = 0;
    if (prepare) {
        // The native text is the key, so writes that differ only in their bound values find the
        // same prepared statement.
        auto it = m_prepared.constFind(native);
        QByteArray name;
        if (it == m_prepared.constEnd()) {
            // Keeps the session's prepared statements on the server bounded. All go at once, and
            // names are not reused because m_nextStatement keeps counting.
            if (m_prepared.size() >= 1000) {
                PQclear(PQexec(m_pg, "DEALLOCATE ALL"));
                m_prepared.clear();
            }
            name = "tyke_" + QByteArray::number(++m_nextStatement);
            // No parameter types are given, so the server infers them from where each parameter
            // stands. This call waits for the answer, so an error in the SQL shows up here and not
            // when the results are read.
            PGresult *p = PQprepare(m_pg, name.constData(), text.constData(), int(values.size()), nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            if (!ok)
                setError(p, jetSql, native);
            PQclear(p);
            if (!ok)
                return false;
            m_prepared.insert(native, name);
        } else {
            name = *it;
        }
        sent = PQsendQueryPrepared(m_pg, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
    } else if (singleRow || !values.empty()) {
        // The extended protocol: exactly one statement.
        sent = PQsendQueryParams(m_pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    } else {
        // The simple protocol accepts several statements separated by semicolons, which the
        // scripts given to executeNative() rely on.
        sent = PQsendQuery(m_pg, text.constData());
    }
    if (!sent) {
        setError(nullptr, jetSql, native);
        return false;
    }
    // libpq accepts this only right after sending, before the first result is read.
    if (singleRow)
        PQsetSingleRowMode(m_pg);
    return true;
}

// Sends and then reads every result even after a failure, since the connection stays busy until
// the null. On failure out and rowsChanged keep what they held.
bool PgConnection::runNative(const QString &native, const std::vector<QVariant> &values, bool prepare,
                             const QString &jetSql, const std::vector<ColumnKind> &, ResultSet *out, int *rowsChanged)
{
    if (!send(native, values, prepare, jetSql, false))
        return false;
    // A text of several statements gives one result each: the first failure
    // counts, the last result with rows is the one read.
    bool ok = true;
    PGresult *rows = nullptr;   // the last result with rows
    PGresult *last = nullptr;   // the last result of any kind (its count of changed rows)
    while (PGresult *r = nextResult()) {
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            if (ok)
                setError(r, jetSql, native);
            ok = false;
        }
        // rows and last can be the same result, so each is freed only when the other does not hold
        // it. For a SELECT followed by an UPDATE, the first result is both; the second becomes
        // last alone, rows survives, and each is cleared once at the end.
        if (last && last != rows)
            PQclear(last);
        if (status == PGRES_TUPLES_OK) {
            if (rows)
                PQclear(rows);
            rows = r;
        }
        last = r;
    }
    if (ok && out && rows) {
        QStringList columns;
        const int nf = PQnfields(rows);
        for (int c = 0; c < nf; ++c)
            columns << QString::fromUtf8(PQfname(rows, c));
        ResultSet rs(columns);
        const int nt = PQntuples(rows);
        rs.rows().reserve(size_t(nt));
        for (int i = 0; i < nt; ++i) {
            ResultSet::Row row(nf);
            for (int c = 0; c < nf; ++c)
                row[c] = pgCellValue(rows, i, c);
            rs.appendRow(std::move(row));
        }
        *out = std::move(rs);
    } else if (ok && out) {
        *out = ResultSet();
    }
    if (ok && rowsChanged) {
        // The count comes as text and is empty for commands that do not count rows, such as CREATE
        // TABLE, which gives 0. For an UPDATE of five rows it is "5".
        const char *n = last ? PQcmdTuples(last) : nullptr;
        *rowsChanged = (n && *n) ? atoi(n) : 0;
    }
    if (last && last != rows)
        PQclear(last);
    if (rows)
        PQclear(rows);
    return ok;
}

// The pointer leads into the cache or to the caller's scratch, and is good only until the cache
// changes; run() and forEachRowView() copy it for that reason. The text alone is the key, so the
// bindValues of the first call also decides what later calls for that text get. Null means the
// error is set.
const Translation *PgConnection::translationFor(const QString &jetSql, bool bindValues, Translation &scratch)
{
    auto it = m_translations.constFind(jetSql);
    if (it != m_translations.constEnd())
        return &*it;
    scratch = m_translator->translate(jetSql, bindValues);
    if (!scratch.ok()) {
        setError(scratch.error, jetSql, QString());
        return nullptr;
    }
    // A schema change empties the cache after it has run, so there is no point in storing its own
    // translation.
    if (scratch.isDdl)
        return &scratch;
    // A simple bound on memory: the whole cache is emptied and fills again with the statements
    // still in use.
    if (m_translations.size() >= 4096)
        m_translations.clear();
    return &*m_translations.insert(jetSql, scratch);
}

// The common path of select() and execute(). A null out marks a write, whose literals are taken
// out as bound values.
bool PgConnection::run(const QString &jetSql, ResultSet *out, int *rowsChanged)
{
    m_error.clear();
    if (!pushClock())
        return false;
    // Asked before translationFor(), which would add the text and make each statement look
    // repeated. So a SELECT goes out as plain text the first time and is prepared from the second
    // run on.
    const bool cached = m_translations.contains(jetSql);
    Translation scratch;
    const Translation *found = translationFor(jetSql, /*bindValues=*/out == nullptr, scratch);
    if (!found)
        return false;
    const Translation t = *found;   // DDL below drops the cache
    // Writes of one shape share a prepared statement; reads keep their values
    // in the text (the planner sees them) and are prepared when they repeat.
    const bool prepare = !t.isDdl && (!t.values.empty() || cached);
    const bool ok = runNative(t.sql, t.values, prepare, jetSql, t.columnKinds, out, rowsChanged);
    // Only after success: a failed change leaves the tables and the caches in agreement.
    if (ok && t.isDdl)
        schemaChanged();
    return ok;
}

namespace {
// One SELECT (or a WITH leading to one) as the translator writes it.
bool isSelectText(const QString &native)
{
    // Looks at the beginning of the text alone; the bracket lets a SELECT written in parentheses
    // through.
    const QString s = native.trimmed();
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1Char('('));
}
} // namespace

// Does not run the statement. Its translation stays in the cache, so a run() of the same text
// afterwards counts as a repeat and is prepared.
bool PgConnection::isReadOnlySelect(const QString &jetSql)
{
    m_error.clear();
    Translation scratch;
    const Translation *t = translationFor(jetSql, false, scratch);
    if (!t)
        return false;
    if (t->isDdl || !isSelectText(t->sql)) {
        setError(QStringLiteral("only a read-only SELECT may run here"), jetSql, t->sql, SQLITE_AUTH);
        return false;
    }
    return true;
}

// Calls fn for each row until it returns false, which still counts as success. The RowView points
// into the current result and is good only during that call. fn may run other statements on this
// connection: their send() parks the remaining rows first, at the price of holding them in memory.
// columns is filled even when there are no rows.
bool PgConnection::forEachRowView(const QString &jetSql, const RowViewFn &fn, QStringList *columns, bool readOnly)
{
    m_error.clear();
    if (!pushClock())
        return false;
    const bool cached = m_translations.contains(jetSql);
    Translation scratch;
    const Translation *found = translationFor(jetSql, false, scratch);
    if (!found)
        return false;
    const Translation t = *found;
    if (readOnly && (t.isDdl || !isSelectText(t.sql))) {
        setError(QStringLiteral("only a read-only SELECT may run here"), jetSql, t.sql, SQLITE_AUTH);
        return false;
    }
    if (t.isDdl) {
        // Not a read: run it whole.
        const bool ok = runNative(t.sql, t.values, false, jetSql, t.columnKinds, nullptr, nullptr);
        if (ok)
            schemaChanged();
        return ok;
    }
    // The server itself refuses any write of a read-only statement (a function
    // that writes, say); a savepoint keeps a surrounding save usable afterwards.
    if (readOnly) {
        // The guard is not counted in m_depth, and endGuard() tests m_depth again to choose the
        // matching end. The callback must therefore leave the depth as it found it. Rolling back
        // to the savepoint also undoes the READ ONLY setting for the surrounding transaction.
        const QString guard = m_depth == 0 ? QStringLiteral("BEGIN READ ONLY")
                                           : QStringLiteral("SAVEPOINT tyke_ro; SET TRANSACTION READ ONLY");
        if (!runNative(guard, {}, false, jetSql, {}, nullptr, nullptr))
            return false;
    }
    auto endGuard = [&] {
        if (!readOnly)
            return;
        // If ending the guard fails, that failure would replace the statement's own error, which
        // is the one the caller needs.
        const EngineError kept = m_error;
        runNative(m_depth == 0 ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO SAVEPOINT tyke_ro; RELEASE SAVEPOINT tyke_ro"),
                  {}, false, QString(), {}, nullptr, nullptr);
        m_error = kept;
    };
    if (!send(t.sql, t.values, cached, jetSql, true)) {
        endGuard();
        return false;
    }
    // Lives on the stack, so m_stream must be set back before returning. An outer stream was
    // already settled by send() above, so it stays complete while this one is current.
    Stream stream;
    Stream *outer = m_stream;
    m_stream = &stream;
    bool ok = true, stopped = false, described = false, cancelledByUs = false;
    qint64 skipped = 0, seen = 0;
    std::vector<ColumnKind> kinds;
    // Runs once, on the first result. The kind known from the translation goes first; where it is
    // Unknown, the type the server reports for the column decides.
    auto describe = [&](const PGresult *r) {
        described = true;
        const int nf = PQnfields(r);
        kinds.assign(size_t(nf), ColumnKind::Unknown);
        for (int c = 0; c < nf; ++c)
            kinds[size_t(c)] = size_t(c) < t.columnKinds.size() && t.columnKinds[size_t(c)] != ColumnKind::Unknown
                                   ? t.columnKinds[size_t(c)]
                                   : pgResultKind(r, c);
        if (columns) {
            columns->clear();
            for (int c = 0; c < nf; ++c)
                *columns << QString::fromUtf8(PQfname(r, c));
        }
    };
    for (;;) {
        PGresult *r = nullptr;
        // Parked rows came before anything still on the wire, so they are used up first to keep
        // the order.
        if (!stream.parked.empty()) {
            r = stream.parked.front();
            stream.parked.pop_front();
        } else if (!stream.finished) {
            r = nextResult();
            if (!r)
                stream.finished = true;
        }
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        // Each row is a result of its own here. A last PGRES_TUPLES_OK without rows ends the read;
        // for an empty answer it is the only result, and the column names come from it.
        if (status == PGRES_SINGLE_TUPLE) {
            if (!described)
                describe(r);
            if (!stopped) {
                const PgRow row(r, 0);
                if (!fn(RowView(&row, int(kinds.size()), kinds.data())))
                    stopped = true;
                // A long statement is asked every few thousand rows too.
                if (!stopped && m_interruptCheck && ++seen % 4096 == 0 && m_interruptCheck()) {
                    // This cancel counts as a failure, unlike the one below: its error result is
                    // recorded and the method returns false. Rows already on their way are still
                    // given to fn.
                    m_cancelled = true;
                    interrupt();
                }
            } else if (++skipped == 2000 && m_depth == 0 && !stream.finished) {
                // The reader has what it wants: spare the rest of a long result.
                // Never inside a transaction, where a cancelled statement ends it.
                cancelledByUs = true;
                // The first rows after the stop are just read and dropped, as a cancel needs a
                // connection of its own to the server. The == makes this happen once, and the
                // error it causes is ignored below, so the method still returns true.
                interrupt();
            }
        } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            if (!described && status == PGRES_TUPLES_OK)
                describe(r);
        } else if (ok && !(cancelledByUs && stopped)) {
            // The first failure is the one kept; later ones usually follow from it.
            setError(r, jetSql, t.sql);
            ok = false;
        }
        PQclear(r);
    }
    m_stream = outer;
    // Has to wait until all results are read and the outer stream is back in place, as it sends
    // statements of its own.
    endGuard();
    return ok;
}

bool PgConnection::select(const QString &jetSql, ResultSet &out)
{
    return run(jetSql, &out, nullptr);
}

bool PgConnection::execute(const QString &jetSql, int *rowsChanged)
{
    return run(jetSql, nullptr, rowsChanged);
}

// Sends PostgreSQL text as it stands, without translation, clock or cache. It does not notice
// changes of tables, so the caller must call schemaChanged() after them, as restrictRows() does.
bool PgConnection::executeNative(const QString &sql)
{
    m_error.clear();
    return runNative(sql, {}, false, QString(), {}, nullptr, nullptr);
}

// When the text holds several statements, out gets the last result that has rows.
bool PgConnection::selectNative(const QString &sql, ResultSet &out)
{
    m_error.clear();
    return runNative(sql, {}, false, QString(), {}, &out, nullptr);
}

// The outermost call starts the transaction and deeper ones set savepoints named after the depth:
// from depth 1 it is tyke_1, and the depth becomes 2. The depth rises only on success, so a failed
// begin() needs no rollback().
bool PgConnection::begin()
{
    const QString sql = m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT tyke_%1").arg(m_depth);
    if (!executeNative(sql))
        return false;
    ++m_depth;
    return true;
}

bool PgConnection::commit()
{
    if (m_depth == 0)
        return false;
    // The savepoint was named before the depth was raised, hence the minus one: at depth 2, tyke_1
    // is released.
    const QString sql = m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT tyke_%1").arg(m_depth - 1);
    const bool ok = executeNative(sql);
    if (ok) {
        // A savepoint that cannot be released leaves m_depth unchanged, and the caller still has
        // to call rollback() for that level.
        --m_depth;
    } else if (m_depth == 1) {
        m_depth = 0;   // a failed COMMIT ends the transaction (rolled back)
        executeNative(QStringLiteral("ROLLBACK"));
    }
    return ok;
}

// Does nothing outside a transaction, so it can be called after any failure. The depth goes down
// even if the statement fails, and the error that led here is put back, since executeNative()
// clears it.
void PgConnection::rollback()
{
    if (m_depth == 0)
        return;
    const EngineError kept = m_error;
    if (m_depth == 1)
        executeNative(QStringLiteral("ROLLBACK"));
    else
        executeNative(QStringLiteral("ROLLBACK TO SAVEPOINT tyke_%1; RELEASE SAVEPOINT tyke_%1").arg(m_depth - 1));
    --m_depth;
    m_error = kept;
}

namespace {
// Makes an identifier that keeps its case and may hold any character: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}
} // namespace

// Hides a table behind a temporary view of the same name that shows only the allowed rows, for
// this session alone. Calling it again replaces the earlier list, because the old view is dropped
// first.
bool PgConnection::restrictRows(const QString &table, const QString &column, const QList<qint64> &allowed)
{
    m_error.clear();
    const QString name = m_types->canonicalName(table);
    if (!m_types->hasTable(table)) {
        setError(QStringLiteral("no such table: ") + table, QString(), QString());
        return false;
    }
    ResultSet schema;
    if (!selectNative(QStringLiteral("SELECT current_schema()"), schema) || schema.rowCount() != 1)
        return false;
    QString ids;
    for (qint64 id : allowed) {
        if (!ids.isEmpty())
            ids += QLatin1Char(',');
        ids += QString::number(id);
    }
    // The schema has to be written out: without it, the name could lead to a temporary view of
    // that name and not to the table.
    const QString base = quotedName(schema.value(0, 0).toString()) + QLatin1Char('.') + quotedName(name);
    // An empty list means no rows at all, and IN () would be a syntax error. The ids 3 and 7 on
    // column ID give "ID" IN (3,7).
    const QString where = ids.isEmpty() ? QStringLiteral("false")
                                        : quotedName(m_types->canonicalName(column)) + QStringLiteral(" IN (") + ids + QLatin1Char(')');
    // Temporary relations are found before the schema's own. The empty UNION ALL
    // member costs nothing (the planner drops it) and makes the view one that
    // cannot be written through, as the restriction requires.
    const QString sql = QStringLiteral("DROP VIEW IF EXISTS pg_temp.%1; CREATE TEMP VIEW %1 AS SELECT * FROM %2 WHERE %3 "
                                       "UNION ALL SELECT * FROM %2 WHERE false")
                            .arg(quotedName(name), base, where);
    // Both statements go in one message, which the server treats as one transaction, so a failed
    // CREATE also takes back the DROP and the earlier restriction stays.
    const bool ok = executeNative(sql);
    const EngineError kept = m_error;
    // Drops translations and prepared statements made before the name led to the view.
    schemaChanged();
    m_error = kept;
    return ok;
}

// Succeeds as well when there is no restriction on the table, thanks to IF EXISTS. The table is
// visible again because nothing temporary stands before it any more.
bool PgConnection::liftRestriction(const QString &table)
{
    m_error.clear();
    const bool ok = executeNative(QStringLiteral("DROP VIEW IF EXISTS pg_temp.%1").arg(quotedName(m_types->canonicalName(table))));
    const EngineError kept = m_error;
    schemaChanged();
    m_error = kept;
    return ok;
}

// Reads the session's temporary views from the server's catalogue, so no list is kept here. The
// result is empty when there are none and also when the query fails, in which case the error is
// set.
QStringList PgConnection::restrictedTables()
{
    QStringList out;
    ResultSet rs;
    if (selectNative(QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = pg_my_temp_schema() AND relkind = 'v' "
                                    "ORDER BY relname"),
                     rs))
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.value(i, 0).toString();
    return out;
}

} // namespace tyke
