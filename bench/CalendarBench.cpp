// The booking calendar's read of one week of shoots on the generated studio (the
// statement the page runs, into the shoots it draws) against the SQLite a
// developer would write for the same rows, read into the same shoots.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "orders/ShootCalendar.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace tyke::bench {

namespace {

// Builds the raw statement for a range whose last day is included. The upper bound is midnight of
// the following day: if r.last is 2026-06-21, the test is < '2026-06-22 00:00:00', so a shoot at
// 21:30 on the 21st is still found. Dates in this form sort as text in time order. rawRead() reads
// the columns by position, so the SELECT list must keep its order, and d.ID settles equal times so
// that verifyCalendar() can compare row by row.
QString native(const CalendarRange &r)
{
    return QStringLiteral(
               "SELECT d.ID, d.MasterID, d.CameristID, d.Camerist, d.ReserveDate, d.TakeDate, d.SelectDate, d.DesignDate, "
               "d.PublishedDate, d.GetDate, s.Code, s.Name, s.ChildName, s.Package FROM U_SaleD d INNER JOIN U_Sale s "
               "ON d.MasterID = s.ID WHERE d.ReserveDate >= '%1 00:00:00' AND d.ReserveDate < '%2 00:00:00' AND s.Closed = 0 "
               "ORDER BY d.ReserveDate, d.ID")
        .arg(r.first.toString(QStringLiteral("yyyy-MM-dd")), r.last.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
}

QString columnText(sqlite3_stmt *st, int i)
{
    // A NULL column gives a null pointer and a length of 0, which becomes a null QString.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// Runs the statement from its start and replaces the contents of out. It returns true only when
// every row was read; after an error, out holds the rows read so far.
bool rawRead(sqlite3_stmt *st, QList<CalendarShoot> *out)
{
    out->clear();
    // The previous pass left the statement at its end, so it is rewound before being stepped
    // again.
    sqlite3_reset(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Columns 5 to 9 are TakeDate, SelectDate, DesignDate, PublishedDate and GetDate, in that
        // order. Only whether each is set is passed on, not the date itself.
        const bool filled[5] = {sqlite3_column_type(st, 5) != SQLITE_NULL, sqlite3_column_type(st, 6) != SQLITE_NULL,
                                sqlite3_column_type(st, 7) != SQLITE_NULL, sqlite3_column_type(st, 8) != SQLITE_NULL,
                                sqlite3_column_type(st, 9) != SQLITE_NULL};
        // This view points into SQLite's own memory for the current row and is valid only until
        // the next step or reset.
        const QUtf8StringView reserve(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4));
        *out << calendarShootOf(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
                                columnText(st, 3), reserve, filled, columnText(st, 10), columnText(st, 11), columnText(st, 12),
                                columnText(st, 13));
    }
    return rc == SQLITE_DONE;
}

// One week to measure: the first part of the benchmark name, which ratioTarget() matches by its
// "calendar_week/" prefix, and any day inside the week.
struct WeekCase {
    const char *name;
    QDate day;
};
// The week the desk opens on (reservations still coming in) and a full week past.
const WeekCase kWeeks[] = {{"calendar_week/this_week", QDate(2026, 6, 17)}, {"calendar_week/past_week", QDate(2026, 3, 4)}};

} // namespace

void registerCalendarCases()
{
    for (const WeekCase &w : kWeeks) {
        const CalendarRange range = calendarRange(CalendarView::Week, w.day);
        const QString jet = calendarShootsSql(range, QString());
        const QString raw = native(range);
        // The statement text is captured by value because the benchmark runs long after this
        // loop's variables are gone.
        benchmark::RegisterBenchmark((std::string(w.name) + "/engine").c_str(), [jet](benchmark::State &state) {
            Connection &conn = BenchStudio::instance().engine();
            // Declared outside the timed loop so that the last read is still there for the rows
            // counter.
            CalendarRead r;
            for (auto _ : state) {
                r = readCalendarShoots(conn, jet);
                if (!r.ok) {
                    state.SkipWithError("read failed");
                    break;
                }
            }
            state.counters["rows"] = double(r.shoots.size());
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(w.name) + "/raw").c_str(), [raw](benchmark::State &state) {
            QString error;
            // Prepared before the timed loop, so the raw side is timed on stepping and on building
            // the shoots, not on parsing SQL.
            sqlite3_stmt *st = BenchStudio::instance().rawPrepare(raw, &error);
            if (!st) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
            QList<CalendarShoot> shoots;
            for (auto _ : state)
                if (!rawRead(st, &shoots)) {
                    state.SkipWithError("read failed");
                    break;
                }
            state.counters["rows"] = double(shoots.size());
            // Reached both after a normal run and after a failed read, so the statement is
            // released either way.
            sqlite3_finalize(st);
        })->Unit(benchmark::kMillisecond);
    }
}

// Reads each week once through both sides and compares the shoots field by field and in order.
// Every week is checked and reported even after an earlier one differed.
bool verifyCalendar()
{
    bool same = true;
    for (const WeekCase &w : kWeeks) {
        const CalendarRange range = calendarRange(CalendarView::Week, w.day);
        const CalendarRead engine = readCalendarShoots(BenchStudio::instance().engine(), calendarShootsSql(range, QString()));
        QString error;
        sqlite3_stmt *st = BenchStudio::instance().rawPrepare(native(range), &error);
        QList<CalendarShoot> raw;
        // A statement that could not be prepared is never read, and finalizing null on the next
        // line does nothing.
        const bool rawOk = st && rawRead(st, &raw);
        sqlite3_finalize(st);
        // The sizes must match before the loop starts, which keeps the index valid for both lists.
        // Two empty lists count as equal, so the printed number of shoots shows whether anything
        // was compared.
        bool equal = engine.ok && rawOk && engine.shoots.size() == raw.size();
        for (qsizetype i = 0; equal && i < raw.size(); ++i) {
            const CalendarShoot &a = engine.shoots[i], &b = raw[i];
            equal = a.id == b.id && a.orderId == b.orderId && a.cameristId == b.cameristId && a.camerist == b.camerist
                && a.day == b.day && a.minute == b.minute && a.stage == b.stage && a.code == b.code && a.member == b.member
                && a.child == b.child && a.package == b.package;
        }
        std::fprintf(stderr, "%s: %s (%lld shoots)\n", w.name, equal ? "both sides read the same shoots" : "DIFFERENT",
                     static_cast<long long>(engine.shoots.size()));
        same = same && equal;
    }
    return same;
}

} // namespace tyke::bench
