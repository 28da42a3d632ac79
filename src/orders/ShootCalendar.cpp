/*
 * Works out what the booking calendar shows and finds photographers booked too close together.
 * calendarRange turns a date into days, the SQL builders turn the days into queries, and
 * readCalendarShoots passes its rows through calendarShootOf. photographerKey then ties a shoot to
 * its column and to the group that markDoubleBookings compares. findDoubleBookings makes a similar
 * check for a single order, against stored reservations and within the order itself, counting in
 * whole minutes.
 */
#include "orders/ShootCalendar.h"

#include "engine/ChineseCollation.h"
#include "engine/Connection.h"
#include "engine/ReadControl.h"
#include "engine/RowView.h"
#include "resources/StringTable.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Calendar/") + QLatin1String(key)); }

// A date and time between # signs, the form in which the SQL templates receive them.
QString moment(const QDateTime &t)
{
    return QLatin1Char('#') + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#');
}
QString dayLiteral(const QDate &d) { return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#'); }

// Gives -1 when the text ends early or holds anything but digits, so a short date is rejected
// without reading past the view.
int digits(QUtf8StringView t, qsizetype at, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = at + i < t.size() ? t.data()[at + i] : '\0';
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "yyyy-MM-dd HH:mm[:ss]" as stored: the day and the minute of the day.
bool parseStored(QUtf8StringView t, QDate *day, int *minute)
{
    // Fields are taken at fixed positions and the separators are not looked at. When a date field
    // is missing, both outputs keep the caller's values.
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    *day = QDate(y, mo, d);
    // A text under 16 characters has no complete HH:mm and counts as midnight. "14:30" at
    // positions 11 to 15 gives 870.
    const int h = t.size() >= 16 ? digits(t, 11, 2) : 0, mi = t.size() >= 16 ? digits(t, 14, 2) : 0;
    *minute = h < 0 || mi < 0 ? 0 : h * 60 + mi;
    return day->isValid();
}

qint64 minutesOf(const QDateTime &t) { return t.toSecsSinceEpoch() / 60; }

// Minute precision, as the editor writes reservations.
QDateTime toMinute(const QDateTime &t)
{
    // 14:30:45 and 14:30:00 become the same reservation, so leftover seconds do not make a shoot
    // look moved.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

} // namespace

CalendarRange calendarRange(CalendarView view, const QDate &date)
{
    switch (view) {
    case CalendarView::Day: return {date, date};
    case CalendarView::Week: {
        // dayOfWeek is 1 on Monday, so a Wednesday (3) goes back two days.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    case CalendarView::Month: {
        const QDate first(date.year(), date.month(), 1);
        // A month that starts on a Wednesday and ends on a Friday gets two more days at both ends.
        // The span is whole weeks, which the month view needs when it divides days() by 7 to get
        // its rows.
        const QDate last = first.addMonths(1).addDays(-1);
        return {first.addDays(1 - first.dayOfWeek()), last.addDays(7 - last.dayOfWeek())};
    }
    }
    return {date, date};
}

QDate calendarStep(CalendarView view, const QDate &date, int direction)
{
    switch (view) {
    case CalendarView::Day: return date.addDays(direction);
    case CalendarView::Week: return date.addDays(7 * direction);
    // QDate shortens the day where the target month lacks it: 31 January steps to the last day of
    // February, and stepping back from there does not return to the 31st.
    case CalendarView::Month: return date.addMonths(direction);
    }
    return date;
}

QString shootStageCaption(ShootStage stage)
{
    // Indexed by the stage's number, so the order must follow ShootStage.
    static const char *keys[kShootStageCount] = {"StageReserved", "StageTaken", "StageSelected",
                                                 "StageDesigned", "StagePublished", "StageGot"};
    return s(keys[int(stage)]);
}

OrderStage editorStageFor(ShootStage stage)
{
    switch (stage) {
    case ShootStage::Reserved: return OrderStage::TakePhotos;
    case ShootStage::Taken: return OrderStage::SelectPhotos;
    case ShootStage::Selected:
    case ShootStage::Designed:
    case ShootStage::Published: return OrderStage::PickUp;
    case ShootStage::Got: return OrderStage::List;
    }
    return OrderStage::List;
}

QString CalendarShoot::photographerKey() const
{
    if (cameristId != 0)
        return QString::number(cameristId);
    const QString name = camerist.trimmed();
    // The prefix keeps names apart from IDs: the name "12" gives "n:12", staff ID 12 gives "12".
    return name.isEmpty() ? QString() : QStringLiteral("n:") + name;
}

QList<CalendarPhotographer> calendarPhotographers(const QList<CalendarShoot> &shoots, const QList<CalendarPhotographer> &staff)
{
    QList<CalendarPhotographer> out;
    QSet<QString> seen;
    bool nobody = false;
    // Shoots go before staff, so for a person found in both the column shows the name stored with
    // the first shoot.
    for (const CalendarShoot &sh : shoots) {
        const QString key = sh.photographerKey();
        if (key.isEmpty()) {
            nobody = true;
            continue;
        }
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << CalendarPhotographer{key, sh.cameristId, sh.camerist.trimmed()};
    }
    for (const CalendarPhotographer &p : staff)
        if (!p.key.isEmpty() && !seen.contains(p.key)) {
            seen.insert(p.key);
            out << p;
        }
    // Equal names are ordered by key, so two people of the same name do not swap columns between
    // reads.
    std::sort(out.begin(), out.end(), [](const CalendarPhotographer &a, const CalendarPhotographer &b) {
        const int c = collation::compare(a.name, b.name);
        return c != 0 ? c < 0 : a.key < b.key;
    });
    // Added after the sort, which is what keeps this column last.
    if (nobody)
        out << CalendarPhotographer{QString(), 0, s("NoPhotographer")};
    return out;
}

// The second bound is the day after the last, because a bare date means midnight and would cut off
// the last day's reservations. The three texts are filled in together, so a % within scope is not
// taken for a place marker.
QString calendarShootsSql(const CalendarRange &range, const QString &scope)
{
    // A range on the reservation itself, so its index finds the days.
    return s("ShootsSql").arg(dayLiteral(range.first), dayLiteral(range.last.addDays(1)), scope);
}

QString activePhotographersSql(const CalendarRange &range)
{
    // One look-up per person in the photographer's own index.
    return s("ActivePhotographersSql")
        .arg(dayLiteral(range.first.addDays(-kActiveDays)), dayLiteral(range.last.addDays(kActiveDays + 1)));
}

bool readActivePhotographers(Connection &conn, const CalendarRange &range, QList<CalendarPhotographer> *out)
{
    // A failed read may leave part of the list here, so go by the return value.
    out->clear();
    return conn.forEachRowView(activePhotographersSql(range), [&](const RowView &row) {
        const qint64 id = row.integer(0);
        *out << CalendarPhotographer{QString::number(id), id, row.string(1).trimmed()};
        return true;
    });
}

CalendarShoot calendarShootOf(qint64 id, qint64 orderId, qint64 cameristId, const QString &camerist,
                              QUtf8StringView reserveText, const bool stageFilled[5], const QString &code,
                              const QString &member, const QString &child, const QString &package)
{
    CalendarShoot sh;
    sh.id = id;
    sh.orderId = orderId;
    sh.cameristId = cameristId;
    sh.camerist = camerist;
    // The result is not checked: an unreadable text leaves the day invalid, and markDoubleBookings
    // passes over such a shoot.
    parseStored(reserveText, &sh.day, &sh.minute);
    sh.code = code;
    sh.member = member;
    sh.child = child;
    sh.package = package;
    // From the latest stage down, so gaps do not matter: with entries 0 and 2 filled, i = 2 gives
    // stage 3, Designed. With nothing filled the shoot stays Reserved.
    for (int i = 4; i >= 0; --i)
        if (stageFilled[i]) {
            sh.stage = ShootStage(i + 1);
            break;
        }
    return sh;
}

CalendarRead readCalendarShoots(Connection &conn, const QString &sql, const ReadControl *control)
{
    CalendarRead r;
    // Columns are read by position, so the query must keep this order. Returning false ends the
    // reading after a cancel, and the shoots read until then stay in the result.
    r.ok = conn.forEachRowView(sql, [&](const RowView &row) {
        if (control && control->cancelled())
            return false;
        const bool filled[5] = {!row.isNull(5), !row.isNull(6), !row.isNull(7), !row.isNull(8), !row.isNull(9)};
        r.shoots << calendarShootOf(row.integer(0), row.integer(1), row.integer(2), row.string(3), row.text(4), filled,
                                    row.string(10), row.string(11), row.string(12), row.string(13));
        return true;
    });
    return r;
}

int slotMinutesOf(const QString &optionText)
{
    bool ok = false;
    const int n = optionText.trimmed().toInt(&ok);
    // " 90 " gives 90; "0" and "1h" give 60.
    return ok && n > 0 ? n : kDefaultSlotMinutes;
}

int markDoubleBookings(QList<CalendarShoot> &shoots, int slotMinutes)
{
    // Holds indexes, so the sorting below leaves the order of shoots itself alone.
    QHash<QString, QList<int>> byPhotographer;
    for (int i = 0; i < shoots.size(); ++i) {
        shoots[i].doubleBooked = false;
        const QString key = shoots[i].photographerKey();
        if (!key.isEmpty() && shoots[i].day.isValid())
            byPhotographer[key] << i;
    }
    // One scale of minutes across days: 23:40 and 00:10 on the next day are 30 apart, so clashes
    // over midnight count.
    auto at = [&](int i) { return shoots[i].day.toJulianDay() * 1440 + shoots[i].minute; };
    // With a slot of 60, shoots at 10:00, 10:30 and 11:10 are marked and counted once each, for
    // gaps of 30 and 40. Shoots at 10:00 and 11:00 stay unmarked, as the gap must be smaller than
    // the slot.
    int marked = 0;
    for (QList<int> &list : byPhotographer) {
        std::sort(list.begin(), list.end(), [&](int a, int b) { return at(a) < at(b); });
        // Neighbours in time suffice: a shoot close to a later one is closer still to any between.
        for (int k = 1; k < list.size(); ++k)
            if (at(list[k]) - at(list[k - 1]) < slotMinutes)
                for (int i : {list[k - 1], list[k]})
                    if (!shoots[i].doubleBooked) {
                        shoots[i].doubleBooked = true;
                        ++marked;
                    }
    }
    return marked;
}

bool findDoubleBookings(Connection &conn, const OrderModel &order, int slotMinutes, QList<DoubleBooking> *out)
{
    out->clear();
    // What the order holds already was checked when it was booked.
    QSet<QPair<qint64, qint64>> stored;
    if (!order.isNew()) {
        ResultSet rs;
        if (!conn.select(s("OrderShootsSql").arg(order.id), rs))
            return false;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QDateTime t = rs.value(r, QStringLiteral("ReserveDate")).toDateTime();
            if (t.isValid())
                stored.insert({rs.integer(r, QStringLiteral("CameristID")), minutesOf(toMinute(t))});
        }
    }
    QList<const OrderShoot *> booked;
    for (const OrderShoot &sh : order.shoots)
        if (sh.cameristId != 0 && sh.reserveDate.isValid())
            booked << &sh;
    for (int i = 0; i < booked.size(); ++i) {
        const OrderShoot &sh = *booked[i];
        const QDateTime t = toMinute(sh.reserveDate);
        // An unmoved reservation is skipped, so saving the order again does not bring up its old
        // clashes.
        if (stored.contains({sh.cameristId, minutesOf(t)}))
            continue;
        ResultSet rs;
        // For 14:00 and a slot of 60 the bounds handed over are 13:00 and 15:00. The order's ID
        // goes along because its own shoots are compared below, from memory.
        const QString sql = s("ClashSql").arg(QString::number(sh.cameristId), moment(t.addSecs(-60LL * slotMinutes)),
                                              moment(t.addSecs(60LL * slotMinutes)), QString::number(order.id));
        // Clashes found before the failure stay in out.
        if (!conn.select(sql, rs))
            return false;
        for (int r = 0; r < rs.rowCount(); ++r)
            *out << DoubleBooking{sh.camerist, t, rs.value(r, QStringLiteral("ReserveDate")).toDateTime(),
                                  rs.text(r, QStringLiteral("Code")), rs.text(r, QStringLiteral("Name")),
                                  rs.text(r, QStringLiteral("ChildName"))};
        // Two shoots of this order on one photographer.
        for (int j = 0; j < booked.size(); ++j) {
            const OrderShoot &other = *booked[j];
            if (j == i || other.cameristId != sh.cameristId)
                continue;
            const qint64 gap = qAbs(minutesOf(toMinute(other.reserveDate)) - minutesOf(t));
            // Two new shoots meet twice in these loops, and j > i reports them once. A stored
            // shoot was skipped as sh above, so its clash with a new one is reported from the new
            // one's side, whichever comes first.
            if (gap < slotMinutes && (j > i || stored.contains({other.cameristId, minutesOf(toMinute(other.reserveDate))})))
                *out << DoubleBooking{sh.camerist, t, toMinute(other.reserveDate), order.header.code,
                                      order.member.fields.name, order.member.fields.childName};
        }
    }
    return true;
}

QString doubleBookingText(const QList<DoubleBooking> &found, int slotMinutes)
{
    QStringList lines;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    for (const DoubleBooking &d : found) {
        QString who = d.otherMember;
        if (!d.otherChild.isEmpty())
            who += QStringLiteral("（") + d.otherChild + QStringLiteral("）");
        // The values go in together, so a %1 within a name or code stays plain text.
        lines << s("ClashLine").arg(d.camerist, d.time.toString(format), d.otherTime.toString(format), who, d.otherCode);
    }
    return s("ClashText").arg(QString::number(slotMinutes), lines.join(QLatin1Char('\n')));
}

} // namespace tyke
