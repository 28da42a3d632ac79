// The booking calendar on a generated month of a studio with four photographers:
// families booked at the desk's usual half hours, weekends busier, shoots before
// today taken, chosen or handed over, a double booking on today's morning and a
// shoot nobody was assigned to yet. Day, week and month views.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "orders/TfrmShootCalendar.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <random>

using namespace tyke;

namespace {

// Fills an in-memory database with generated bookings and returns a calendar widget for each
// registered screen. calendarStudio writes the staff, sales and shoots in one transaction and then
// opens the desk; calendarPage puts the calendar on that studio's context and waits for its read
// before handing it back. This fixed moment, a Wednesday, drives the database clock, the page's
// own now and the choice of which shoots are past. All of them must use it, or the pictures would
// change from day to day.
const QDateTime kNow(QDate(2026, 6, 17), QTime(10, 40));

struct CalendarStudio : gallery::GalleryDesk {};

std::shared_ptr<CalendarStudio> calendarStudio()
{
    auto s = std::make_shared<CalendarStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Connection &c = s->db->connection();
    // The clock is fixed before any row is written or the desk is opened, so nothing here works
    // with the real date.
    c.clock().setFixed(kNow);
    const QStringList staff{QStringLiteral("陈晓"), QStringLiteral("周敏"), QStringLiteral("吴磊"), QStringLiteral("林佳")};
    // The list position plus 41 is the personnel ID, so index 1 becomes ID 42. book relies on the
    // same sum when it fills CameristID.
    for (int i = 0; i < staff.size(); ++i)
        c.execute(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (%1, 0, '%2')").arg(41 + i).arg(staff[i]));
    const QStringList surnames{QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("张"), QStringLiteral("刘"),
                               QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
                               QStringLiteral("周"), QStringLiteral("吴"), QStringLiteral("徐"), QStringLiteral("孙")};
    const QStringList parents{QStringLiteral("娜"), QStringLiteral("芳"), QStringLiteral("伟"), QStringLiteral("敏"),
                              QStringLiteral("静"), QStringLiteral("磊"), QStringLiteral("洋"), QStringLiteral("艳")};
    const QStringList children{QStringLiteral("子墨"), QStringLiteral("梓涵"), QStringLiteral("一诺"), QStringLiteral("欣怡"),
                               QStringLiteral("浩宇"), QStringLiteral("雨桐"), QStringLiteral("宇轩"), QStringLiteral("可馨")};
    const QStringList packages{QStringLiteral("百天成长套系"), QStringLiteral("周岁纪念套系"), QStringLiteral("亲子写真"),
                               QStringLiteral("自选"), QStringLiteral("满月小套系")};
    // The fixed seed gives the same sequence on each run. Adding or removing a pick call shifts
    // the bookings drawn after it.
    std::mt19937 rng(20260617);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    c.begin();
    int order = 0, shoot = 0;
    // Writes one sale and its single shoot. The photographer is an index into staff, or -1 for
    // nobody, which stores a NULL CameristID and an empty Camerist. minute counts from midnight,
    // so 630 means 10:30.
    auto book = [&](const QDate &day, int minute, int photographer, bool taken) {
        ++order;
        const QString parent = surnames[pick(surnames.size())] + parents[pick(parents.size())];
        // The child takes the parent's first character as surname, which works because the
        // surnames in the list are one character long.
        const QString child = parent.left(1) + children[pick(children.size())];
        c.execute(QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, Name, ChildName, Package, NameID, CreateDate) "
                                 "VALUES (%1, 0, 'YY%2', '%3', '%4', '%5', %1, '%6')")
                      .arg(order)
                      .arg(20260500 + order)
                      .arg(parent, child, packages[pick(packages.size())], day.addDays(-10).toString(Qt::ISODate)));
        // Whole hours and the rest: minute 570 gives 9:30.
        const QDateTime at(day, QTime(minute / 60, minute % 60));
        // Shoots before today have come further: shot, chosen, handed over.
        const qint64 daysAgo = day.daysTo(kNow.date());
        QStringList stages;
        // Stage st is reached once more than st * 4 days have passed, so a reached stage is always
        // dated before today. A shoot 10 days ago passes 0, 4 and 8 but not 12: TakeDate,
        // SelectDate and DesignDate are filled and the last two stay NULL.
        for (int st = 0; st < 5; ++st) {
            const bool reached = taken && daysAgo > st * 4;
            stages << (reached ? QStringLiteral("'%1'").arg(at.addDays(st * 4).toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                               : QStringLiteral("NULL"));
        }
        // The last placeholder takes five values at once, from TakeDate to GetDate. Dates bring
        // their own quotes in stages, since a quoted NULL would be text.
        c.execute(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist, ReserveDate, TakeDate, "
                                 "SelectDate, DesignDate, PublishedDate, GetDate) VALUES (%1, 0, %2, %3, '%4', '%5', %6)")
                      .arg(++shoot)
                      .arg(order)
                      .arg(photographer >= 0 ? QString::number(41 + photographer) : QStringLiteral("NULL"))
                      .arg(photographer >= 0 ? staff[photographer] : QString())
                      .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                      .arg(stages.mid(0, 4).join(QStringLiteral(", ")) + QStringLiteral(", ") + stages[4]));
    };
    // Monday 25 May to Sunday 12 July makes seven whole weeks, so a month view of June also finds
    // bookings in the days around it.
    for (QDate day(2026, 5, 25); day <= QDate(2026, 7, 12); day = day.addDays(1)) {
        // Qt counts Monday as 1, so 6 and 7 are Saturday and Sunday.
        const bool weekend = day.dayOfWeek() >= 6;
        for (int p = 0; p < staff.size(); ++p) {
            // Each photographer's day: half-hour slots from 9:00, an hour and a half apart or more.
            int minute = 9 * 60 + 30 * pick(3);
            // Three or four shoots at weekends, none to two on other days. The latest case starts
            // at 10:00 and adds three gaps of 150 minutes, reaching 17:30.
            const int shoots = weekend ? 3 + pick(2) : pick(3);
            for (int k = 0; k < shoots && minute < 18 * 60; ++k) {
                if (day == kNow.date() && p == 1 && k == 0)
                    continue; // the double booking below takes this morning
                book(day, minute, p, day < kNow.date());
                minute += 90 + 30 * pick(3);
            }
        }
    }
    // Today: 周敏 booked twice within the hour, and a family waiting for a photographer.
    book(kNow.date(), 10 * 60, 1, false);
    book(kNow.date(), 10 * 60 + 30, 1, false);
    // Index -1 leaves the shoot without a photographer.
    book(kNow.date(), 15 * 60, -1, false);
    book(QDate(2026, 6, 20), 11 * 60, -1, false);
    c.commit();

    s->openDesk();
    return s;
}

QWidget *calendarPage(CalendarView view, const QSize &size)
{
    auto s = calendarStudio();
    auto *page = new TfrmShootCalendar(s->ctx);
    // The page works on the studio's context, and the local pointer is the studio's only owner
    // until it is passed on here.
    gallery::keepAlive(page, s);
    page->now = [] { return kNow; };
    page->resize(size);
    page->setDate(kNow.date());
    page->setView(view);
    // The wait comes last, once size, date and view are set, so the returned page has its
    // bookings.
    page->waitForRead();
    return page;
}

} // namespace

GALLERY_SCREEN("calendar-week") { return calendarPage(CalendarView::Week, QSize(1280, 900)); }

GALLERY_SCREEN("calendar-day") { return calendarPage(CalendarView::Day, QSize(1100, 880)); }

// A smaller screen scrolled to the afternoon: the names and the hours stay in view.
GALLERY_SCREEN("calendar-day-afternoon")
{
    QWidget *page = calendarPage(CalendarView::Day, QSize(760, 560));
    if (auto *area = page->findChild<QScrollArea *>()) {
        // The page is shown first because the scroll bars get their real range from the layout;
        // read earlier, the maximum could still be 0.
        page->show();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    }
    return page;
}

GALLERY_SCREEN("calendar-month") { return calendarPage(CalendarView::Month, QSize(1100, 760)); }
