// Every date and anniversary condition of the fast query, and every period of the
// date filter, run on the engine against members whose dates sit on and around the
// boundaries (Sunday/Monday, month and year ends, 29 February), with NOW() fixed.
// The rows each condition selects are compared with the dates worked out here.
#include "framework/DateQueryCondition.h"
#include "framework/FastQueryCondition.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tyke {
namespace {

// Copy of one inserted row, kept so that the expected rows can be worked out without the engine.
// An empty optional stands for NULL.
struct Member {
    int id = 0;
    std::optional<QDateTime> created; // date kind field
    std::optional<QDate> birthday;    // anniversary field
};

const QDate kNows[] = {
    QDate(2026, 12, 13), // Sunday
    QDate(2026, 12, 14), // Monday
    QDate(2026, 11, 30), // month end, Monday
    QDate(2026, 12, 30), // Wednesday of a week over the year end
    QDate(2026, 12, 31), // year end
    QDate(2027, 1, 1),   // year start
    QDate(2027, 2, 28),  // end of a short February, Sunday
    QDate(2028, 2, 29),  // leap day
};

// ---- what the conditions are meant to select ----

int days(const QDate &a, const QDate &b) { return int(a.daysTo(b)); }
// Qt numbers Monday 1 to Sunday 7, so the remainder by 7 is the number of days since Sunday, and a
// Sunday stays where it is. Wednesday 30 December 2026 goes back 3 days to the 27th.
QDate sundayOf(const QDate &d) { return d.addDays(-(d.dayOfWeek() % 7)); }
// Counts the Sundays crossed, not spans of seven days: Saturday 12 to Sunday 13 December 2026 is
// already 1. Both ends are Sundays, so the division is exact for negative results too.
int weeks(const QDate &a, const QDate &b) { return days(sundayOf(a), sundayOf(b)) / 7; }
// Counts month boundaries whatever the day: 31 December 2026 to 1 January 2027 is 12 + 1 - 12 = 1.
int months(const QDate &a, const QDate &b) { return (b.year() - a.year()) * 12 + b.month() - a.month(); }
// Numbers the quarters through all years, so a year end needs no special case: December 2026 is
// 2026 * 4 + 3 and January 2027 is 2027 * 4, one more.
int quarters(const QDate &a, const QDate &b)
{
    return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
}
int years(const QDate &a, const QDate &b) { return b.year() - a.year(); }
int weekday(const QDate &d) { return d.dayOfWeek() % 7 + 1; } // Sunday 1 .. Saturday 7

// The op is the number given to chooseOperator. Differences from f to now are positive for past
// dates; from op 26 on the arguments are swapped, so positive means the future. Ops 3 to 8 use
// typed, ops 23 to 33 use n.
bool dateOpSelects(int op, const std::optional<QDateTime> &field, const QDate &now, const QDate &typed, int n)
{
    // The two tests for NULL come first, since the guard after them rejects a missing date for all
    // other operators.
    if (op == 9)
        return !field;
    if (op == 10)
        return field.has_value();
    // A NULL date is not selected even by op 8, "not equal", as in SQL, where a comparison with
    // NULL is never true.
    if (!field)
        return false;
    // From here only the day counts, so the 23:30 and 00:00 rows are judged alike.
    const QDate f = field->date();
    switch (op) {
    case 0: return days(f, now) == 0;
    // A difference of 1 from the field to now is yesterday; the next case, with -1, is tomorrow.
    case 1: return days(f, now) == 1;
    case 2: return days(f, now) == -1;
    case 3: return days(f, typed) == 0;
    case 4: return days(f, typed) < 0;
    case 5: return days(f, typed) > 0;
    case 6: return days(f, typed) <= 0;
    case 7: return days(f, typed) >= 0;
    case 8: return days(f, typed) != 0;
    case 11: return weeks(f, now) == 0;
    case 12: return months(f, now) == 0;
    case 13: return quarters(f, now) == 0;
    case 14: return years(f, now) == 0;
    case 15: return weeks(f, now) == 1;
    case 16: return months(f, now) == 1;
    case 17: return quarters(f, now) == 1;
    case 18: return years(f, now) == 1;
    case 19: return weeks(f, now) == -1;
    case 20: return months(f, now) == -1;
    case 21: return quarters(f, now) == -1;
    case 22: return years(f, now) == -1;
    // Both directions around now, with now included: N = 0 leaves the current day, and N = 1
    // covers three days.
    case 23: return std::abs(days(f, now)) <= n;
    case 24: return std::abs(weeks(f, now)) <= n;
    case 25: return std::abs(months(f, now)) <= n;
    // The next three look forward and include the current day, week or month: with N = 1 this one
    // selects today and tomorrow.
    case 26: return days(now, f) >= 0 && days(now, f) <= n;
    case 27: return weeks(now, f) >= 0 && weeks(now, f) <= n;
    case 28: return months(now, f) >= 0 && months(now, f) <= n;
    // The mirror image looking back, again with the current unit included.
    case 29: return days(now, f) >= -n && days(now, f) <= 0;
    case 30: return weeks(now, f) >= -n && weeks(now, f) <= 0;
    case 31: return months(now, f) >= -n && months(now, f) <= 0;
    // One single day N days ahead, not a window; with N = 0 it is today, as for the next case.
    case 32: return days(now, f) == n;
    case 33: return days(now, f) == -n;
    default: return false;
    }
}

// Month and day in the leap year 2008.
QDate md(const QDate &d) { return QDate(2008, d.month(), d.day()); }
// A window of days of the year, running over the year end when hi lies before lo.
template <typename T>
bool inWindow(const T &x, const T &lo, const T &hi)
{
    // For 28 December to 3 January, lo is the later date once both lie in one year, so a day
    // counts if it is on or after lo or on or before hi.
    return lo <= hi ? (x >= lo && x <= hi) : (x >= lo || x <= hi);
}

// Whether a birthday falls on one of the days now+from .. now+to, counted day by day;
// in a year without 29 February, that birthday is passed when the window goes on
// from 28 February to 1 March.
std::function<bool(const QDate &)> birthdayInDays(const QDate &now, int from, int to)
{
    // Days are stored with the year 2008, a leap year, so that 29 February has a place and
    // birthdays of different years meet.
    std::set<QDate> days;
    // Both ends are included. A window longer than a year only inserts the same days again, which
    // the set absorbs.
    for (int k = from; k <= to; ++k) {
        const QDate d = now.addDays(k);
        days.insert(md(d));
        // From 28 February 2027 with to = 1 the next day is 1 March, so 29 February is added; with
        // to = 0 the window stops before it and nothing is added. In a leap year the next day is
        // the 29th, which the loop reaches itself.
        if (k < to && d.month() == 2 && d.day() == 28 && d.addDays(1).month() == 3)
            days.insert(QDate(2008, 2, 29));
    }
    // The set is captured by copy because the returned function outlives this call.
    return [days](const QDate &f) { return days.count(md(f)) > 0; };
}

std::function<bool(const QDate &)> birthdayInMonths(const QDate &now, int from, int to)
{
    // addMonths shortens the day where needed, 31 December back to 30 November, so no month is
    // skipped. From n = 6 on, the range -n to n holds all twelve months.
    std::set<int> months;
    for (int k = from; k <= to; ++k)
        months.insert(now.addMonths(k).month());
    return [months](const QDate &f) { return months.count(f.month()) > 0; };
}

// What each anniversary operator selects, worked out by counting days and months.
std::function<bool(const QDate &)> anniversaryRule(int op, const QDate &now, const QDate &typed, int n)
{
    // With Sunday as 1, now + (2 - w) is a Monday. On Wednesday 30 December 2026 w is 4, so 2 - w
    // to 8 - w runs from -2 to 4, which is 28 December to 3 January. The other week rules move
    // these two ends by multiples of 7.
    const int w = weekday(now);
    auto none = [](const QDate &) { return false; };
    switch (op) {
    case 0: return [now](const QDate &f) { return f.month() == now.month() && f.day() == now.day(); };
    case 1: return [now](const QDate &f) { return md(f) == md(now.addDays(-1)); };
    case 2: return [now](const QDate &f) { return md(f) == md(now.addDays(1)); };
    case 3: return birthdayInDays(now, 2 - w, 8 - w); // Monday to Sunday; on a Sunday the coming week
    case 4: return [now](const QDate &f) { return f.month() == now.month(); };
    // The one rule that compares the year too. Typed 29 February 2008 matches the fixture birthday
    // made from 29 February 2016.
    case 5: return [typed](const QDate &f) { return f == typed; };
    // Month 2 here and day 29 in the next rule are fixed because the test passes just these values
    // for the two operators.
    case 6: return [](const QDate &f) { return f.month() == 2; };
    case 7: return [](const QDate &f) { return f.day() == 29; };
    // The whole week before: with w = 4 the offsets are -9 to -3, from 30 December back to Monday
    // 21 through Sunday 27 December.
    case 8: return birthdayInDays(now, -5 - w, 1 - w);
    case 9: return birthdayInMonths(now, -1, -1);
    case 10: return birthdayInDays(now, 9 - w, 15 - w);
    case 11: return birthdayInMonths(now, 1, 1);
    case 12: return birthdayInDays(now, -n, n);
    // The current week plus n whole weeks on each side, 14 * n + 7 days. With w = 4 and n = 1 it
    // runs from -9 to 11, 21 December to 10 January.
    case 13: return birthdayInDays(now, 2 - 7 * n - w, 8 + 7 * n - w);
    case 14: return birthdayInMonths(now, -n, n);
    // Unlike the forward windows of the date operators, today is left out, so n = 0 selects
    // nothing. The same holds for the five rules that follow.
    case 15: return n > 0 ? birthdayInDays(now, 1, n) : none;
    // Starts on the Monday after the current week and spans 7 * n days; with n = 1 it equals op
    // 10.
    case 16: return n > 0 ? birthdayInDays(now, 9 - w, 8 + 7 * n - w) : none;
    case 17: return n > 0 ? birthdayInMonths(now, 1, n) : none;
    case 18: return n > 0 ? birthdayInDays(now, -n, -1) : none;
    case 19: return n > 0 ? birthdayInDays(now, 2 - 7 * n - w, 1 - w) : none;
    case 20: return n > 0 ? birthdayInMonths(now, -n, -1) : none;
    // One single day of the year rather than a window, so n = 0 is allowed and means today.
    case 21: return [now, n](const QDate &f) { return md(f) == md(now.addDays(n)); };
    case 22: return [now, n](const QDate &f) { return md(f) == md(now.addDays(-n)); };
    default: return none;
    }
}

// ---- the fixture ----

class QueryConditionsOnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptied first, so that the ids counted from 1 are free and the table matches the members
        // list.
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        // The chosen days lie close together and produce many equal dates; the set keeps one of
        // each and gives the ids in date order.
        std::set<QDate> dates;
        // Offsets sit on and beside the edges of a day, a week, two weeks, a month and a year, on
        // both sides of now, so that a window one day too wide or too narrow shows up.
        const int offsets[] = {-400, -366, -365, -100, -35, -32, -31, -30, -29, -15, -14, -13, -8, -7, -6,
                               -2,   -1,   0,    1,    2,   6,   7,   8,   13,  14,  15,  29,  30,  31,
                               32,   35,   100,  365,  366};
        for (const QDate &now : kNows)
            for (int k : offsets)
                dates.insert(now.addDays(k));
        for (const QDate &d : {QDate(2008, 2, 29), QDate(2016, 2, 29), QDate(2015, 2, 28), QDate(2015, 3, 1),
                               QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2010, 12, 28), QDate(2010, 1, 3),
                               QDate(2010, 12, 27), QDate(2010, 1, 4), QDate(2011, 2, 1)})
            dates.insert(d);
        int id = 1;
        for (const QDate &d : dates) {
            Member m;
            m.id = id++;
            // Late and early times: a day is a day whatever the hour.
            m.created = QDateTime(d, m.id % 2 ? QTime(23, 30) : QTime(0, 0));
            // Birthdays eight years back keep 29 February and show that the year is ignored.
            m.birthday = QDate(d.year() - 8, d.month(), d.day());
            add(m);
        }
        // The id was raised after the last dated row, so it is unused. This row of NULLs is what
        // the "is empty" operator must find and the others must leave out.
        add(Member{id, std::nullopt, std::nullopt});
    }

    void add(const Member &m)
    {
        // An empty string becomes the bare word NULL; otherwise the date is quoted.
        auto text = [](const QString &s) { return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\''); };
        const QString created = m.created ? m.created->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        const QString birthday = m.birthday ? m.birthday->toString(QStringLiteral("yyyy-MM-dd 00:00:00")) : QString();
        ASSERT_TRUE(t.conn().executeNative(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed, CreateDate, Birthday) "
                                                          "VALUES (%1, 'm', 0, %2, %3)")
                                               .arg(m.id)
                                               .arg(text(created), text(birthday))))
            << t.conn().lastError().message.toStdString();
        // Reached only after a successful insert, since ASSERT returns from this function, so the
        // list holds no member the table lacks.
        members.push_back(m);
    }

    // 10:15 lies between the two times given to the rows: on the same day some are earlier and
    // some later than now, which would expose a condition that measures hours instead of days.
    void setNow(const QDate &d) { t.conn().clock().setFixed(QDateTime(d, QTime(10, 15, 0))); }

    // The ids the condition selects; failures are reported with the statement.
    std::optional<std::set<int>> run(const QString &condition)
    {
        ResultSet rs;
        // The conditions begin with AND, so they need a true term before them.
        const QString sql = QStringLiteral("SELECT ID FROM U_Member WHERE (1 = 1) ") + condition;
        if (!t.conn().select(sql, rs)) {
            ADD_FAILURE() << "statement failed: " << sql.toStdString() << "\n  engine: "
                          << t.conn().lastError().message.toStdString();
            // No value means the statement failed, which differs from an empty set, a valid answer
            // when no row matches.
            return std::nullopt;
        }
        std::set<int> ids;
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.insert(int(rs.integer(r, QStringLiteral("ID"))));
        return ids;
    }

    template <typename Pred>
    void expectSelection(const QString &what, const QString &condition, Pred selects)
    {
        // An empty condition would be a valid statement that selects every row, so it is caught
        // before it runs.
        ASSERT_FALSE(condition.isEmpty()) << what.toStdString();
        const auto got = run(condition);
        if (!got)
            return;
        QStringList missing, extra;
        // Each member is checked both ways, so rows wrongly left out and rows wrongly selected are
        // reported in one go.
        for (const Member &m : members) {
            const bool want = selects(m);
            const bool have = got->count(m.id) > 0;
            // The label is the created date for anniversary conditions too; the birthday of that
            // row lies eight years earlier.
            const QString label = m.created ? m.created->date().toString(Qt::ISODate) : QStringLiteral("NULL");
            if (want && !have)
                missing << label;
            if (!want && have)
                extra << label;
        }
        EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
            << what.toStdString() << "\n  condition: " << condition.toStdString()
            << "\n  missing: " << missing.join(QLatin1Char(' ')).toStdString()
            << "\n  extra: " << extra.join(QLatin1Char(' ')).toStdString();
    }

    // The fast query bar on U_Member with the field of the given type.
    QString condition(const char *field, int type, int op, const QString &value)
    {
        // A new bar for each statement, so no operator or value stays behind from the one before.
        // With a single field in the list, no field has to be chosen.
        FastQueryCondition bar(&t.db());
        bar.SetFields(QStringLiteral("字段"), QString::fromLatin1(field), QString::number(type));
        bar.chooseOperator(op);
        bar.setValue(value);
        return bar.BuildCondition();
    }

    // googletest builds a new fixture for each test, so rows changed in one do not reach the next.
    test::TestDatabase t;
    std::vector<Member> members;
};

// The two operator lists are numbered apart: the ones that take N start at 12 for anniversaries
// and at 23 for dates.
bool needsCount(int op, bool anniversary)
{
    return anniversary ? op >= 12 : op >= 23;
}

TEST_F(QueryConditionsOnEngine, DateOperators)
{
    for (const QDate &now : kNows) {
        setNow(now);
        // Yesterday rather than today, so that "equal to the typed date" cannot pass by comparing
        // with NOW().
        const QDate typed = now.addDays(-1);
        for (int op = 0; op <= 33; ++op) {
            const bool withDate = op >= 3 && op <= 8;
            // Operators without a count run once, with an n that their rule ignores.
            for (int n : needsCount(op, false) ? std::vector<int>{0, 1, 3} : std::vector<int>{0}) {
                // Written without leading zeros, as in 2027/1/1, so the bar has to accept short
                // months and days.
                const QString value = withDate ? typed.toString(QStringLiteral("yyyy/M/d"))
                                               : needsCount(op, false) ? QString::number(n) : QString();
                const QString what = QStringLiteral("date op %1 N=%2 now %3").arg(op).arg(n).arg(now.toString(Qt::ISODate));
                expectSelection(what, condition("CreateDate", 26, op, value),
                                [&](const Member &m) { return dateOpSelects(op, m.created, now, typed, n); });
            }
        }
    }
}

TEST_F(QueryConditionsOnEngine, AnniversaryOperators)
{
    for (const QDate &now : kNows) {
        setNow(now);
        const QDate typed(2008, 2, 29);
        for (int op = 0; op <= 22; ++op) {
            // Operators that take no value keep this one empty entry and run once.
            QStringList values{QString()};
            if (op == 5) {
                values = {QStringLiteral("2008/2/29")};
            } else if (op == 6) {
                values = {QStringLiteral("2")};
            } else if (op == 7) {
                values = {QStringLiteral("29")};
            } else if (needsCount(op, true)) {
                // Small windows, and windows near and past a whole year.
                values.clear();
                // The pairs lie on both sides of a full year: 5 and 6 months each way cover 11 and
                // 13 months, 25 and 26 weeks each way 357 and 371 days, 182 and 183 days each way
                // 365 and 367, and 52 and 53 weeks one way 364 and 371. Past that point a window
                // overlaps itself and must select every birthday.
                for (int n : {0, 1, 3, 5, 6, 25, 26, 52, 53, 182, 183, 365, 366})
                    values << QString::number(n);
            }
            for (const QString &value : values) {
                // An empty value gives 0, which does no harm because the rules without a count
                // ignore n.
                const int n = value.toInt();
                const QString what = QStringLiteral("anniversary op %1 value '%2' now %3").arg(op).arg(value, now.toString(Qt::ISODate));
                const auto rule = anniversaryRule(op, now, typed, n);
                expectSelection(what, condition("Birthday", 27, op, value),
                                [&](const Member &m) { return m.birthday && rule(*m.birthday); });
            }
        }
    }
}

// A few windows spelled out by hand, so that the rules above are not only checked against themselves.
TEST_F(QueryConditionsOnEngine, AnniversaryWindowsByHand)
{
    // Returns sorted month-days without repeats, so two lists can be compared whatever the years
    // and row order. If the statement fails, run has recorded it and the list stays empty.
    auto birthdaysOn = [&](const QString &condition) {
        QStringList out;
        if (const auto ids = run(condition))
            for (const Member &m : members)
                if (ids->count(m.id) && m.birthday)
                    out << m.birthday->toString(QStringLiteral("MM-dd"));
        out.removeDuplicates();
        out.sort();
        return out;
    };
    // The month-days of the fixture's birthdays from lo to hi (over the year end when hi < lo).
    auto between = [&](const QDate &lo, const QDate &hi) {
        // Uses a plain comparison of bounds instead of the day counting of birthdayInDays, which
        // makes it a second, separate way to the expected days.
        QStringList out;
        for (const Member &m : members)
            if (m.birthday && inWindow(md(*m.birthday), md(lo), md(hi)))
                out << m.birthday->toString(QStringLiteral("MM-dd"));
        out.removeDuplicates();
        out.sort();
        return out;
    };
    setNow(QDate(2026, 12, 30)); // Wednesday: Monday 28 December to Sunday 3 January
    QStringList week = birthdaysOn(condition("Birthday", 27, 3, QString()));
    EXPECT_EQ(week, between(QDate(2026, 12, 28), QDate(2027, 1, 3)));
    // The fixture has birthdays on all four days tested here, two just inside the week and two
    // just outside, so neither check passes for want of rows.
    EXPECT_TRUE(week.contains(QStringLiteral("12-28")) && week.contains(QStringLiteral("01-03")));
    EXPECT_FALSE(week.contains(QStringLiteral("12-27")) || week.contains(QStringLiteral("01-04")));

    setNow(QDate(2026, 12, 13)); // a Sunday counts the week that follows it
    week = birthdaysOn(condition("Birthday", 27, 3, QString()));
    EXPECT_EQ(week, between(QDate(2026, 12, 14), QDate(2026, 12, 20)));
    EXPECT_FALSE(week.contains(QStringLiteral("12-13")));

    setNow(QDate(2027, 1, 1));
    const QStringList february = birthdaysOn(condition("Birthday", 27, 6, QStringLiteral("2")));
    EXPECT_TRUE(february.contains(QStringLiteral("02-29")));
    EXPECT_TRUE(february.contains(QStringLiteral("02-01")));
    EXPECT_FALSE(february.contains(QStringLiteral("03-01")));
    // Last month in January is December of the year before.
    const QStringList december = birthdaysOn(condition("Birthday", 27, 9, QString()));
    // first() and last() need a list that is not empty. The list is sorted, so if both ends are in
    // December, everything between them is too.
    ASSERT_FALSE(december.isEmpty());
    EXPECT_TRUE(december.first().startsWith(QStringLiteral("12-")) && december.last().startsWith(QStringLiteral("12-")));

    setNow(QDate(2028, 2, 29));
    EXPECT_EQ(birthdaysOn(condition("Birthday", 27, 0, QString())), QStringList{QStringLiteral("02-29")});
    EXPECT_EQ(birthdaysOn(condition("Birthday", 27, 1, QString())), QStringList{QStringLiteral("02-28")});
}

TEST_F(QueryConditionsOnEngine, DateFilterPeriodsSelectTheDatesTheyShow)
{
    // Each named period selects exactly the days between the dates it shows.
    for (const QDate &now : kNows) {
        setNow(now);
        // Walks the enumerators by number from the first named period to the last.
        for (int choice = DateQueryCondition::Today; choice <= DateQueryCondition::NextYear; ++choice) {
            DateQueryCondition q;
            // The dates come from the day passed here, while a named period may be compared with
            // NOW() in the statement, so the clock has to stand on the same day.
            q.FillPeriodDates(choice, now);
            // Both ends are read without a check: a named period must have filled in a start and
            // an end.
            const QDate from = *q.start();
            const QDate to = *q.end();
            const QString what = QStringLiteral("period %1 now %2").arg(choice).arg(now.toString(Qt::ISODate));
            expectSelection(what, q.BuildDateCondition(QStringLiteral("U_Member.CreateDate")), [&](const Member &m) {
                return m.created && m.created->date() >= from && m.created->date() <= to;
            });
        }
    }
}

TEST_F(QueryConditionsOnEngine, DateFilterCustomRangeKeepsWholeDays)
{
    setNow(QDate(2026, 12, 14));
    const QDate from(2026, 12, 13), to(2026, 12, 15);
    struct Row { std::optional<QDate> start, end; };
    // Closed, open at the start and open at the end. An open side puts no limit on that side.
    const Row rows[] = {{from, to}, {std::nullopt, to}, {from, std::nullopt}};
    for (const Row &r : rows) {
        DateQueryCondition q;
        q.FillPeriodDates(DateQueryCondition::Custom, QDate(2026, 12, 14));
        // Set after the period is filled, so that these ends are the ones that count.
        q.setStart(r.start);
        q.setEnd(r.end);
        const QString cond = q.BuildDateCondition(QStringLiteral("U_Member.CreateDate"));
        expectSelection(QStringLiteral("custom range"), cond, [&](const Member &m) {
            // A row without a date is outside the range even when one side is open.
            if (!m.created)
                return false;
            const QDate d = m.created->date();
            return (!r.start || d >= *r.start) && (!r.end || d <= *r.end);
        });
    }
    // A time in the last minute of the end day is inside the range.
    t.exec(QStringLiteral("UPDATE U_Member SET CreateDate = #2026-12-15 23:59:30# WHERE ID = 1"));
    // 23:59:30 would be lost if the range stopped at 23:59:00. The members list still holds the
    // old date of row 1, so the id is looked up directly instead of through expectSelection.
    DateQueryCondition q;
    q.FillPeriodDates(DateQueryCondition::Custom, QDate(2026, 12, 14));
    q.setStart(from);
    q.setEnd(to);
    const auto ids = run(q.BuildDateCondition(QStringLiteral("U_Member.CreateDate")));
    ASSERT_TRUE(ids.has_value());
    EXPECT_EQ(ids->count(1), 1u);
}

} // namespace
} // namespace tyke
