// The booking calendar without its page: which days a view covers, the read of
// the shoots reserved in them, the stage each shoot has reached, double bookings
// of a photographer, and the check the order editor makes before a reservation
// is saved. No widgets here.
#pragma once
#include "orders/OrderModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUtf8StringView>

namespace tyke {

class Connection;
class ReadControl;

enum class CalendarView { Day = 0, Week = 1, Month = 2 };

// Days [first, last] a view shows around a date. A week runs Monday to Sunday;
// a month view shows whole weeks from the Monday on or before the 1st to the
// Sunday on or after the last day.
struct CalendarRange {
    QDate first;
    QDate last;
    int days() const { return int(first.daysTo(last)) + 1; }
    bool contains(const QDate &d) const { return d >= first && d <= last; }
};
CalendarRange calendarRange(CalendarView view, const QDate &date);
// The date one step before (-1) or after (+1) in the view: a day, a week, a month.
QDate calendarStep(CalendarView view, const QDate &date, int direction);

// How far a shoot has come: the latest stage date that is filled.
enum class ShootStage { Reserved = 0, Taken, Selected, Designed, Published, Got };
constexpr int kShootStageCount = 6;
QString shootStageCaption(ShootStage stage);
// The editor mode in which the desk takes a shoot further: photos are taken for
// a reservation, chosen after shooting, handed over once chosen; a finished
// order opens as the order list opens it.
OrderStage editorStageFor(ShootStage stage);

// One shoot as the calendar shows it.
struct CalendarShoot {
    qint64 id = 0;            // U_SaleD.ID
    qint64 orderId = 0;       // U_Sale.ID
    qint64 cameristId = 0;    // 0: none, or a name not in the staff list
    QString camerist;
    QDate day;
    int minute = 0;           // of the day
    QString code, member, child, package;
    ShootStage stage = ShootStage::Reserved;
    bool doubleBooked = false;

    QDateTime start() const { return QDateTime(day, QTime(minute / 60, minute % 60)); }
    // The photographer the shoot belongs to: by ID, by name when it has none.
    QString photographerKey() const;
};

// Photographers of a set of shoots, in name order, the one for shoots without a
// photographer last (key empty).
struct CalendarPhotographer {
    QString key;
    qint64 id = 0;
    QString name;
};
// Staff who photograph but have nothing in the shown days (staff, from
// readActivePhotographers) get an empty column too: that is where the desk sees
// who is free.
QList<CalendarPhotographer> calendarPhotographers(const QList<CalendarShoot> &shoots,
                                                  const QList<CalendarPhotographer> &staff = {});

// Staff still with the studio who have a reservation within kActiveDays of the
// shown days, by ID and current name.
constexpr int kActiveDays = 60;
QString activePhotographersSql(const CalendarRange &range);
bool readActivePhotographers(Connection &conn, const CalendarRange &range, QList<CalendarPhotographer> *out);

// Shoots reserved in [range.first, range.last], in time order; scope is the
// person's data scope on orders (" AND (...)", or empty).
QString calendarShootsSql(const CalendarRange &range, const QString &scope);
struct CalendarRead {
    bool ok = false;
    QList<CalendarShoot> shoots;
    QList<CalendarPhotographer> staff;   // when asked for
};
CalendarRead readCalendarShoots(Connection &conn, const QString &sql, const ReadControl *control = nullptr);
// A shoot from the values of one row (the stage dates only as filled or not):
// the reader and anything that reads the same columns another way share it.
CalendarShoot calendarShootOf(qint64 id, qint64 orderId, qint64 cameristId, const QString &camerist,
                              QUtf8StringView reserveText, const bool stageFilled[5], const QString &code,
                              const QString &member, const QString &child, const QString &package);

// The slot length of the studio (option "ReserveSlotMinutes"): whole minutes,
// 60 when the text is missing, not a number or not positive.
constexpr int kDefaultSlotMinutes = 60;
int slotMinutesOf(const QString &optionText);

// Marks every shoot whose photographer has another shoot reserved less than
// slotMinutes before or after it. Shoots without a photographer are never marked.
// Returns how many were marked.
int markDoubleBookings(QList<CalendarShoot> &shoots, int slotMinutes);

// A reservation of the order that lies too close to another one of the same photographer.
struct DoubleBooking {
    QString camerist;
    QDateTime time;          // the order's shoot
    QDateTime otherTime;     // the shoot it clashes with
    QString otherCode, otherMember, otherChild;
};
// The double bookings the order's shoots would create: shoots with a photographer
// and a reservation that are new or moved (not stored so in the order already),
// checked against the stored shoots of other orders and against each other.
// False when a read failed.
bool findDoubleBookings(Connection &conn, const OrderModel &order, int slotMinutes, QList<DoubleBooking> *out);
// What the order editor tells the person about them (one line each, then the question).
QString doubleBookingText(const QList<DoubleBooking> &found, int slotMinutes);

} // namespace tyke
