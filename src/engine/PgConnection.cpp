#include "engine/PgConnection.h"

#include "engine/PgEmitter.h"

#include "engine/JetDate.h"
#include "engine/PgFunctions.h"
#include "engine/PgTranslator.h"

#include <QLocale>
#include <QTimeZone>
#include <libpq-fe.h>
#include <vector>

namespace tyke {

namespace {

// Type oids of the values the studio's statements return.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kTimestamp = 1114, kDate = 1082, kNumeric = 1700,
};

// The version of the jet_* functions this program installs; raised whenever the script changes.
constexpr int kFunctionsVersion = 6;

ColumnKind kindOfType(const QString &dataType)
{
    const QString t = dataType.toLower();
    if (t.contains(QLatin1String("char")) || t == QLatin1String("text"))
        return ColumnKind::Text;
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

QVariant cellValue(const PGresult *r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char *v = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qlonglong(QByteArrayView(v, n).toLongLong()));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArrayView(v, n).toDouble());
    case kBool:
        return QVariant(qlonglong(v[0] == 't' ? -1 : 0));
    case kTimestamp:
    case kDate: {
        // The server writes "YYYY-MM-DD HH:MM:SS" (DateStyle ISO): read the digits directly.
        auto num = [&](int at, int len) {
            int x = 0;
            for (int k = at; k < at + len; ++k)
                x = x * 10 + (v[k] - '0');
            return x;
        };
        if (n == 19 && v[4] == '-' && v[7] == '-' && v[10] == ' ' && v[13] == ':' && v[16] == ':')
            return QVariant(QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2))));
        if (n == 10 && v[4] == '-' && v[7] == '-')
            return QVariant(QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(0, 0)));
        if (auto t = jetdate::parse(QString::fromLatin1(v, n)))
            return QVariant(*t);
        return QVariant(QString::fromLatin1(v, n));
    }
    case kBytea: {
        size_t len = 0;
        unsigned char *b = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &len);
        QByteArray out(reinterpret_cast<const char *>(b), qsizetype(len));
        PQfreemem(b);
        return QVariant(out);
    }
    default:
        return QVariant(QString::fromUtf8(v, n));
    }
}

QByteArray paramText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        // The shortest text that reads back as the same double: 0.1 stays 0.1
        // when the server takes it as numeric.
        return QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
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
    explicit PgTypes(PGconn *pg) : m_pg(pg) {}
    ColumnKind kindOf(const QString &table, const QString &column) const override
    {
        load();
        return m_kinds.value(table.toLower() + QLatin1Char('.') + column.toLower(), ColumnKind::Unknown);
    }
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
    QString canonicalName(const QString &name) const override
    {
        load();
        return m_names.value(name.toLower(), name);
    }
    void clear() { m_loaded = false; }
    QStringList tables() const
    {
        load();
        QStringList out;
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
            out << m_names.value(it.key(), it.key());
        out.sort();
        return out;
    }

private:
    void load() const
    {
        if (m_loaded)
            return;
        m_loaded = true;
        m_kinds.clear();
        m_columns.clear();
        m_names.clear();
        PGresult *r = PQexec(m_pg,
                             "SELECT table_name, column_name, data_type FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND table_name NOT LIKE 'tyke\\_%' "
                             "ORDER BY table_name, ordinal_position");
        if (PQresultStatus(r) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r); ++i) {
                const QString t = QString::fromUtf8(PQgetvalue(r, i, 0));
                const QString c = QString::fromUtf8(PQgetvalue(r, i, 1));
                const QString tl = t.toLower();
                m_kinds.insert(tl + QLatin1Char('.') + c.toLower(), kindOfType(QString::fromUtf8(PQgetvalue(r, i, 2))));
                m_columns[tl].push_back(c);
                m_names.insert(tl, t);
                m_names.insert(c.toLower(), c);
            }
        } else {
            m_loaded = false;   // try again with the next statement
        }
        PQclear(r);
    }
    PGconn *m_pg;
    mutable bool m_loaded = false;
    mutable QHash<QString, ColumnKind> m_kinds;
    mutable QHash<QString, std::vector<QString>> m_columns;   // lower-case table -> columns as spelled
    mutable QHash<QString, QString> m_names;                   // lower case -> as spelled
};

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    if (m_pg)
        PQfinish(m_pg);
}

std::unique_ptr<PgConnection> PgConnection::open(const PgServer &server, QString *error)
{
    std::unique_ptr<PgConnection> c(new PgConnection);
    const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port), db = server.database.toUtf8(),
                     user = server.user.toUtf8(), password = server.password.toUtf8();
    std::vector<const char *> keys{"host", "port", "dbname", "user", "connect_timeout", "application_name",
                                   "client_encoding"};
    std::vector<const char *> values{host.constData(), port.constData(), db.constData(), user.constData(), "10",
                                     "Tykeshot", "UTF8"};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    c->m_pg = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(c->m_pg) != CONNECTION_OK) {
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(c->m_pg)).trimmed();
        return nullptr;
    }
    // The server's notices ("already exists, skipping") are not the user's business.
    PQsetNoticeProcessor(c->m_pg, [](void *, const char *) {}, nullptr);
    c->m_types = std::make_unique<PgTypes>(c->m_pg);
    c->m_translator = std::make_unique<PgTranslator>(*c->m_types);
    // NOW() is the workstation's wall clock, as Jet's is.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    QString setup = QStringLiteral("SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD';");
    if (!zone.isEmpty())
        setup += QStringLiteral(" SET TimeZone = '%1';").arg(QString::fromUtf8(zone).remove(QLatin1Char('\'')));
    if (!c->executeNative(setup)) {
        if (error)
            *error = c->m_error.message;
        return nullptr;
    }
    ResultSet v;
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
        if (!c->executeNative(script)) {
            c->executeNative(QStringLiteral("ROLLBACK"));
            if (error)
                *error = QStringLiteral("cannot install the Jet functions: ") + c->m_error.message;
            return nullptr;
        }
    }
    return c;
}

void PgConnection::setError(const QString &message, const QString &jet, const QString &native)
{
    m_error.code = 1;
    m_error.message = message;
    m_error.jetSql = jet;
    m_error.nativeSql = native;
}

ColumnKind PgConnection::columnKind(const QString &table, const QString &column) const
{
    return m_types->kindOf(table, column);
}

bool PgConnection::hasTable(const QString &table) const
{
    return m_types->hasTable(table);
}

void PgConnection::schemaChanged()
{
    m_types->clear();
    m_translator->clearCache();
    m_translations.clear();
    if (!m_prepared.isEmpty()) {
        PQclear(PQexec(m_pg, "DEALLOCATE ALL"));
        m_prepared.clear();
    }
}

qint64 PgConnection::nextId(const QString &table)
{
    m_error.clear();
    if (m_depth == 0) {
        setError(QStringLiteral("an ID is allocated inside the transaction of the save that uses it"), QString(), QString());
        return 0;
    }
    if (!m_types->hasTable(table)) {
        setError(QStringLiteral("no such table: ") + table, QString(), QString());
        return 0;
    }
    const QString name = m_types->canonicalName(table);
    QString quoted = name.toLower();
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // Two statements: the MAX must be read with a snapshot taken after the lock.
    ResultSet rs;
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

bool PgConnection::pushClock()
{
    const QString want = m_clock.isFixed() ? jetdate::canonical(m_clock.now()) : QString();
    if (want == m_pushedClock)
        return true;
    const QByteArray v = want.toUtf8();
    const char *values[] = {v.constData()};
    PGresult *r = PQexecParams(m_pg, "SELECT set_config('tyke.now', $1, false)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (ok)
        m_pushedClock = want;
    else
        setError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(), QString(), QString());
    PQclear(r);
    return ok;
}

bool PgConnection::runNative(const QString &native, const std::vector<QVariant> &values, bool prepare,
                             const QString &jetSql, const std::vector<ColumnKind> &, ResultSet *out, int *rowsChanged)
{
    const QByteArray text = native.toUtf8();
    std::vector<QByteArray> params;
    std::vector<const char *> pointers;
    params.reserve(values.size());
    for (const QVariant &v : values) {
        if (v.isNull()) {
            params.emplace_back();
            pointers.push_back(nullptr);
        } else {
            params.push_back(paramText(v));
            pointers.push_back(params.back().constData());
        }
    }
    PGresult *r = nullptr;
    if (prepare) {
        auto it = m_prepared.constFind(native);
        QByteArray name;
        if (it == m_prepared.constEnd()) {
            if (m_prepared.size() >= 1000) {
                PQclear(PQexec(m_pg, "DEALLOCATE ALL"));
                m_prepared.clear();
            }
            name = "tyke_" + QByteArray::number(++m_nextStatement);
            PGresult *p = PQprepare(m_pg, name.constData(), text.constData(), int(values.size()), nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            if (!ok)
                setError(QString::fromUtf8(PQresultErrorMessage(p)).trimmed(), jetSql, native);
            PQclear(p);
            if (!ok)
                return false;
            m_prepared.insert(native, name);
        } else {
            name = *it;
        }
        r = PQexecPrepared(m_pg, name.constData(), int(pointers.size()), pointers.data(), nullptr, nullptr, 0);
    } else if (!values.empty()) {
        r = PQexecParams(m_pg, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    } else {
        r = PQexec(m_pg, text.constData());
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        setError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(), jetSql, native);
        PQclear(r);
        return false;
    }
    if (out) {
        QStringList columns;
        const int nf = PQnfields(r);
        for (int c = 0; c < nf; ++c)
            columns << QString::fromUtf8(PQfname(r, c));
        ResultSet rs(columns);
        const int nt = PQntuples(r);
        rs.rows().reserve(size_t(nt));
        for (int i = 0; i < nt; ++i) {
            ResultSet::Row row(nf);
            for (int c = 0; c < nf; ++c)
                row[c] = cellValue(r, i, c);
            rs.appendRow(std::move(row));
        }
        *out = std::move(rs);
    }
    if (rowsChanged) {
        const char *n = PQcmdTuples(r);
        *rowsChanged = (n && *n) ? atoi(n) : 0;
    }
    PQclear(r);
    return true;
}

bool PgConnection::run(const QString &jetSql, ResultSet *out, int *rowsChanged)
{
    m_error.clear();
    if (!pushClock())
        return false;
    auto it = m_translations.constFind(jetSql);
    const bool cached = it != m_translations.constEnd();
    Translation t;
    if (cached) {
        t = *it;
    } else {
        t = m_translator->translate(jetSql, /*bindValues=*/out == nullptr);
        if (!t.ok()) {
            setError(t.error, jetSql, QString());
            return false;
        }
        if (!t.isDdl) {
            if (m_translations.size() >= 4096)
                m_translations.clear();
            m_translations.insert(jetSql, t);
        }
    }
    // Writes of one shape share a prepared statement; reads keep their values
    // in the text (the planner sees them) and are prepared when they repeat.
    const bool prepare = !t.isDdl && (!t.values.empty() || cached);
    const bool ok = runNative(t.sql, t.values, prepare, jetSql, t.columnKinds, out, rowsChanged);
    if (ok && t.isDdl)
        schemaChanged();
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

bool PgConnection::executeNative(const QString &sql)
{
    m_error.clear();
    return runNative(sql, {}, false, QString(), {}, nullptr, nullptr);
}

bool PgConnection::selectNative(const QString &sql, ResultSet &out)
{
    m_error.clear();
    return runNative(sql, {}, false, QString(), {}, &out, nullptr);
}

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
    const QString sql = m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT tyke_%1").arg(m_depth - 1);
    const bool ok = executeNative(sql);
    if (ok) {
        --m_depth;
    } else if (m_depth == 1) {
        m_depth = 0;   // a failed COMMIT ends the transaction (rolled back)
        executeNative(QStringLiteral("ROLLBACK"));
    }
    return ok;
}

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

} // namespace tyke
