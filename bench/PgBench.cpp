// The studio on a PostgreSQL server: the member list, condition shapes of the
// query bar and the 30-statement order save through PgConnection, against the
// same work written by hand and sent through libpq. The generated studio is
// copied into a throw-away cluster first (the copy checks every row count and
// currency total). Compared on wall time: the server process does the work.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "engine/PgConnection.h"
#include "engine/PgSchema.h"
#include "engine/StudioCopy.h"
#include "framework/FastQueryCondition.h"
#include "resources/StartingContent.h"
#include "support/PgTestServer.h"

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <libpq-fe.h>

namespace tyke::bench {

namespace {

// The pointer engine doubles as the success flag: it stays null unless the copy and both
// connections worked, and why then holds the reason.
struct PgStudio {
    std::unique_ptr<PgConnection> engine;
    PGconn *raw = nullptr;
    QString why;
};

// Built once, on the first call, and kept for the whole run. A failure is kept too: later calls
// see the same null engine and the same reason, and the copy is not tried again.
PgStudio &studio()
{
    static PgStudio s = [] {
        PgStudio p;
        test::PgTestServer *server = test::PgTestServer::instance(&p.why);
        if (!server)
            return p;
        auto target = server->freshDatabase(&p.why);
        if (!target)
            return p;
        QElapsedTimer t;
        t.start();
        restartOrderBatchIds();
        std::vector<CopiedTable> report;
        if (!copyStudioToPg(BenchStudio::instance().engine(), mainDatabaseDefinition(), *target, &report, &p.why))
            return p;
        qint64 rows = 0;
        for (const CopiedTable &c : report)
            rows += c.rows;
        std::fprintf(stderr, "pg: studio copied to the server, %lld rows in %.1f s, every count and money total checked\n",
                     static_cast<long long>(rows), t.elapsed() / 1000.0);
        // Fresh planner statistics after the bulk load, so that both sides are planned from the
        // real row counts and not from whatever autovacuum has reached by then.
        target->executeNative(QStringLiteral("ANALYZE"));
        // The hand-written statements hold dates worked out from this moment, so the engine's
        // NOW() must stand still at it. NOW() + 1, for example, falls on 16 June, which the raw
        // side writes as '06-16'.
        target->clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        ResultSet db;
        // The database was just created, so its name is asked of the server. The libpq connection
        // has to open this same database, or the two sides would read different data.
        target->selectNative(QStringLiteral("SELECT current_database()"), db);
        const PgServer where = server->server(db.value(0, 0).toString());
        const QByteArray conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                        .arg(where.host)
                                        .arg(where.port)
                                        .arg(where.database, where.user)
                                        .toUtf8();
        p.raw = PQconnectdb(conninfo.constData());
        // PQconnectdb hands back an object even when the connection fails, so the status is tested
        // and not the pointer. The error text has to be read from that object.
        if (PQstatus(p.raw) != CONNECTION_OK) {
            p.why = QString::fromUtf8(PQerrorMessage(p.raw));
            return p;
        }
        // One query at a time on both sides, without parallel workers: on a small
        // machine shared with other work a parallel plan's wall time mostly measures
        // the queue for the CPU, and which side the planner parallelises flips with
        // small differences in estimated cost.
        PQclear(PQexec(p.raw, "SET max_parallel_workers_per_gather = 0"));
        target->executeNative(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        // Moved in last, after every step that can fail. On an earlier return engine is still
        // null, which is what ready() and verifyPgCases() test.
        p.engine = std::move(target);
        return p;
    }();
    return s;
}

// Each case calls this before its timing loop, so the first case to run builds the studio outside
// the measured time. On false the case has been marked as skipped and must return at once, because
// there is no engine to use.
bool ready(benchmark::State &state)
{
    if (studio().engine)
        return true;
    state.SkipWithError(("no PostgreSQL studio: " + studio().why.toStdString()).c_str());
    return false;
}

// Every value as a hand-written Qt client would take it: by the column's type.
QVariant rawValue(const PGresult *r, int row, int col)
{
    // libpq gives an empty string for a null value. Without this test a null text would pass for
    // an empty one and a null number for 0.
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char *v = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    // PQftype returns the type's OID, which is fixed for the server's built-in types, so literals
    // will do. The first group is read as 64-bit integers, the second as doubles, the single case
    // as an ISO date and time. A type not listed falls through to UTF-8 text.
    switch (PQftype(r, col)) {
    case 20: case 21: case 23:
        return QVariant(QByteArrayView(v, n).toLongLong());
    case 700: case 701: case 1700:
        return QVariant(QByteArrayView(v, n).toDouble());
    case 1114:
        return QVariant(QDateTime::fromString(QString::fromLatin1(v, n), Qt::ISODate));
    default:
        return QVariant(QString::fromUtf8(v, n));
    }
}

// Reads every value of every row, as the list would.
bool rawRows(const char *sql, RowDigest *digest, QString *error)
{
    // PQexec waits for the whole result and holds it in client memory before the first row is
    // read. Values arrive as text, so rawValue has to parse them.
    PGresult *r = PQexec(studio().raw, sql);
    // A statement that returns no row set counts as a failure here, even if the server accepted
    // it. The message belongs to the result, so it is copied before PQclear frees it.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        *error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return false;
    }
    RowDigest d;
    const int nt = PQntuples(r), nf = PQnfields(r);
    for (int i = 0; i < nt; ++i) {
        ++d.rows;
        // The first column is summed as an integer, and text that is not a number adds 0. The sum
        // does not depend on the order of the rows.
        d.idSum += QByteArrayView(PQgetvalue(r, i, 0)).toLongLong();
        for (int c = 0; c < nf; ++c)
            if (!PQgetisnull(r, i, c)) {
                ++d.nonNull;
                QVariant v = rawValue(r, i, c);
                // Keeps the compiler from dropping a value nobody uses. Converting it is part of
                // the work being timed.
                benchmark::DoNotOptimize(v);
            }
    }
    PQclear(r);
    *digest = d;
    return true;
}

// Reads every value of every row as the list does: streamed, one row at a time.
bool engineRows(const QString &jet, RowDigest *digest, QString *error)
{
    // Filled locally and handed over only on success, so a failed run leaves the caller's digest
    // as it was.
    RowDigest d;
    const bool ok = studio().engine->forEachRowView(jet, [&](const RowView &row) {
        ++d.rows;
        const int n = row.columnCount();
        d.idSum += n > 0 ? row.integer(0) : 0;
        for (int c = 0; c < n; ++c)
            if (!row.isNull(c)) {
                ++d.nonNull;
                QVariant v = row.value(c);
                benchmark::DoNotOptimize(v);
            }
        return true;
    });
    // The message carries the statement as the server received it, since the text passed in is Jet
    // SQL and would not show where a translation went wrong.
    if (!ok) {
        *error = studio().engine->lastError().message + QStringLiteral(" [") + studio().engine->lastError().nativeSql + QLatin1Char(']');
        return false;
    }
    *digest = d;
    return true;
}

// One question in two spellings: jet goes to the engine, native straight to libpq. Both must
// return the same rows and columns, because verifyPgCases() compares their digests.
struct Pair {
    std::string name;
    QString jet;
    QByteArray native;
};

// The registered benchmarks keep pointers to these elements. Nothing may be added once
// registration has begun, as a growing vector would move them.
std::vector<Pair> &pairs()
{
    static std::vector<Pair> p;
    return p;
}

// Ends inside the WHERE clause, without a trailing space, so whatever is appended must open with a
// space, then AND or ORDER BY.
const char *const kList = "SELECT * FROM \"U_Member\" WHERE \"Closed\" = 0";

void addPair(const std::string &name, const QString &jet, const QString &native)
{
    pairs().push_back({name, jet, native.toUtf8()});
}

// Names quoted as the server spells them: the hand-written SQLite statements of
// the order save, as a developer would port them.
std::vector<QByteArray> pgNative(const std::vector<QString> &sqlite)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    std::vector<QByteArray> out;
    for (const QString &s : sqlite) {
        QString pg = pgDdlFromSqlite(s);
        QString fixed;
        qsizetype from = 0;
        for (auto it = quoted.globalMatch(pg); it.hasNext();) {
            const auto m = it.next();
            // PostgreSQL compares quoted names case by case, so each one is replaced by the
            // spelling the engine knows for that server. The text between the last match and this
            // one is copied unchanged; the piece after the final match is added below the loop.
            fixed += pg.mid(from, m.capturedStart() - from) + QLatin1Char('"') + studio().engine->canonicalName(m.captured(1))
                     + QLatin1Char('"');
            from = m.capturedEnd();
        }
        out.push_back((fixed + pg.mid(from)).toUtf8());
    }
    return out;
}

bool rawBatch(const std::vector<QByteArray> &batch, QString *error)
{
    auto exec = [&](const char *sql) {
        PGresult *r = PQexec(studio().raw, sql);
        // Only a command without a result set passes, so a SELECT in the batch would count as a
        // failure.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            *error = QString::fromUtf8(PQresultErrorMessage(r)) + QStringLiteral(" [") + QString::fromUtf8(sql) + QLatin1Char(']');
        PQclear(r);
        return ok;
    };
    if (!exec("BEGIN"))
        return false;
    for (const QByteArray &s : batch)
        if (!exec(s.constData())) {
            // After an error the server refuses every further statement until the transaction
            // ends. The connection is shared, so without this rollback the later raw cases would
            // fail as well.
            exec("ROLLBACK");
            return false;
        }
    return exec("COMMIT");
}

// The same sequence as rawBatch(): one transaction, one call per statement, stop at the first
// failure. Both sides thus carry the same transaction overhead.
bool engineBatch(const std::vector<QString> &batch, QString *error)
{
    PgConnection &c = *studio().engine;
    if (!c.begin())
        return false;
    for (const QString &s : batch)
        if (!c.execute(s)) {
            *error = c.lastError().message + QStringLiteral(" [") + c.lastError().nativeSql + QLatin1Char(']');
            // Rolled back only after the error has been copied, so that the message reported is
            // that of the failing statement.
            c.rollback();
            return false;
        }
    return c.commit();
}

// The query bar's condition shapes, built by the bar itself, against what a
// developer would write by hand for the server. The clock is pinned to
// 2026-06-15 10:30:00, a Monday, on both sides (the raw side writes it in).
struct BarShape {
    const char *name;
    int field;         // index into kBarFields
    // The number has a meaning only together with the field: 1 is "not equal" for Name, "greater
    // than" for Point and an entry of the list for Sex.
    int op;            // operator index of the bar
    // Empty where the operator takes no value. A range puts both bounds in one text, so "100/500"
    // becomes BETWEEN 100 AND 500.
    const char *value;
    const char *native;   // the raw condition
};

// Captions, fields and types are parallel lists: the entry at one position in each describes the
// same field. A new field goes into all three, and into the enum below, at the same place.
const char kBarCaptions[] = "姓名,手机,邮箱,积分,建档日期,下次回访,生日,生日短信,性别";
const char kBarFields[] = "U_Member.Name,U_Member.Mobile,U_Member.Email,U_Member.Point,U_Member.CreateDate,U_Member.NextTouchDate,"
                          "U_Member.Birthday,U_Member.SendBirthday,U_Member.Sex";
const char kBarTypes[] = "1,5,1,29,26,26,27,32,23";
// Positions in the three lists above, so the order matters: Point is 3, the fourth entry of each.
enum { Name, Mobile, Email, Point, CreateDate, NextTouch, Birthday, SendBirthday, Sex };

// The coalesce keeps null names in text_not_equal, where a plain <> would drop them. In
// date_this_week the added day turns PostgreSQL's Monday week into a Sunday one: Sunday 14 June
// moves to Monday the 15th and Saturday the 20th to Sunday the 21st, and both truncate to 15 June.
// The birthday week runs from Monday to Sunday instead, 06-15 to 06-21. In date_recent_months the
// months are numbered through: June 2026 is 24318, so 24317 to 24319 covers May to July.
const BarShape kBarShapes[] = {
    {"text_equal", Name, 0, "严建伟", "btrim(coalesce(\"Name\", '')) = '严建伟'"},
    {"text_not_equal", Name, 1, "严建伟", "btrim(coalesce(\"Name\", '')) <> '严建伟'"},
    {"like_not_contains", Name, 3, "张", "btrim(coalesce(\"Name\", '')) COLLATE \"C\" NOT LIKE '%张%'"},
    {"like_starts", Mobile, 4, "139", "btrim(coalesce(\"Mobile\", '')) COLLATE \"C\" LIKE '139%'"},
    {"like_ends", Name, 6, "伟", "btrim(coalesce(\"Name\", '')) COLLATE \"C\" LIKE '%伟'"},
    {"text_empty", Email, 8, "", "\"Email\" IS NULL OR \"Email\" = ''"},
    {"carrier_unicom", Mobile, 11, "",
     "\"Mobile\" COLLATE \"C\" LIKE ANY (ARRAY['130%', '131%', '132%', '152%', '155%', '156%', '185%', '186%', "
     "'0130%', '0131%', '0132%', '0152%', '0155%', '0156%', '0185%', '0186%'])"},
    {"number_greater", Point, 1, "2500", "\"Point\" > 2500"},
    {"number_between", Point, 6, "100/500", "\"Point\" BETWEEN 100 AND 500"},
    {"date_on", CreateDate, 3, "2026/6/1", "\"CreateDate\"::date = DATE '2026-06-01'"},
    {"date_after", CreateDate, 4, "2026/6/1", "\"CreateDate\"::date > DATE '2026-06-01'"},
    {"date_null", NextTouch, 9, "", "\"NextTouchDate\" IS NULL"},
    {"date_this_week", NextTouch, 11, "",
     "date_trunc('week', \"NextTouchDate\" + interval '1 day') = TIMESTAMP '2026-06-15'"},
    {"date_this_month", NextTouch, 12, "", "date_trunc('month', \"NextTouchDate\") = TIMESTAMP '2026-06-01'"},
    {"date_this_quarter", NextTouch, 13, "", "date_trunc('quarter', \"NextTouchDate\") = TIMESTAMP '2026-04-01'"},
    {"date_this_year", CreateDate, 14, "", "date_trunc('year', \"CreateDate\") = TIMESTAMP '2026-01-01'"},
    {"date_last_month", CreateDate, 16, "", "date_trunc('month', \"CreateDate\") = TIMESTAMP '2026-05-01'"},
    {"date_next_days", NextTouch, 26, "7", "\"NextTouchDate\"::date - DATE '2026-06-15' BETWEEN 0 AND 7"},
    {"date_recent_months", CreateDate, 25, "1",
     "(extract(year FROM \"CreateDate\") * 12 + extract(month FROM \"CreateDate\")) BETWEEN 2026 * 12 + 6 - 1 AND 2026 * 12 + 6 + 1"},
    {"anniversary_today", Birthday, 0, "", "to_char(\"Birthday\", 'MM-DD') = '06-15'"},
    {"anniversary_this_week", Birthday, 3, "", "to_char(\"Birthday\", 'MM-DD') BETWEEN '06-15' AND '06-21'"},
    {"anniversary_this_month", Birthday, 4, "", "extract(month FROM \"Birthday\") = 6"},
    {"anniversary_day", Birthday, 7, "15", "extract(day FROM \"Birthday\") = 15"},
    {"anniversary_recent_days", Birthday, 12, "7", "to_char(\"Birthday\", 'MM-DD') BETWEEN '06-08' AND '06-22'"},
    {"anniversary_next_weeks", Birthday, 16, "2", "to_char(\"Birthday\", 'MM-DD') BETWEEN '06-22' AND '07-05'"},
    {"flag_yes", SendBirthday, 0, "", "\"SendBirthday\" = -1"},
    {"list_sex", Sex, 1, "", "btrim(coalesce(\"Sex\", '')) = '男'"},
};

} // namespace

// Fills the pairs first and registers the benchmarks afterwards. It does not call studio(), so the
// server is needed only once a case runs or the results are verified.
void registerPgCases()
{
    // Ends in a space, so conditions and ORDER BY are appended directly.
    const QString list = QStringLiteral(" SELECT * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ");
    // The order by ID decides which 40 rows are the first, so both sides must sort alike for their
    // results to be comparable.
    addPair("pg/member_list/first_screen", QStringLiteral(" SELECT TOP 40 * FROM U_Member WHERE (1 = 1)  AND Closed = 0 ORDER BY ID"),
            QString::fromLatin1(kList) + QStringLiteral(" ORDER BY \"ID\" LIMIT 40"));
    addPair("pg/member_list/all_rows", list + QStringLiteral("ORDER BY ID"), QString::fromLatin1(kList) + QStringLiteral(" ORDER BY \"ID\""));
    addPair("pg/condition/like_contains",
            list + QStringLiteral("AND (TRIM(IIF(ISNULL(U_Member.Name),'',U_Member.Name)) LIKE '%张%') ORDER BY ID"),
            QString::fromLatin1(kList) + QStringLiteral(" AND btrim(coalesce(\"Name\", '')) COLLATE \"C\" LIKE '%张%' ORDER BY \"ID\""));
    // Whole days are counted, so the raw side casts the time of day away before subtracting. Seen
    // from 15 June, -30 to 30 covers 16 May to 15 July.
    addPair("pg/condition/datediff_recent_days",
            list + QStringLiteral("AND (DATEDIFF('d', U_Member.CreateDate, NOW()) BETWEEN -30 AND 30) ORDER BY ID"),
            QString::fromLatin1(kList)
                + QStringLiteral(" AND DATE '2026-06-15' - \"CreateDate\"::date BETWEEN -30 AND 30 ORDER BY \"ID\""));
    // Moving both dates into one year compares month and day alone. 2008 is a leap year, so a
    // birthday on 29 February still gives a valid date.
    addPair("pg/condition/anniversary_tomorrow",
            list + QStringLiteral("AND (CDATE('2008' + FORMAT(U_Member.Birthday, '-mm-dd')) = CDATE('2008' + FORMAT(NOW() + 1, '-mm-dd'))) "
                                  "ORDER BY ID"),
            QString::fromLatin1(kList) + QStringLiteral(" AND to_char(\"Birthday\", 'MM-DD') = '06-16' ORDER BY \"ID\""));
    addPair("pg/condition/in_types",
            list + QStringLiteral("AND (U_Member.VIPTypeID IN (1, 2)) AND (U_Member.Name LIKE '张%') ORDER BY ID"),
            QString::fromLatin1(kList) + QStringLiteral(" AND \"VIPTypeID\" IN (1, 2) AND \"Name\" COLLATE \"C\" LIKE '张%' ORDER BY \"ID\""));

    for (const BarShape &b : kBarShapes) {
        // A new bar for each shape, so no earlier choice carries over. The field is chosen before
        // the operator, whose index depends on it.
        FastQueryCondition bar;
        bar.SetFields(QString::fromUtf8(kBarCaptions), QString::fromLatin1(kBarFields), QString::fromLatin1(kBarTypes));
        bar.chooseField(b.field);
        bar.chooseOperator(b.op);
        bar.setValue(QString::fromUtf8(b.value));
        const QString condition = bar.BuildCondition();
        // Without a condition the engine would return the full list against a filtered one on the
        // raw side, so the shape is reported and left out.
        if (condition.isEmpty()) {
            std::fprintf(stderr, "pg/condition/%s: the bar built no condition\n", b.name);
            continue;
        }
        // The brackets around the raw condition are needed because text_empty contains an OR. AND
        // binds tighter, so without them closed members with an empty address would come in. The
        // bar's own text has to bring its leading AND.
        addPair(std::string("pg/condition/") + b.name, list + condition + QStringLiteral("ORDER BY ID"),
                QString::fromLatin1(kList) + QStringLiteral(" AND (") + QString::fromUtf8(b.native) + QStringLiteral(") ORDER BY \"ID\""));
    }
    // Conditions on other tables: a joined type name, and members with a large sale.
    addPair("pg/condition/join_type_name",
            QStringLiteral(" SELECT U_Member.*, U_VIPType.Name AS TypeName FROM U_Member LEFT JOIN U_VIPType ON U_Member.VIPTypeID = "
                           "U_VIPType.ID WHERE (1 = 1)  AND U_Member.Closed = 0 AND (TRIM(IIF(ISNULL(U_VIPType.Name),'',U_VIPType.Name)) "
                           "= '金卡') ORDER BY U_Member.ID"),
            QStringLiteral("SELECT m.*, t.\"Name\" AS \"TypeName\" FROM \"U_Member\" m LEFT JOIN \"U_VIPType\" t ON m.\"VIPTypeID\" = t.\"ID\" "
                           "WHERE m.\"Closed\" = 0 AND btrim(coalesce(t.\"Name\", '')) = '金卡' ORDER BY m.\"ID\""));
    // IN lists a member once however many large sales there are; a plain join would repeat the
    // member for each sale.
    addPair("pg/condition/in_sales",
            list + QStringLiteral("AND (U_Member.ID IN (SELECT NameID FROM U_Sale WHERE AccountPayable >= 2000)) ORDER BY ID"),
            QString::fromLatin1(kList)
                + QStringLiteral(" AND \"ID\" IN (SELECT \"NameID\" FROM \"U_Sale\" WHERE \"AccountPayable\" >= 2000) ORDER BY \"ID\""));

    for (Pair &p : pairs()) {
        // The lambdas run long after this loop, so they capture a pointer to the stored pair and
        // not the loop's reference.
        Pair *pp = &p;
        benchmark::RegisterBenchmark((p.name + "/engine").c_str(), [pp](benchmark::State &state) {
            if (!ready(state))
                return;
            RowDigest d;
            QString error;
            for (auto _ : state)
                if (!engineRows(pp->jet, &d, &error)) {
                    state.SkipWithError(error.toUtf8().constData());
                    break;
                }
            // The digest is overwritten in each iteration, so this is the row count of one run,
            // not a total over all of them.
            state.counters["rows"] = double(d.rows);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((p.name + "/raw").c_str(), [pp](benchmark::State &state) {
            if (!ready(state))
                return;
            RowDigest d;
            QString error;
            for (auto _ : state)
                if (!rawRows(pp->native.constData(), &d, &error)) {
                    state.SkipWithError(error.toUtf8().constData());
                    break;
                }
            state.counters["rows"] = double(d.rows);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("pg/order_batch/engine", [](benchmark::State &state) {
        if (!ready(state))
            return;
        QString error;
        for (auto _ : state) {
            state.PauseTiming();
            // Each iteration commits its batch, so the next one needs a new batch. Building it is
            // kept out of the measured time.
            const std::vector<QString> batch = nextOrderBatch(false);
            state.ResumeTiming();
            if (!engineBatch(batch, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pg/order_batch/raw", [](benchmark::State &state) {
        if (!ready(state))
            return;
        QString error;
        for (auto _ : state) {
            state.PauseTiming();
            // Porting the statements happens while the clock is stopped, as a developer would have
            // them ready. The engine gets its batch as it is, so any work execute() does on it is
            // timed.
            const std::vector<QByteArray> batch = pgNative(nextOrderBatch(true));
            state.ResumeTiming();
            if (!rawBatch(batch, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMicrosecond);
}

// Has to follow registerPgCases(), which fills the pairs; before that only the order batch would
// be tried. A missing server counts as a failure. A pair that fails or differs does not end the
// check, so one run reports them all.
bool verifyPgCases()
{
    if (!studio().engine) {
        std::fprintf(stderr, "pg: no PostgreSQL studio: %s\n", qPrintable(studio().why));
        return false;
    }
    bool same = true;
    for (const Pair &p : pairs()) {
        RowDigest e, r;
        QString error;
        // The raw statement is not sent if the engine has already failed, so the error printed
        // belongs to the first side that failed.
        if (!engineRows(p.jet, &e, &error) || !rawRows(p.native.constData(), &r, &error)) {
            std::fprintf(stderr, "%s: fails: %s\n", p.name.c_str(), qPrintable(error));
            same = false;
        } else if (!(e == r)) {
            std::fprintf(stderr, "%s: results differ: engine %lld rows (id sum %lld, %lld values), raw %lld rows (id sum %lld, %lld values)\n",
                         p.name.c_str(), e.rows, e.idSum, e.nonNull, r.rows, r.idSum, r.nonNull);
            same = false;
        } else {
            std::fprintf(stderr, "%s: same %lld rows on both sides\n", p.name.c_str(), e.rows);
        }
    }
    QString error;
    // For the order save only success is asked for; what the two batches stored is not compared.
    // Both are committed and stay in the database.
    if (!engineBatch(nextOrderBatch(false), &error) || !rawBatch(pgNative(nextOrderBatch(true)), &error)) {
        std::fprintf(stderr, "pg/order_batch: fails: %s\n", qPrintable(error));
        same = false;
    }
    return same;
}

} // namespace tyke::bench
