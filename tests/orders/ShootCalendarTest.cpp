// The booking calendar's logic on a real database: the days of a view, the read
// of a week's shoots across a month end and a year end, double bookings at the
// studio's slot length, the order editor's check before a reservation is saved,
// and moving one shoot (only its row, all or nothing).
#include "OrderStudio.h"

#include "orders/ShootCalendar.h"
#include "orders/ShootMove.h"

#include <QRegularExpression>

using namespace tyke;
using namespace tyke::test;

namespace {

// Checks the booking calendar from date ranges through SQL reads to double-booking marks and
// moves. The fixture adds two open photographers, 41 and 42, and writes order and shoot rows
// straight into the tables, so a test picks the exact times and states it needs. Reads chain three
// calls: a view and a day give a range, the range gives the SQL, and the SQL gives the shoots. The
// marking rules run on shoots built in memory instead. The move tests dump the tables before and
// after and compare the dumps, which exposes a stray write anywhere in them.
struct CalendarStudio : OrderStudio {
    // Shoot IDs are handed out here and not by the database. They start at 1 in a new fixture and
    // follow the order of the calls, whichever order a shoot belongs to.
    qint64 nextShoot = 1;
    // The names must stay the same as the ones shoot() fills in for 41 and 42, or the staff rows
    // and the shoot rows would disagree.
    CalendarStudio()
    {
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (41, 0, '陈晓')"));
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (42, 0, '周敏')"));
    }
    // An order with one shoot reserved at `when` ("yyyy-MM-dd HH:mm") for a photographer (0: none).
    qint64 shoot(qint64 orderId, const QString &when, qint64 cameristId, const QString &camerist = {}, bool closed = false,
                 const QString &takeDate = QStringLiteral("NULL"))
    {
        // The order row is written on the first call for an ID. A second call with the same ID
        // adds another shoot to that order and ignores `closed`. Since arg() replaces each %1,
        // order 7 becomes 'NO7', '家长7' and '宝宝7'.
        if (count(QStringLiteral("U_Sale WHERE ID = %1").arg(orderId)) == 0)
            exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, Name, ChildName, Package, NameID) "
                                "VALUES (%1, %2, 'NO%1', '家长%1', '宝宝%1', '百天套系', 1)")
                     .arg(orderId)
                     .arg(closed ? -1 : 0));
        const qint64 id = nextShoot++;
        // `when` is quoted by the statement but `takeDate` goes in as it stands, so NULL works and
        // a real date has to bring its own quotes. With no name given, 41 becomes 陈晓 and any other
        // nonzero ID becomes 周敏; a shoot for a third photographer therefore has to pass the name.
        exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist, ReserveDate, TakeDate) "
                            "VALUES (%1, 0, %2, %3, '%4', '%5', %6)")
                 .arg(id)
                 .arg(orderId)
                 .arg(cameristId ? QString::number(cameristId) : QStringLiteral("NULL"))
                 .arg(camerist.isEmpty() && cameristId ? (cameristId == 41 ? QStringLiteral("陈晓") : QStringLiteral("周敏")) : camerist)
                 .arg(when)
                 .arg(takeDate));
        return id;
    }
    QList<qint64> weekIds(const QDate &day)
    {
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        const CalendarRead r = readCalendarShoots(conn(), calendarShootsSql(calendarRange(CalendarView::Week, day), QString()));
        EXPECT_TRUE(r.ok) << conn().lastError().message.toStdString();
        QList<qint64> ids;
        // The IDs stay in the order the read returned them, so the callers' comparisons check the
        // sorting as well as the contents.
        for (const CalendarShoot &sh : r.shoots)
            ids << sh.id;
        return ids;
    }
};

// Builds a shoot without a database, with the time split into a day and a minute of that day:
// "2026-06-20 10:30" gives 630. A string in another format yields an invalid date without an error
// here, so the literals must match exactly.
CalendarShoot at(const char *when, qint64 camerist, const QString &name = {})
{
    CalendarShoot sh;
    const QDateTime t = QDateTime::fromString(QLatin1String(when), QStringLiteral("yyyy-MM-dd HH:mm"));
    sh.day = t.date();
    sh.minute = t.time().hour() * 60 + t.time().minute();
    sh.cameristId = camerist;
    sh.camerist = name;
    return sh;
}

} // namespace

TEST(ShootCalendar, ViewsCoverWholeWeeksFromMonday)
{
    // Month views are filled up to whole weeks. November 2026 starts on a Sunday and ends on a
    // Monday, so its view runs from 26 October to 6 December, six weeks. June 2026 starts on a
    // Monday and needs extra days only at its end.
    struct Case {
        CalendarView view;
        QDate date, first, last;
    } cases[] = {
        {CalendarView::Day, QDate(2026, 6, 20), QDate(2026, 6, 20), QDate(2026, 6, 20)},
        {CalendarView::Week, QDate(2026, 6, 15), QDate(2026, 6, 15), QDate(2026, 6, 21)}, // a Monday
        {CalendarView::Week, QDate(2026, 6, 21), QDate(2026, 6, 15), QDate(2026, 6, 21)}, // a Sunday
        {CalendarView::Week, QDate(2026, 7, 1), QDate(2026, 6, 29), QDate(2026, 7, 5)},
        {CalendarView::Week, QDate(2027, 1, 1), QDate(2026, 12, 28), QDate(2027, 1, 3)},
        {CalendarView::Month, QDate(2026, 6, 15), QDate(2026, 6, 1), QDate(2026, 7, 5)},
        {CalendarView::Month, QDate(2027, 2, 10), QDate(2027, 2, 1), QDate(2027, 2, 28)}, // four whole weeks
        {CalendarView::Month, QDate(2026, 11, 30), QDate(2026, 10, 26), QDate(2026, 12, 6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const CalendarRange r = calendarRange(c.view, c.date);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
    // A month step from a day the next month lacks lands on that month's last day, here 31 January
    // to 28 February. A week step is plain seven days and may cross the year.
    EXPECT_EQ(calendarStep(CalendarView::Month, QDate(2026, 1, 31), 1), QDate(2026, 2, 28));
    EXPECT_EQ(calendarStep(CalendarView::Week, QDate(2026, 12, 30), 1), QDate(2027, 1, 6));
}

TEST(ShootCalendar, TheWeekReadReturnsExactlyTheShootsOfThatWeek)
{
    CalendarStudio s;
    // Across a month end: 29 June to 5 July 2026.
    s.shoot(1, QStringLiteral("2026-06-28 23:59"), 41);                 // Sunday before
    // Both ends of the range count: Monday 00:00 and Sunday 23:59 are in, while the minute before
    // and the minute after are out.
    const qint64 a = s.shoot(2, QStringLiteral("2026-06-29 00:00"), 41); // first minute
    const qint64 b = s.shoot(3, QStringLiteral("2026-06-30 10:00"), 42);
    // Stored with a NULL photographer; the read must not lose such a shoot, as a join on staff
    // could.
    const qint64 c = s.shoot(4, QStringLiteral("2026-07-01 09:30"), 0);
    const qint64 d = s.shoot(5, QStringLiteral("2026-07-05 23:59"), 42); // last minute
    s.shoot(6, QStringLiteral("2026-07-06 00:00"), 41);                  // next Monday
    // Its date lies inside the week, so the closed order is the one reason for leaving it out.
    s.shoot(7, QStringLiteral("2026-07-02 10:00"), 41, QString(), true); // a closed order
    EXPECT_EQ(s.weekIds(QDate(2026, 7, 2)), (QList<qint64>{a, b, c, d}));

    // Across a year end: 28 December 2026 to 3 January 2027.
    s.shoot(8, QStringLiteral("2026-12-27 18:00"), 41);
    const qint64 e = s.shoot(9, QStringLiteral("2026-12-31 16:00"), 41);
    const qint64 f = s.shoot(10, QStringLiteral("2027-01-01 09:00"), 42);
    // Entered after the other two but earlier in time. The expected order g, e, f (IDs 11, 9, 10)
    // therefore shows sorting by time and not by ID.
    const qint64 g = s.shoot(11, QStringLiteral("2026-12-28 08:00"), 42);
    s.shoot(12, QStringLiteral("2027-01-04 09:00"), 41);
    // Same day, month and time as `e`, which catches a comparison that loses the year.
    s.shoot(13, QStringLiteral("2025-12-31 16:00"), 41); // a year earlier
    EXPECT_EQ(s.weekIds(QDate(2026, 12, 31)), (QList<qint64>{g, e, f}));
    EXPECT_EQ(s.weekIds(QDate(2027, 1, 3)), (QList<qint64>{g, e, f}));
}

TEST(ShootCalendar, AShootCarriesItsOrderAndTheStageItReached)
{
    CalendarStudio s;
    // The take date carries its own quotes. Having one is what turns the stage from Reserved to
    // Taken.
    s.shoot(1, QStringLiteral("2026-06-20 10:30"), 41, QString(), false, QStringLiteral("'2026-06-20 10:40'"));
    // No ID but a name: someone who isn't in the staff table, and who still gets a column of their
    // own below.
    s.shoot(2, QStringLiteral("2026-06-20 11:00"), 0, QStringLiteral("外聘摄影"));
    const CalendarRead r = readCalendarShoots(s.conn(), calendarShootsSql(calendarRange(CalendarView::Day, QDate(2026, 6, 20)), QString()));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shoots.size(), 2);
    const CalendarShoot &taken = r.shoots[0];
    EXPECT_EQ(taken.orderId, 1);
    EXPECT_EQ(taken.minute, 10 * 60 + 30);
    EXPECT_EQ(taken.member, QStringLiteral("家长1"));
    EXPECT_EQ(taken.child, QStringLiteral("宝宝1"));
    EXPECT_EQ(taken.package, QStringLiteral("百天套系"));
    EXPECT_EQ(taken.stage, ShootStage::Taken);
    // A shoot opens the editor at the step that comes next: a taken one goes on to selecting
    // photos, a reserved one to taking them.
    EXPECT_EQ(editorStageFor(taken.stage), OrderStage::SelectPhotos);
    EXPECT_EQ(r.shoots[1].stage, ShootStage::Reserved);
    EXPECT_EQ(editorStageFor(ShootStage::Reserved), OrderStage::TakePhotos);
    // Columns: photographers by name, one for a name outside the staff list, none empty.
    const QList<CalendarPhotographer> cols = calendarPhotographers(r.shoots);
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].name, QStringLiteral("陈晓"));
    EXPECT_EQ(cols[1].name, QStringLiteral("外聘摄影"));
}

TEST(ShootCalendar, DoubleBookingsAreShootsOfOnePhotographerCloserThanTheSlot)
{
    // `marked` follows the order of `shoots` as given, so the marking may sort internally but must
    // leave the list in its original order.
    struct Case {
        const char *name;
        QList<CalendarShoot> shoots;
        int slot;
        QList<bool> marked;
    } cases[] = {
        {"10:00 and 10:30 at 60", {at("2026-06-20 10:00", 41), at("2026-06-20 10:30", 41)}, 60, {true, true}},
        {"10:00 and 10:30 at 20", {at("2026-06-20 10:00", 41), at("2026-06-20 10:30", 41)}, 20, {false, false}},
        {"exactly a slot apart", {at("2026-06-20 10:00", 41), at("2026-06-20 11:00", 41)}, 60, {false, false}},
        {"two photographers", {at("2026-06-20 10:00", 41), at("2026-06-20 10:00", 42)}, 60, {false, false}},
        {"no photographer", {at("2026-06-20 10:00", 0), at("2026-06-20 10:00", 0)}, 60, {false, false}},
        {"one name outside the staff list",
         {at("2026-06-20 10:00", 0, QStringLiteral("外聘")), at("2026-06-20 10:15", 0, QStringLiteral("外聘"))}, 60, {true, true}},
        {"a chain, out of order",
         {at("2026-06-20 11:30", 41), at("2026-06-20 10:00", 41), at("2026-06-20 10:45", 41), at("2026-06-20 14:00", 41)}, 60,
         {true, true, true, false}},
        {"across midnight", {at("2026-06-20 23:30", 41), at("2026-06-21 00:10", 41)}, 60, {true, true}},
    };
    // Not const, because the marking writes doubleBooked into the shoots of the case. In the chain
    // the neighbours are 45 minutes apart, so 10:00, 10:45 and 11:30 are all marked although the
    // outer two are 90 minutes apart; 14:00 is 150 minutes later and stays free.
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = markDoubleBookings(c.shoots, c.slot);
        QList<bool> marked;
        for (const CalendarShoot &sh : c.shoots)
            marked << sh.doubleBooked;
        EXPECT_EQ(marked, c.marked);
        // The return value counts marked shoots, not clashing pairs: the chain gives 3.
        EXPECT_EQ(n, int(std::count(c.marked.begin(), c.marked.end(), true)));
    }
    // Text that isn't a positive number falls back to 60 minutes, so a bad setting can't switch
    // the check off with a slot of zero.
    for (const auto &[text, minutes] : {std::pair{"", 60}, std::pair{"45", 45}, std::pair{"abc", 60}, std::pair{"-5", 60}, std::pair{"0", 60}})
        EXPECT_EQ(slotMinutesOf(QLatin1String(text)), minutes) << text;
}

TEST(ShootCalendar, TheEditorFindsTheDoubleBookingsAReservationCreates)
{
    CalendarStudio s;
    s.shoot(1, QStringLiteral("2026-06-20 10:00"), 41);
    // A new order books 陈晓 at 10:30 and 周敏 at 10:00.
    OrderModel o = s.newOrder();
    // Drops whatever shoots the new order came with, so the two below are the whole schedule.
    o.shoots.clear();
    OrderShoot first;
    first.cameristId = 41;
    first.camerist = QStringLiteral("陈晓");
    first.reserveDate = QDateTime(QDate(2026, 6, 20), QTime(10, 30));
    // Starts as a copy, so ID, name and time must all be replaced to make it a different booking.
    OrderShoot second = first;
    second.cameristId = 42;
    second.camerist = QStringLiteral("周敏");
    second.reserveDate = QDateTime(QDate(2026, 6, 20), QTime(10, 0));
    o.shoots << first << second;

    QList<DoubleBooking> found;
    // 10:30 is 30 minutes from the stored 10:00 of 陈晓 and clashes. 周敏 at 10:00 shares the time but
    // not the photographer, so one entry is expected.
    ASSERT_TRUE(findDoubleBookings(s.conn(), o, 60, &found));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].camerist, QStringLiteral("陈晓"));
    EXPECT_EQ(found[0].otherTime, QDateTime(QDate(2026, 6, 20), QTime(10, 0)));
    EXPECT_EQ(found[0].otherCode, QStringLiteral("NO1"));
    EXPECT_TRUE(doubleBookingText(found, 60).contains(QStringLiteral("10:30")));
    // `found` still holds the entry from the call before, so the empty result also shows that old
    // entries are cleared. At 20 minutes the gap of 30 is wide enough.
    ASSERT_TRUE(findDoubleBookings(s.conn(), o, 20, &found));
    EXPECT_TRUE(found.isEmpty());

    // Saved anyway (a warning, not a refusal); saving the order again unchanged warns no more,
    // moving its shoot next to the other one's does.
    ASSERT_TRUE(s.save(o).ok());
    // The 10:30 still lies 30 minutes from the other order's 10:00, yet nothing is reported: an
    // unchanged reservation of a stored order isn't a new clash.
    OrderModel again = s.reload(o.member.id, o.id);
    ASSERT_TRUE(findDoubleBookings(s.conn(), again, 60, &found));
    EXPECT_TRUE(found.isEmpty());
    // The second shoot goes to 陈晓 at 10:50, 50 minutes from the stored 10:00 and 20 from this
    // order's own 10:30. The unchanged 10:30 adds no entry of its own.
    again.shoots[1].reserveDate = QDateTime(QDate(2026, 6, 20), QTime(10, 50));
    again.shoots[1].cameristId = 41;
    ASSERT_TRUE(findDoubleBookings(s.conn(), again, 60, &found));
    EXPECT_EQ(found.size(), 2) << "the stored 10:00 of another order and this order's own 10:30";
}

TEST(ShootMove, WritesOnlyThatShootsRowAndOnlyWhatChanged)
{
    CalendarStudio s;
    const qint64 moved = s.shoot(1, QStringLiteral("2026-06-20 10:00"), 41);
    // A sibling in the same order, and below it a shoot of another order: neither row may change
    // when the first one moves.
    s.shoot(1, QStringLiteral("2026-08-20 10:00"), 41);
    s.shoot(2, QStringLiteral("2026-06-20 11:00"), 42);
    const QStringList before = everyTable(s.conn());

    // The from fields say what the user saw when starting the move, and the to fields what is
    // wanted. The move is refused if the row no longer matches the from fields.
    ShootMove m;
    m.shootId = moved;
    m.fromTime = QDateTime(QDate(2026, 6, 20), QTime(10, 0));
    m.fromCameristId = 41;
    m.fromCamerist = QStringLiteral("陈晓");
    // The 45 seconds are there to be cut off; the stored time is checked as 14:30.
    m.toTime = QDateTime(QDate(2026, 6, 21), QTime(14, 30, 45));
    m.toCameristId = 41;
    m.toCamerist = QStringLiteral("陈晓");
    QStringList statements;
    // Returning true lets the statement run, so the hook merely records.
    s.conn().setStatementHook([&](const QString &sql) { statements << sql; return true; });
    EXPECT_EQ(MoveShoot(s.db(), m).outcome, ShootMoveResult::Outcome::Moved);
    // Cleared because the hook holds a reference to a local list and would go on logging the reads
    // below.
    s.conn().setStatementHook({});
    const QStringList writes = statements.filter(QRegularExpression(QStringLiteral("^\\s*(UPDATE|INSERT|DELETE)"), QRegularExpression::CaseInsensitiveOption));
    ASSERT_EQ(writes.size(), 1) << statements.join(QLatin1Char('\n')).toStdString();
    // "Camerist" is also part of "CameristID", so one search rules out both columns.
    EXPECT_FALSE(writes[0].contains(QStringLiteral("Camerist"))) << "the photographer did not change";

    QStringList after = everyTable(s.conn());
    QStringList changedBefore, changedAfter;
    // Compares the dumps both ways. One row missing from each side means one row was updated in
    // place; an insert or a delete would show on one side only.
    for (const QString &row : before)
        if (!after.contains(row))
            changedBefore << row;
    for (const QString &row : after)
        if (!before.contains(row))
            changedAfter << row;
    ASSERT_EQ(changedAfter.size(), 1);
    ASSERT_EQ(changedBefore.size(), 1);
    // The bar after the ID keeps shoot 1 from matching a longer ID such as 10.
    EXPECT_TRUE(changedAfter[0].startsWith(QStringLiteral("U_SaleD|1:%1|").arg(moved)));
    // Kept to the minute, as the editor writes reservations.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT ReserveDate FROM U_SaleD WHERE ID = %1").arg(moved)).toDateTime(),
              QDateTime(QDate(2026, 6, 21), QTime(14, 30)));

    // To another photographer: the ID and the name, nothing else.
    m.fromTime = QDateTime(QDate(2026, 6, 21), QTime(14, 30));
    // The from time had to follow the stored 14:30, or this second move would be refused as stale.
    // With equal times, the photographer is the one thing left to change.
    m.toTime = m.fromTime;
    m.toCameristId = 42;
    m.toCamerist = QStringLiteral("周敏");
    EXPECT_EQ(MoveShoot(s.db(), m).outcome, ShootMoveResult::Outcome::Moved);
    // The lambda runs at once, so the result filled through a reference can still be held as
    // const.
    const ResultSet row = [&] {
        ResultSet rs;
        s.conn().select(QStringLiteral("SELECT CameristID, Camerist, ReserveDate FROM U_SaleD WHERE ID = %1").arg(moved), rs);
        return rs;
    }();
    EXPECT_EQ(row.integer(0, QStringLiteral("CameristID")), 42);
    EXPECT_EQ(row.text(0, QStringLiteral("Camerist")), QStringLiteral("周敏"));
    EXPECT_EQ(row.value(0, QStringLiteral("ReserveDate")).toDateTime(), m.toTime);
}

TEST(ShootMove, AFailureOrAStaleShootLeavesEverythingAsItWas)
{
    CalendarStudio s;
    const qint64 id = s.shoot(1, QStringLiteral("2026-06-20 10:00"), 41);
    const QStringList before = everyTable(s.conn());
    ShootMove m;
    m.shootId = id;
    m.fromTime = QDateTime(QDate(2026, 6, 20), QTime(10, 0));
    m.fromCameristId = 41;
    m.fromCamerist = QStringLiteral("陈晓");
    m.toTime = QDateTime(QDate(2026, 6, 20), QTime(15, 0));
    m.toCameristId = 42;
    m.toCamerist = QStringLiteral("周敏");

    // The update fails.
    s.conn().setStatementHook([](const QString &sql) { return !sql.trimmed().startsWith(QStringLiteral("UPDATE")); });
    // The hook turns down statements that begin with UPDATE and lets the rest through, so the move
    // gets as far as its write and fails there.
    const ShootMoveResult failed = MoveShoot(s.db(), m);
    // Must be cleared before the stale moves, so that they are refused by the move's own check and
    // not stopped by the hook.
    s.conn().setStatementHook({});
    EXPECT_EQ(failed.outcome, ShootMoveResult::Outcome::Failed);
    EXPECT_EQ(failed.message, messages::kWriteFailed);
    // A depth of 0 shows the failed move closed its transaction instead of leaving it open for the
    // next caller.
    EXPECT_EQ(s.conn().transactionDepth(), 0);
    EXPECT_EQ(everyTable(s.conn()), before);

    // Another desk moved it meanwhile, or saved the order (its shoots got new rows).
    ShootMove stale = m;
    stale.fromTime = QDateTime(QDate(2026, 6, 20), QTime(9, 0));
    EXPECT_EQ(MoveShoot(s.db(), stale).outcome, ShootMoveResult::Outcome::Refused);
    // Starts again from `m`, so a single from value is wrong in each attempt and each check is
    // proved by itself.
    stale = m;
    stale.fromCameristId = 42;
    EXPECT_EQ(MoveShoot(s.db(), stale).outcome, ShootMoveResult::Outcome::Refused);
    stale = m;
    stale.shootId = 999;
    EXPECT_EQ(MoveShoot(s.db(), stale).outcome, ShootMoveResult::Outcome::Refused);
    EXPECT_EQ(everyTable(s.conn()), before);

    // `m` aims at another time and photographer, so time, ID and name all have to be set back to
    // make the target equal the start.
    ShootMove same = m;
    same.toTime = m.fromTime;
    same.toCameristId = 41;
    same.toCamerist = QStringLiteral("陈晓");
    EXPECT_EQ(MoveShoot(s.db(), same).outcome, ShootMoveResult::Outcome::Unchanged);
    EXPECT_EQ(everyTable(s.conn()), before);
}

TEST(ShootCalendar, PhotographersWithNothingBookedThatWeekStillGetAColumn)
{
    CalendarStudio s;
    // Closed is -1, so this photographer gets no column even though the shoot on 10 June is
    // recent. 前台 below is open but has no shoots, and is left out too.
    s.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (43, -1, '离职摄影')"));
    s.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (44, 0, '很久没拍')"));
    s.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (45, 0, '前台')"));
    s.shoot(1, QStringLiteral("2026-06-20 10:00"), 41);
    s.shoot(2, QStringLiteral("2026-05-30 10:00"), 42);               // three weeks before: free this week
    s.shoot(3, QStringLiteral("2026-06-10 10:00"), 43, QStringLiteral("离职摄影")); // left the studio
    // More than four months before the week, which is too old to keep a column, while the shoot
    // three weeks before is recent enough.
    s.shoot(4, QStringLiteral("2026-02-01 10:00"), 44, QStringLiteral("很久没拍")); // long ago
    const CalendarRange week = calendarRange(CalendarView::Week, QDate(2026, 6, 20));
    const CalendarRead r = readCalendarShoots(s.conn(), calendarShootsSql(week, QString()));
    QList<CalendarPhotographer> staff;
    ASSERT_TRUE(readActivePhotographers(s.conn(), week, &staff));
    QStringList names;
    // Merges photographers booked in the week with the active staff. The exact comparison below
    // also rules out a second column for 陈晓.
    for (const CalendarPhotographer &p : calendarPhotographers(r.shoots, staff))
        names << p.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("陈晓"), QStringLiteral("周敏")}));
}
