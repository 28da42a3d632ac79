// Today's reminders: captions from the options, the windows of each kind run on the
// engine at chosen days, and the page with its data scope and its text message.
#include "framework/FrameworkStudio.h"

#include "foundation/TOptionStore.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "reminders/RemindToday.h"
#include "reminders/TfrmRemandToday.h"

#include <QSet>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tyke;
using namespace tyke::test;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace together with QString. Inside the anonymous namespace below, it would not be picked
// up, and failed comparisons would print strings unreadably.
inline void PrintTo(const QString &s, std::ostream *os) { *os << s.toStdString(); }

namespace {

// The same function goes to buildNodes and to columnList, so captions and hand-composed statements
// get their column aliases from one source, without a catalogue having to be passed in.
QString marker(const QString &t, const QString &f) { return TCatalogue::DisplayNameMarker(t, f); }

// Member order matters: options is built from the database inside f, so f must be declared first.
// The context keeps a pointer to options, so an instance must stay where it was created and
// outlive any page made from its context.
struct RemindStudio {
    FrameworkStudio f{true};
    TOptionStore options{f.t.db()};

    RemindStudio()
    {
        // Members already in the database would show up in the id lists, which the tests compare
        // exactly.
        f.t.exec(QStringLiteral("DELETE FROM U_Member"));
        // Stored reminder days have to go before Load reads the options; a test that wants a
        // window sets its own afterwards.
        f.t.exec(QStringLiteral("DELETE FROM S_OptionInfo WHERE Relation LIKE 'Default%Remind'"));
        options.Load(1);
        f.ctx.options = &options;
        f.ctx.personnelId = 1;
        EXPECT_TRUE(f.rights.LoadRights(1, false));
    }
    // Fixes the clock of the connection. listed() takes its day from ServerTime(), so call this
    // first whenever the expected rows depend on the date.
    void at(const QDate &d, const QTime &t = QTime(10, 30)) { f.t.conn().clock().setFixed(QDateTime(d, t)); }
    void member(int id, const QDate &birthday, const char *mobile = "13800000000", int closed = 0, int personnel = 1)
    {
        // The first arg() fills both places of %1, so id 1 gives the name 会员1, which the page test
        // reads back. The birthday goes in as a Jet date literal between # signs.
        f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Birthday, Mobile, PersonnelID) VALUES (%1, %2, '会员%1', #%3#, '%4', %5)")
                     .arg(id)
                     .arg(closed)
                     .arg(birthday.toString(QStringLiteral("yyyy-MM-dd")), QString::fromLatin1(mobile))
                     .arg(personnel));
    }
    void order(int id, int memberId, int sales = 1)
    {
        // NameID links the order to its member and SalesID to the salesperson. The latter is what
        // decides below whether a restricted user sees the order.
        f.t.exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, NameID, SalesID, AccountPayable) VALUES (%1, 0, 'S%1', %2, %3, 1200.5)")
                     .arg(id)
                     .arg(memberId)
                     .arg(sales));
    }
    void shoot(int id, int orderId, const char *column, const QDateTime &when)
    {
        // The column name is put into the statement unquoted, so it must be a real date column of
        // U_SaleD. One shoot row sets one stage date, and therefore counts for the kind reading
        // that column. Seconds are kept because the window test places rows right at midnight.
        f.t.exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, %1) VALUES (%2, 0, %3, #%4#)")
                     .arg(QString::fromLatin1(column))
                     .arg(id)
                     .arg(orderId)
                     .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    }
    // The first column (member id) of every row the kind lists today with the window.
    QList<qint64> listed(int kind, int days)
    {
        // kind is an index into kinds(), in the order that CaptionsFollowTheWindows spells out: 0
        // birthdays, 1 to 6 the order stages, 7 to 10 the ages.
        const RemindKind &k = RemindToday::kinds()[kind];
        const QDate today = f.t.db().ServerTime().date();
        // The window condition brings its own leading AND, which works because fromPart already
        // ends inside a WHERE clause. The order of the three parts is therefore fixed.
        const QString sql = RemindToday::columnList(k, marker) + RemindToday::fromPart(k) + RemindToday::windowCondition(k, days, today)
            + QStringLiteral(" ORDER BY U_Member.ID");
        QList<qint64> ids;
        const ResultSet rs = f.t.select(sql);
        // Repeated ids are kept on purpose: a member with two matching shoots appears twice, and a
        // test relies on that.
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.value(r, 0).toLongLong();
        return ids;
    }
};

} // namespace

TEST(RemindToday, CaptionsFollowTheWindows)
{
    QStringList captions;
    // A lookup that returns an empty text stands for options never set. It has to read as 0 days,
    // which gives the 今日 captions.
    for (const RemindNode &n : RemindToday::buildNodes([](const QString &) { return QString(); }, marker, QDate(2026, 6, 15)))
        captions << n.caption;
    EXPECT_EQ(captions, (QStringList{"今日生日", "今日预定", "今日拍摄", "今日选片", "今日看设计", "今日设计发出", "今日取件",
                                     "今日满月拍摄", "今日满百天拍摄", "今日满六月拍摄", "今日满九月拍摄"}));
    const QList<RemindNode> some = RemindToday::buildNodes(
        [](const QString &key) {
            // Covers the ways an option text can be odd: " 2 " with blanks still counts as 2, "x"
            // reads as 0, and "-4" for the remaining kinds falls back to today's caption.
            return key == QLatin1String("DefaultBirthdayRemind") ? QStringLiteral("3")
                 : key == QLatin1String("DefaultGetDateRemind")  ? QStringLiteral(" 2 ")
                 : key == QLatin1String("DefaultTakeDateRemind") ? QStringLiteral("x")
                                                                  : QStringLiteral("-4");
        },
        marker, QDate(2026, 6, 15));
    EXPECT_EQ(some[0].caption, QStringLiteral("3天内过生日的会员"));
    EXPECT_EQ(some[6].caption, QStringLiteral("2天内取件"));
    EXPECT_EQ(some[2].caption, QStringLiteral("今日拍摄")) << "unreadable text is 0";
    EXPECT_EQ(some[10].caption, QStringLiteral("今日满九月拍摄"));
    // The member id has to be the first selected column, since listed() reads column 0 as the id.
    EXPECT_TRUE(some[0].statement.startsWith(QStringLiteral("SELECT U_Member.ID, U_Member.Name AS ")));
    EXPECT_EQ(some[1].table, QStringLiteral("U_Sale"));
}

TEST(RemindToday, BirthdayWindowsByMonthAndDay)
{
    RemindStudio s;
    // The birthdays sit just inside and just outside the windows below. Birth years vary because
    // only month and day may decide.
    s.member(1, QDate(2020, 2, 29));
    s.member(2, QDate(2019, 2, 28));
    s.member(3, QDate(2018, 3, 9));
    s.member(4, QDate(2018, 3, 10));
    s.member(5, QDate(2017, 3, 12));
    s.member(6, QDate(2016, 3, 13));
    s.member(7, QDate(2015, 12, 30));
    s.member(8, QDate(2015, 12, 31));
    s.member(9, QDate(2021, 1, 1));
    s.member(10, QDate(2021, 1, 3));
    s.member(11, QDate(2021, 1, 4));
    s.member(12, QDate(2014, 12, 29));
    // Shares its birthday with member 10 and differs in Closed, so it would turn up in the
    // December case and in the 400-day case if the filter on Closed were lost.
    s.member(13, QDate(2021, 1, 3), "13800000000", -1); // closed
    // With one day from 28 February 2027 the window runs to 1 March, and 29 February lies between
    // them by month and day, so member 1 joins although that year has no such date. From 30
    // December, five days reach 4 January: members 7 to 11 are in, while member 12, on 29
    // December, is out.
    struct Case {
        const char *name;
        QDate today;
        int days;
        QList<qint64> ids;
    } cases[] = {
        {"29 February of a leap year, no window", QDate(2028, 2, 29), 0, {1}},
        {"28 February of another year, no window", QDate(2027, 2, 28), 0, {2}},
        {"28 February with one day: 29 February too", QDate(2027, 2, 28), 1, {1, 2}},
        {"10 March with two days", QDate(2026, 3, 10), 2, {4, 5}},
        {"30 December with five days: today's birthdays and into January", QDate(2026, 12, 30), 5, {7, 8, 9, 10, 11}},
        {"31 December with one day", QDate(2026, 12, 31), 1, {8, 9}},
        {"a window of a year or more holds everyone", QDate(2026, 6, 15), 400, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case &c : cases) {
        // The rows stay the same for all cases; moving the clock is what changes the answer.
        s.at(c.today);
        EXPECT_EQ(s.listed(0, c.days), c.ids) << c.name;
    }
}

TEST(RemindToday, AgeWindowsCountDaysOfAge)
{
    RemindStudio s;
    const QDate today(2026, 6, 15);
    // The age in days doubles as the member id, so the expected lists below read directly as ages.
    for (int age : {29, 30, 33, 34, 99, 100, 105, 106, 180, 270, 271})
        s.member(age, today.addDays(-age));
    // One minute before midnight, to show that the time of day does not push an age over to the
    // next day.
    s.at(today, QTime(23, 59));
    // A window starts at the age of the kind and extends upwards. Kind 7 with three days takes
    // ages 30 to 33, leaving out 29 and 34; kind 8 with five days takes 100 to 105, leaving out 99
    // and 106.
    struct Case {
        int kind;
        int days;
        QList<qint64> ids;
    } cases[] = {{7, 0, {30}}, {7, 3, {30, 33}}, {8, 5, {100, 105}}, {9, 0, {180}}, {10, 1, {270, 271}}};
    for (const Case &c : cases)
        EXPECT_EQ(s.listed(c.kind, c.days), c.ids) << "kind " << c.kind << " days " << c.days;
}

TEST(RemindToday, StageDatesFromTodayOnOncePerShoot)
{
    RemindStudio s;
    const QDate today(2026, 6, 15);
    s.member(1, QDate(2020, 1, 1));
    s.member(2, QDate(2020, 1, 1), "13800000000", -1); // closed
    s.order(10, 1);
    s.order(11, 2);
    // The first four shoots bracket a window of one day: the last minute of yesterday is out,
    // today's midnight is in, the last second of tomorrow is in, and the midnight after it is out.
    // Shoot 104 is dated today but belongs to the closed member.
    s.shoot(100, 10, "ReserveDate", QDateTime(today.addDays(-1), QTime(23, 59)));
    s.shoot(101, 10, "ReserveDate", QDateTime(today, QTime(0, 0)));
    s.shoot(102, 10, "ReserveDate", QDateTime(today.addDays(1), QTime(23, 59, 59)));
    s.shoot(103, 10, "ReserveDate", QDateTime(today.addDays(2), QTime(0, 0)));
    s.shoot(104, 11, "ReserveDate", QDateTime(today, QTime(9, 0)));
    s.shoot(105, 10, "GetDate", QDateTime(today, QTime(15, 0)));
    s.at(today, QTime(10, 30));
    EXPECT_EQ(s.listed(1, 1), (QList<qint64>{1, 1})) << "two shoots of one order, today and tomorrow";
    EXPECT_EQ(s.listed(1, 0), QList<qint64>{1});
    EXPECT_EQ(s.listed(6, 0), QList<qint64>{1});
    // No shoot has a TakeDate, so even a wide window stays empty; the other stage dates must not
    // leak into this kind.
    EXPECT_TRUE(s.listed(2, 5).isEmpty());
    // The same rows as the day-count form the window stands for.
    for (int days : {0, 1, 2, 7}) {
        const RemindKind &k = RemindToday::kinds()[1];
        const QString base = RemindToday::columnList(k, marker) + RemindToday::fromPart(k);
        const ResultSet a = s.f.t.select(base + RemindToday::windowCondition(k, days, today) + QStringLiteral(" ORDER BY U_SaleD.ID"));
        // DATEDIFF with 'd' counts calendar days crossed, not spans of 24 hours, so both forms
        // must agree at midnight. It reads NOW(), hence the fixed clock above. Ordering by the
        // unique shoot id keeps the two results aligned row by row.
        const ResultSet b = s.f.t.select(base + QStringLiteral("AND (DATEDIFF('d', NOW(), U_SaleD.ReserveDate) BETWEEN 0 AND %1) ORDER BY U_SaleD.ID").arg(days));
        ASSERT_EQ(a.rowCount(), b.rowCount()) << days;
        for (int r = 0; r < a.rowCount(); ++r)
            EXPECT_EQ(a.row(r), b.row(r)) << days;
    }
}

TEST(RemindToday, PageListsTheChosenKindWithinTheScopeAndTextsItsMembers)
{
    RemindStudio s;
    const QDate today(2026, 6, 15);
    s.at(today);
    s.options.SetOption(QStringLiteral("DefaultBirthdayRemind"), QStringLiteral("2"), true);
    // With two days from 15 June, members 1 to 3 are inside the window and member 5, on 20 June,
    // is outside. An empty number and one with blanks around it test how the recipients are
    // gathered.
    s.member(1, QDate(2020, 6, 15), "13800000001", 0, 1);
    s.member(2, QDate(2020, 6, 16), "", 0, 1);
    s.member(3, QDate(2020, 6, 17), " 13800000003 ", 0, 1);
    s.member(4, QDate(2020, 6, 15), "13800000004", 0, 7);  // another person's member
    s.member(5, QDate(2020, 6, 20), "13800000005", 0, 1);
    // The order belongs to person 7, as its member does, so the shooting kind has a row that the
    // restricted user must not see.
    s.order(10, 4, 7);
    s.shoot(100, 10, "TakeDate", QDateTime(today, QTime(14, 0)));
    // Only the person's own records.
    s.f.t.exec(QStringLiteral("UPDATE U_Personnel SET QueryID = 4 WHERE ID = 1"));
    // The constructor loaded the rights before QueryID was changed, so they have to be loaded
    // again for the narrower scope to take effect.
    ASSERT_TRUE(s.f.rights.LoadRights(1, true));

    TfrmRemandToday page(s.f.ctx);
    QString caption, numbers;
    // Replaces the step that would open a new message, so the test can look at the caption and
    // numbers the page hands over.
    page.composeSms = [&](const QString &c, const QString &n) { caption = c; numbers = n; };
    page.BuildTree();
    ASSERT_EQ(page.tvRemind->topLevelItemCount(), 11);
    EXPECT_EQ(page.tvRemind->topLevelItem(0)->text(0), QStringLiteral("2天内过生日的会员"));
    EXPECT_EQ(page.currentNode(), 0);
    GridListModel *m = page.grid->model();
    // Row counts and keys are reliable once loading has finished, so each load in this test is
    // followed by this wait.
    m->waitUntilComplete();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->keyAt(0), 1);
    EXPECT_EQ(m->keyAt(2), 3);
    EXPECT_EQ(m->value(0, QStringLiteral("会员姓名")).toString(), QStringLiteral("会员1"));
    EXPECT_TRUE(page.actSMS->isEnabled());
    // Member 2 has no number and is left out, and the blanks around that of member 3 are trimmed.
    // Each number is followed by a comma, the last one included.
    page.actSMS->trigger();
    EXPECT_EQ(caption, QStringLiteral("新短信——2天内过生日的会员"));
    EXPECT_EQ(numbers, QStringLiteral("13800000001,13800000003,"));

    // One chosen row only.
    page.grid->view()->clearSelection();
    // Rows count from 0, so row 2 is member 3.
    page.grid->view()->selectRow(2);
    EXPECT_EQ(page.smsRecipients(), QStringLiteral("13800000003,"));

    // The shooting kind: the other person's order stays hidden.
    page.selectNode(2);
    page.grid->model()->waitUntilComplete();
    EXPECT_EQ(page.grid->model()->rowCount(), 0);
    EXPECT_FALSE(page.actSMS->isEnabled());
    ASSERT_TRUE(s.f.rights.LoadRights(1, false));
    // Changed rights do not alter rows already in the grid; the query has to run again before the
    // order of person 7 can appear.
    page.loadGrid();
    page.grid->model()->waitUntilComplete();
    EXPECT_EQ(page.grid->model()->rowCount(), 1);
}
