// Jet's date functions as SQLite functions: NOW/DATE/TIME from the connection's
// clock, date arithmetic, DATEDIFF/DATEADD/DATEPART and the parts of a date.
#include "engine/JetFunctions.h"

#include "engine/Clock.h"
#include "engine/JetDateMath.h"
#include "engine/JetValue.h"

#include <QDateTime>
#include <cmath>
#include <sqlite3.h>

namespace tyke {

namespace {

using jetdate::Moment;
using namespace jetvalue;

Clock *clockOf(sqlite3_context *ctx) { return static_cast<Clock *>(sqlite3_user_data(ctx)); }

// Milliseconds are cut, not rounded, so the second stays within 0 to 86399 even just before
// midnight.
Moment momentFromDateTime(const QDateTime &t)
{
    const QDate d = t.date();
    return Moment{jetdate::dayFromCivil(d.year(), d.month(), d.day()), t.time().msecsSinceStartOfDay() / 1000};
}

void nowFn(sqlite3_context *ctx, int, sqlite3_value **) { resultMoment(ctx, momentFromDateTime(clockOf(ctx)->now())); }
void dateFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    Moment m = momentFromDateTime(clockOf(ctx)->now());
    m.second = 0;
    resultMoment(ctx, m);
}
void timeFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    Moment m = momentFromDateTime(clockOf(ctx)->now());
    // Day 0 is how a time without a date is held, the same day jetdate::parse gives a bare time.
    m.day = 0;
    resultMoment(ctx, m);
}

// ---- dates ----

// Date + days (fractions are time of day), to the second.
void daddFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    double days;
    // NULL is settled before any type error, so a NULL day count gives NULL even beside an
    // unreadable date. The functions here take 0 from momentOf as NULL and a negative result as a
    // value that is no date.
    if (sqlite3_value_type(a[1]) == SQLITE_NULL || momentOf(a[0], &m) == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (momentOf(a[0], &m) < 0 || !numberOf(a[1], &days)) {
        mismatch(ctx);
        return;
    }
    const long long total = m.day * 86400LL + m.second + std::llround(days * 86400.0);
    long long day = total / 86400, sec = total % 86400;
    // Division truncates toward zero, so a total before day 0 leaves a negative remainder. Day 0
    // at midnight plus -0.25 gives -21600: day 0 and second -21600 become day -1 and second 64800,
    // which is 1899-12-29 18:00.
    if (sec < 0) {
        sec += 86400;
        --day;
    }
    const jetdate::Civil c = jetdate::civilFromDay(day);
    // The same year range validCivil accepts, so the result fits four digits and parseMoment can
    // read it again.
    if (c.year < 100 || c.year > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    resultMoment(ctx, Moment{day, int(sec)});
}

// Date - date in days, fractions for the time.
void ddiffFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment x, y;
    const int rx = momentOf(a[0], &x), ry = momentOf(a[1], &y);
    if (rx == 0 || ry == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (rx < 0 || ry < 0) {
        mismatch(ctx);
        return;
    }
    // Whole seconds are subtracted and divided once: 2024-03-02 00:00 less 2024-03-01 12:00 is
    // 43200 seconds, or 0.5.
    const long long secs = (x.day * 86400LL + x.second) - (y.day * 86400LL + y.second);
    resultNumber(ctx, double(secs) / 86400.0);
}

// Value written into a date column: a date, or a statement failure.
void todateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    const int r = momentOf(a[0], &m);
    if (r == 0)
        sqlite3_result_null(ctx);
    else if (r < 0)
        mismatch(ctx);
    else
        resultMoment(ctx, m);
}

// CDate: an impossible date (29 February of a common year) gives NULL, so that
// one such value does not fail a whole list.
void cdateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    if (momentOf(a[0], &m) <= 0)
        sqlite3_result_null(ctx);
    else
        resultMoment(ctx, m);
}

// Unlike todateFn, this turns an unreadable value into NULL instead of failing the statement; the
// time of day is dropped.
void datevalueFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    if (momentOf(a[0], &m) <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    m.second = 0;
    resultMoment(ctx, m);
}

void dateserialFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    long long y = sqlite3_value_int64(a[0]);
    const long long mo = sqlite3_value_int64(a[1]) - 1, d = sqlite3_value_int64(a[2]);
    // Two-digit years cover 1930 to 2029: 29 becomes 2029 and 30 becomes 1930.
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Months and days outside their range roll over, as DateSerial does.
    const long long months = y * 12 + mo;
    // Rounds down for negative totals as well, so that mm stays within 1 to 12. Year 2024 with
    // month 14 has mo 13 and months 24301, giving year 2025 and month 2.
    const long long yy = months >= 0 ? months / 12 : (months - 11) / 12;
    const int mm = int(months - yy * 12) + 1;
    if (yy < 100 || yy > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    // The day is an offset from the first of the month, so it may lie outside the month: day 0 of
    // March 2024 is 29 February.
    resultMoment(ctx, Moment{jetdate::dayFromCivil(int(yy), mm, 1) + d - 1, 0});
}

// On false the error result is already set, so the caller must simply return. The callers run this
// before looking at the dates, so a bad interval fails even when a date is NULL.
bool intervalOf(sqlite3_context *ctx, sqlite3_value *v, jetdate::Interval *i)
{
    *i = jetdate::intervalFromText(textOf(v));
    if (*i == jetdate::Interval::Bad) {
        sqlite3_result_error(ctx, "invalid interval", -1);
        return false;
    }
    return true;
}

// An absent, NULL or out-of-range first day means Sunday; 0 falls in that group too.
int firstDayOf(sqlite3_value **a, int argc, int index)
{
    if (argc <= index || sqlite3_value_type(a[index]) == SQLITE_NULL)
        return 1;
    const int f = sqlite3_value_int(a[index]);
    return (f >= 1 && f <= 7) ? f : 1;
}

void datediffFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment x, y;
    const int rx = momentOf(a[1], &x), ry = momentOf(a[2], &y);
    if (rx == 0 || ry == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (rx < 0 || ry < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::dateDiff(i, x, y, firstDayOf(a, argc, 3)));
}

void dateaddFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment m;
    const int r = momentOf(a[2], &m);
    if (r == 0 || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double n;
    if (r < 0 || !numberOf(a[1], &n)) {
        mismatch(ctx);
        return;
    }
    // A fractional count is cut toward zero: 1.9 adds 1 and -1.9 takes away 1.
    auto out = jetdate::dateAdd(i, static_cast<long long>(std::trunc(n)), m);
    // dateAdd checks the year only for month-based steps, so days, weeks and smaller steps are
    // checked here.
    if (!out || jetdate::civilFromDay(out->day).year < 100 || jetdate::civilFromDay(out->day).year > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    resultMoment(ctx, *out);
}

void datepartFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment m;
    const int r = momentOf(a[1], &m);
    if (r == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (r < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::datePart(i, m, firstDayOf(a, argc, 2)));
}

// The interval is a template argument because the table below needs a plain function pointer for
// each name. An unreadable date fails the statement here, unlike in cdateFn.
template <jetdate::Interval I>
void partFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    Moment m;
    const int r = momentOf(a[0], &m);
    if (r == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (r < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::datePart(I, m, firstDayOf(a, argc, 1)));
}

struct DateFn {
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

// SQLite picks a function by name and argument count, so an optional argument needs a row of its
// own.
const DateFn kDateFunctions[] = {
    {"jet_dadd", 2, daddFn},
    {"jet_ddiff", 2, ddiffFn},
    {"jet_todate", 1, todateFn},
    {"jet_cdate", 1, cdateFn},
    {"jet_datevalue", 1, datevalueFn},
    {"jet_dateserial", 3, dateserialFn},
    {"jet_datediff", 3, datediffFn},
    {"jet_datediff", 4, datediffFn},
    {"jet_datediff", 5, datediffFn},
    {"jet_dateadd", 3, dateaddFn},
    {"jet_datepart", 2, datepartFn},
    {"jet_datepart", 3, datepartFn},
    {"jet_datepart", 4, datepartFn},
    {"jet_weekday", 1, partFn<jetdate::Interval::Weekday>},
    {"jet_weekday", 2, partFn<jetdate::Interval::Weekday>},
    {"jet_year", 1, partFn<jetdate::Interval::Year>},
    {"jet_month", 1, partFn<jetdate::Interval::Month>},
    {"jet_day", 1, partFn<jetdate::Interval::Day>},
    {"jet_hour", 1, partFn<jetdate::Interval::Hour>},
    {"jet_minute", 1, partFn<jetdate::Interval::Minute>},
    {"jet_second", 1, partFn<jetdate::Interval::Second>},
};

} // namespace

bool registerJetDateFunctions(sqlite3 *db, Clock *clock)
{
    // Results are combined with OR: one failure makes rc nonzero while the rest are still
    // registered, so the value serves only to be tested against SQLITE_OK.
    int rc = SQLITE_OK;
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const DateFn &f : kDateFunctions)
        rc |= sqlite3_create_function_v2(db, f.name, f.args, pure, nullptr, f.fn, nullptr, nullptr, nullptr);
    // The clock stands still within one statement: NOW() is computed once per run.
    const int clockFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // No destructor is passed for the clock, so it stays owned by the caller and must outlive its
    // use by the connection.
    rc |= sqlite3_create_function_v2(db, "jet_now", 0, clockFlags, clock, nowFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_date", 0, clockFlags, clock, dateFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_time", 0, clockFlags, clock, timeFn, nullptr, nullptr, nullptr);
    // Native callers (schema steps, tools) still find now() and date() with the clock.
    rc |= sqlite3_create_function_v2(db, "now", 0, clockFlags, clock, nowFn, nullptr, nullptr, nullptr);
    // Covers only the call without arguments; date with arguments still reaches SQLite's own
    // function.
    rc |= sqlite3_create_function_v2(db, "date", 0, clockFlags, clock, dateFn, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

} // namespace tyke
