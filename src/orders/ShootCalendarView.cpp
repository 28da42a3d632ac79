/*
 * Paints the booking calendar as a day, week or month and turns mouse actions on it into signals.
 * setContent takes over shoots and columns, layoutBlocks gives rectangles to those a day or week
 * view shows, and painting, hit tests and dragging work from these. An index means the same shoot
 * in m_shoots, m_blocks and the signals. A drag leaves the list as it is: moveRequested reports
 * the wish, and the picture changes when new content is set. The month view has no blocks and
 * counts the shoots per day while it paints.
 */
#include "orders/ShootCalendarView.h"

#include "resources/StringTable.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <array>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Calendar/") + QLatin1String(key)); }

// An hour is 80 pixels high in the day view.
constexpr double kPxPerMinute = 80.0 / 60.0;
// Drops in the day view land on multiples of this, counted from midnight.
constexpr int kSnapMinutes = 30;

struct StageColors {
    QColor fill, bar;
};
// The pale colour fills a block; the strong one draws its left bar, its stage caption and the
// marks in the month view. The return after the switch serves values outside the enum.
StageColors stageColors(ShootStage st)
{
    switch (st) {
    case ShootStage::Reserved: return {QColor(0xdb, 0xe9, 0xfb), QColor(0x2f, 0x6f, 0xc0)};
    case ShootStage::Taken: return {QColor(0xfd, 0xe7, 0xcf), QColor(0xd9, 0x82, 0x2b)};
    case ShootStage::Selected: return {QColor(0xea, 0xdc, 0xf6), QColor(0x8a, 0x4f, 0xc0)};
    case ShootStage::Designed: return {QColor(0xd5, 0xf0, 0xea), QColor(0x1f, 0x9a, 0x84)};
    case ShootStage::Published: return {QColor(0xf7, 0xdc, 0xe8), QColor(0xb8, 0x48, 0x7a)};
    case ShootStage::Got: return {QColor(0xe6, 0xe9, 0xe6), QColor(0x6f, 0x7f, 0x6f)};
    }
    return {Qt::white, Qt::gray};
}

// Marks double bookings, and also draws the line of the current time.
const QColor kClash(0xd0, 0x2b, 0x2b);
const QColor kToday(0xff, 0xf6, 0xd5);
const QColor kGrid(0xd8, 0xdd, 0xe4);
const QColor kHeaderFill(0xf1, 0xf4, 0xf8);

QString who(const CalendarShoot &sh)
{
    QString t = sh.member;
    if (!sh.child.isEmpty())
        t += QStringLiteral("（") + sh.child + QStringLiteral("）");
    return t;
}

// 545 gives "09:05". An end of day at 1440 gives "24:00", which a QTime could not hold.
QString hhmm(int minute) { return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')); }

QString weekDayName(const QDate &d)
{
    // The list starts with Monday, for which dayOfWeek is 1. value() gives an empty text if the
    // string table holds fewer names.
    const QStringList names = s("WeekDays").split(QLatin1Char(','));
    return QStringLiteral("周") + names.value(d.dayOfWeek() - 1);
}

} // namespace

QColor ShootCalendarView::stageColor(ShootStage stage) { return stageColors(stage).bar; }

ShootCalendarView::ShootCalendarView(QWidget *parent) : QWidget(parent)
{
    // Moves then arrive just while a button is held, which is enough for dragging.
    setMouseTracking(false);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget; it starts
    // by filling it with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void ShootCalendarView::setContent(CalendarView view, const CalendarRange &range, const QDate &anchor,
                                   const QList<CalendarPhotographer> &photographers, const QList<CalendarShoot> &shoots)
{
    m_view = view;
    m_range = range;
    m_anchor = anchor;
    m_photographers = photographers;
    m_shoots = shoots;
    // Maps a photographer's key to a column number. A shoot whose key is not in it gets -1 from
    // columnOf and no block.
    m_column.clear();
    for (int i = 0; i < m_photographers.size(); ++i)
        m_column.insert(m_photographers[i].key, i);
    // The old index could mean another shoot in the new list, or lie past its end, so a drag in
    // progress ends here.
    m_pressed = -1;
    m_dragging = false;
    // The day runs from 8:00 to 21:00, longer when a shoot lies outside.
    m_firstHour = 8;
    m_lastHour = 21;
    for (const CalendarShoot &sh : m_shoots) {
        // A shoot at 7:15 moves the start to 7. One at 20:30 with a slot of 60 ends at 21:30, and
        // (1230 + 60 + 59) / 60 rounds that up to 22. The end stops at 24, since the view shows a
        // single day.
        m_firstHour = std::min(m_firstHour, sh.minute / 60);
        m_lastHour = std::max(m_lastHour, std::min(24, (sh.minute + m_slot + 59) / 60));
    }
    // Uses the columns and hours set above. It must run before updateGeometry, because in the week
    // view sizeHint reads the row positions made here.
    layoutBlocks();
    updateGeometry();
    update();
}

void ShootCalendarView::setNow(const QDateTime &now)
{
    m_now = now;
    update();
}

void ShootCalendarView::setSlotMinutes(int minutes)
{
    // At least 5 minutes, so that a block keeps some length in the overlap test. setContent works
    // out the last hour from the slot length held at that moment, so set the length first if it is
    // to count there.
    m_slot = std::max(5, minutes);
    layoutBlocks();
    update();
}

int ShootCalendarView::columnOf(const CalendarShoot &sh) const { return m_column.value(sh.photographerKey(), -1); }

int ShootCalendarView::columnWidth() const
{
    // Counting at least one column avoids a division by zero when there are no photographers.
    const int n = std::max<int>(1, int(m_photographers.size()));
    const int gutter = m_view == CalendarView::Day ? kDayGutter : kWeekGutter;
    const int min = m_view == CalendarView::Day ? 150 : 190;
    // The width is shared out until a column would fall below its minimum. In the day view, 900
    // free pixels give 300 each for 3 photographers; for 8 they would give 112, so each gets 150
    // and the widget needs more width.
    return std::max(min, (width() - gutter - 1) / n);
}

int ShootCalendarView::yOfMinute(int minute) const
{
    // With a day that starts at 8, 9:30 lies 90 minutes, or 120 pixels, below dayTop().
    return dayTop() + int((minute - m_firstHour * 60) * kPxPerMinute);
}

// The size at which columns have their minimum width. 150 and 190 repeat the limits in columnWidth
// and must change with them, or the last columns would be cut off. The height of a week comes from
// m_rowTop; 400 stands in until layoutBlocks has filled it.
QSize ShootCalendarView::sizeHint() const
{
    const int n = std::max<int>(1, int(m_photographers.size()));
    switch (m_view) {
    case CalendarView::Day: return {kDayGutter + n * 150 + 1, yOfMinute(m_lastHour * 60) + 1};
    case CalendarView::Week: return {kWeekGutter + n * 190 + 1, m_rowTop.isEmpty() ? 400 : m_rowTop.last() + 1};
    case CalendarView::Month: return {7 * 120 + 1, kHeader + (m_range.days() / 7) * 96 + 1};
    }
    return {600, 400};
}

void ShootCalendarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column widths follow the widget's width, so the rectangles have to be made anew.
    layoutBlocks();
}

void ShootCalendarView::layoutBlocks()
{
    // Starts with null rectangles. A shoot that is skipped below keeps its null one, which is not
    // painted and contains no point.
    m_blocks = QList<QRect>(m_shoots.size());
    m_rowTop.clear();
    const int cw = columnWidth();
    if (m_view == CalendarView::Day) {
        // Shoots of one column that overlap share its width side by side.
        QHash<int, QList<int>> byColumn;
        for (int i = 0; i < m_shoots.size(); ++i)
            if (m_shoots[i].day == m_range.first && columnOf(m_shoots[i]) >= 0)
                byColumn[columnOf(m_shoots[i])] << i;
        for (auto it = byColumn.begin(); it != byColumn.end(); ++it) {
            const QList<int> &list = it.value(); // in time order, as read
            int k = 0;
            // With a slot of 60 and shoots at 10:00, 10:30 and 11:15, the end moves from 11:00 to
            // 11:30 to 12:15. The three form one cluster although the first and last do not
            // overlap; a shoot at 12:15 would start the next.
            while (k < list.size()) {
                // A cluster: shoots whose slots overlap one another in a chain.
                int end = m_shoots[list[k]].minute + m_slot;
                int j = k + 1;
                while (j < list.size() && m_shoots[list[j]].minute < end) {
                    end = std::max(end, m_shoots[list[j]].minute + m_slot);
                    ++j;
                }
                // Holds the minute at which each lane is free again. A shoot takes the first lane
                // free at its start, or opens a new one. In the example 10:30 opens lane 1 and
                // 11:15 returns to lane 0, so two lanes serve three shoots.
                QList<int> laneEnd;
                QList<int> lane(j - k);
                for (int q = k; q < j; ++q) {
                    const int start = m_shoots[list[q]].minute;
                    int l = 0;
                    while (l < laneEnd.size() && laneEnd[l] > start)
                        ++l;
                    if (l == laneEnd.size())
                        laneEnd << 0;
                    laneEnd[l] = start + m_slot;
                    lane[q - k] = l;
                }
                const int lanes = int(laneEnd.size());
                const int left = kDayGutter + it.key() * cw;
                for (int q = k; q < j; ++q) {
                    const CalendarShoot &sh = m_shoots[list[q]];
                    // The whole cluster shares one width, even where fewer shoots overlap. A
                    // column of 150 with two lanes gives 72 each, drawn 70 wide to leave a gap.
                    const int w = (cw - 6) / lanes;
                    const int top = yOfMinute(sh.minute);
                    // A slot of 60 minutes is 78 high, 80 less the gap of 2. The floor of 24 keeps
                    // a 15-minute slot from shrinking to 18.
                    m_blocks[list[q]] = QRect(left + 3 + lane[q - k] * w, top + 1, w - 2,
                                              std::max(24, int(m_slot * kPxPerMinute) - 2));
                }
                k = j;
            }
        }
        // Comes after the blocks are filled: a larger minimum can resize the widget, and
        // resizeEvent then runs layoutBlocks again from within this call.
        setMinimumSize(sizeHint().width(), sizeHint().height());
        return;
    }
    if (m_view == CalendarView::Week) {
        const int days = m_range.days();
        // One count per day and column, at day * columns + column. The first pass finds the
        // fullest cell of a day, and that cell sets the height of the day's row.
        QList<int> count(days * std::max<int>(1, int(m_photographers.size())));
        QList<int> perRow(days);
        for (const CalendarShoot &sh : m_shoots) {
            const int d = int(m_range.first.daysTo(sh.day));
            const int c = columnOf(sh);
            if (d < 0 || d >= days || c < 0)
                continue;
            perRow[d] = std::max(perRow[d], ++count[d * m_photographers.size() + c]);
        }
        // m_rowTop gets one entry more than there are days, the bottom of the last row. Row d can
        // then be read as m_rowTop[d] to m_rowTop[d + 1] without a special case.
        int y = kHeader;
        for (int d = 0; d < days; ++d) {
            m_rowTop << y;
            // 58 leaves an empty day enough height for the two lines of text that paintWeek may
            // put in its day cell.
            y += std::max(58, perRow[d] * (kChip + 2) + 8);
        }
        m_rowTop << y;
        // Counted again from zero, now as the position within the cell, so shoots are stacked in
        // list order.
        std::fill(count.begin(), count.end(), 0);
        for (int i = 0; i < m_shoots.size(); ++i) {
            const CalendarShoot &sh = m_shoots[i];
            const int d = int(m_range.first.daysTo(sh.day));
            const int c = columnOf(sh);
            if (d < 0 || d >= days || c < 0)
                continue;
            const int n = count[d * m_photographers.size() + c]++;
            m_blocks[i] = QRect(kWeekGutter + c * cw + 3, m_rowTop[d] + 4 + n * (kChip + 2), cw - 6, kChip);
        }
        setMinimumSize(sizeHint().width(), sizeHint().height());
        return;
    }
    // A month gets no blocks. The rectangles stay null, so blockAt finds nothing and no drag can
    // start there.
    setMinimumSize(sizeHint().width(), sizeHint().height());
}

// Gives a null rectangle for an index out of range as well as for a shoot without a block.
QRect ShootCalendarView::blockRect(int shootIndex) const { return m_blocks.value(shootIndex); }

QRect ShootCalendarView::weekRow(const QDate &day) const
{
    const int d = int(m_range.first.daysTo(day));
    // d + 1 must exist too, because the last entry of m_rowTop is a bottom edge and not a row.
    if (m_view != CalendarView::Week || d < 0 || d + 1 >= m_rowTop.size())
        return {};
    return QRect(0, m_rowTop[d], width(), m_rowTop[d + 1] - m_rowTop[d]);
}

int ShootCalendarView::blockAt(const QPoint &pos) const
{
    // Blocks scrolled under the column names or the gutter are out of reach there.
    const QRect vis = visibleArea();
    const int gutter = m_view == CalendarView::Day ? kDayGutter : kWeekGutter;
    if (pos.y() < vis.top() + kHeader || pos.x() < vis.left() + gutter)
        return -1;
    // Runs against the order of painting, so where blocks overlap the one on top is hit.
    for (int i = int(m_blocks.size()) - 1; i >= 0; --i)
        if (m_blocks[i].contains(pos))
            return i;
    return -1;
}

std::optional<ShootCalendarView::Target> ShootCalendarView::targetAt(const QPoint &pos, const CalendarShoot &moving) const
{
    if (m_photographers.isEmpty() || m_view == CalendarView::Month)
        return std::nullopt;
    const int gutter = m_view == CalendarView::Day ? kDayGutter : kWeekGutter;
    // Integer division rounds toward zero, so a point just left of the columns also gives column
    // 0. The test of pos.x() below rejects it.
    const int col = (pos.x() - gutter) / columnWidth();
    if (pos.x() < visibleArea().left() + gutter || col < 0 || col >= m_photographers.size())
        return std::nullopt;
    Target t;
    t.photographer = col;
    if (m_view == CalendarView::Day) {
        if (pos.y() < dayTop())
            return std::nullopt;
        int minute = m_firstHour * 60 + int((pos.y() - dayTop()) / kPxPerMinute);
        // Rounds to the nearest half hour: 10:14 is 614, plus 15 makes 629 and gives 600, while
        // 10:15 gives 630. The clamp then ends at 23:30, since 24:00 is not a valid QTime.
        minute = (minute + kSnapMinutes / 2) / kSnapMinutes * kSnapMinutes;
        minute = std::clamp(minute, 0, 24 * 60 - kSnapMinutes);
        t.time = QDateTime(m_range.first, QTime(minute / 60, minute % 60));
        return t;
    }
    // A point above the first row or below the last matches no day, and the drop has no target.
    for (int d = 0; d + 1 < m_rowTop.size(); ++d)
        if (pos.y() >= m_rowTop[d] && pos.y() < m_rowTop[d + 1]) {
            // The shoot keeps its time of day on the day it is dropped on.
            t.time = QDateTime(m_range.first.addDays(d), QTime(moving.minute / 60, moving.minute % 60));
            return t;
        }
    return std::nullopt;
}

QDate ShootCalendarView::dayAt(const QPoint &pos) const
{
    if (m_view != CalendarView::Month || pos.y() < kHeader)
        return {};
    const int rows = m_range.days() / 7;
    // The same cell sizes as in paintMonth. Change them together, or a double click opens another
    // day than the one drawn under the mouse.
    const int cw = std::max(1, (width() - 1) / 7);
    const int rh = std::max(1, (height() - kHeader - 1) / std::max(1, rows));
    const int c = pos.x() / cw, r = (pos.y() - kHeader) / rh;
    // Sizes are rounded down, so a narrow strip at the right and bottom edges can belong to no
    // day.
    if (c < 0 || c >= 7 || r < 0 || r >= rows)
        return {};
    return m_range.first.addDays(r * 7 + c);
}

void ShootCalendarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect vis = visibleArea();
    switch (m_view) {
    case CalendarView::Day: paintDay(p, vis); break;
    case CalendarView::Week: paintWeek(p, vis); break;
    case CalendarView::Month: paintMonth(p); break;
    }
    if (m_shoots.isEmpty() && m_view != CalendarView::Month) {
        p.setPen(QColor(0x80, 0x88, 0x92));
        p.drawText(QRect(0, kHeader, width(), 120), Qt::AlignCenter, s("Empty"));
    }
    // Drawn after the page, so the frame lies over blocks and column names.
    if (m_dragging && m_pressed >= 0 && m_pressed < m_shoots.size()) {
        const CalendarShoot &sh = m_shoots[m_pressed];
        // The same function decides on release, so the frame shows where the shoot would land.
        // Without a target no frame appears.
        if (const auto t = targetAt(m_dragPos, sh)) {
            const QRect from = m_blocks[m_pressed];
            QRect ghost = from;
            const int cw = columnWidth();
            if (m_view == CalendarView::Day) {
                // The frame stands at the snapped time rather than at the mouse, and takes the
                // full column whatever lane the block had.
                ghost.moveTop(yOfMinute(t->time.time().hour() * 60 + t->time.time().minute()) + 1);
                ghost.moveLeft(kDayGutter + t->photographer * cw + 3);
                ghost.setWidth(cw - 6);
            } else {
                const int d = int(m_range.first.daysTo(t->time.date()));
                // The place among that day's other shoots is not worked out while dragging; the
                // frame stands at the top of the cell.
                ghost.moveTop(m_rowTop.value(d) + 4);
                ghost.moveLeft(kWeekGutter + t->photographer * cw + 3);
            }
            p.setPen(QPen(QColor(0x2f, 0x6f, 0xc0), 2, Qt::DashLine));
            p.setBrush(QColor(0x2f, 0x6f, 0xc0, 40));
            p.drawRoundedRect(ghost, 4, 4);
            p.setPen(QColor(0x1d, 0x3f, 0x6e));
            p.drawText(ghost.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       t->time.toString(QStringLiteral("M月d日 HH:mm")) + QLatin1Char(' ') + m_photographers[t->photographer].name);
        }
    }
}

QRect ShootCalendarView::visibleArea() const
{
    // Inside a scroll area this is the part in view, which lets column names and gutter stay in
    // place. When nothing is visible, the whole widget counts.
    const QRect r = visibleRegion().boundingRect();
    return r.isEmpty() ? rect() : r;
}

void ShootCalendarView::paintColumnLines(QPainter &p, int left) const
{
    const int cw = columnWidth();
    p.setPen(kGrid);
    // The <= adds the line that closes the last column.
    for (int c = 0; c <= m_photographers.size(); ++c)
        p.drawLine(left + c * cw, 0, left + c * cw, height());
}

void ShootCalendarView::paintColumnHeaders(QPainter &p, int left, int top) const
{
    // The band stays at the top of what is scrolled into view.
    const int cw = columnWidth();
    p.fillRect(QRect(0, top, width(), kHeader), kHeaderFill);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    for (int c = 0; c < m_photographers.size(); ++c) {
        const QRect r(left + c * cw, top, cw, kHeader);
        // An empty key means the column for shoots without a photographer; its caption is grey.
        p.setPen(m_photographers[c].key.isEmpty() ? QColor(0x80, 0x80, 0x80) : QColor(0x22, 0x2b, 0x36));
        p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignCenter, m_photographers[c].name);
        p.setPen(kGrid);
        p.drawLine(r.left(), top, r.left(), top + kHeader);
    }
    p.setFont(font());
    p.setPen(kGrid);
    p.drawLine(0, top + kHeader - 1, width(), top + kHeader - 1);
}

// The order of painting makes the fixed bands work: blocks first, then the gutter over those
// scrolled beneath it, then the line of the current time, and last the column names with the
// corner.
void ShootCalendarView::paintDay(QPainter &p, const QRect &vis)
{
    const bool today = m_now.isValid() && m_now.date() == m_range.first;
    if (today)
        p.fillRect(QRect(kDayGutter, kHeader, width() - kDayGutter, height() - kHeader), QColor(0xff, 0xfc, 0xf0));
    // Hour and half-hour lines.
    for (int h = m_firstHour; h <= m_lastHour; ++h) {
        p.setPen(kGrid);
        p.drawLine(kDayGutter, yOfMinute(h * 60), width(), yOfMinute(h * 60));
        // The last hour is the end of the grid, so it gets no half-hour line and, further down, no
        // label.
        if (h < m_lastHour) {
            p.setPen(QPen(kGrid, 1, Qt::DotLine));
            p.drawLine(kDayGutter, yOfMinute(h * 60 + 30), width(), yOfMinute(h * 60 + 30));
        }
    }
    paintColumnLines(p, kDayGutter);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < m_shoots.size(); ++i)
        if (!m_blocks[i].isEmpty())
            paintBlock(p, m_blocks[i], m_shoots[i], false);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The time gutter stays at the left of what is scrolled into view.
    const int gx = vis.left();
    p.fillRect(QRect(gx, 0, kDayGutter, height()), Qt::white);
    p.setPen(QColor(0x5a, 0x66, 0x75));
    for (int h = m_firstHour; h < m_lastHour; ++h)
        p.drawText(QRect(gx, yOfMinute(h * 60) + 2, kDayGutter - 8, 18), Qt::AlignRight | Qt::AlignTop, hhmm(h * 60));
    p.setPen(kGrid);
    p.drawLine(gx + kDayGutter, 0, gx + kDayGutter, height());
    // The time now, across the day.
    if (today) {
        const int minute = m_now.time().hour() * 60 + m_now.time().minute();
        // Outside the shown hours the line would fall on the column names or below the grid.
        if (minute >= m_firstHour * 60 && minute <= m_lastHour * 60) {
            const int y = yOfMinute(minute);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(kClash, 2));
            p.drawLine(gx + kDayGutter - 6, y, width(), y);
            p.setBrush(kClash);
            p.drawEllipse(QPoint(gx + kDayGutter - 6, y), 4, 4);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    paintColumnHeaders(p, kDayGutter, vis.top());
    // The corner comes last, because the band of names has just been painted across the gutter.
    p.fillRect(QRect(gx, vis.top(), kDayGutter, kHeader), today ? kToday : kHeaderFill);
    p.setPen(QColor(0x22, 0x2b, 0x36));
    p.drawText(QRect(gx, vis.top(), kDayGutter, kHeader), Qt::AlignCenter, weekDayName(m_range.first));
}

// Goes over the days twice. Row colours have to lie under the blocks, while the day cells at the
// left have to cover blocks that are scrolled beneath them.
void ShootCalendarView::paintWeek(QPainter &p, const QRect &vis)
{
    const int days = m_range.days();
    const int gx = vis.left();
    // The test on d + 1 also covers rows that have not been laid out yet.
    for (int d = 0; d < days && d + 1 < m_rowTop.size(); ++d) {
        const QDate day = m_range.first.addDays(d);
        const QRect row(0, m_rowTop[d], width(), m_rowTop[d + 1] - m_rowTop[d]);
        const bool today = m_now.isValid() && m_now.date() == day;
        // Today's colour wins over the weekend's tint.
        if (today)
            p.fillRect(row, kToday);
        else if (day.dayOfWeek() >= 6)
            p.fillRect(row, QColor(0xfa, 0xfb, 0xfd));
        p.setPen(kGrid);
        p.drawLine(0, row.bottom(), width(), row.bottom());
    }
    paintColumnLines(p, kWeekGutter);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < m_shoots.size(); ++i)
        if (!m_blocks[i].isEmpty())
            paintBlock(p, m_blocks[i], m_shoots[i], true);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The days stay at the left of what is scrolled into view.
    for (int d = 0; d < days && d + 1 < m_rowTop.size(); ++d) {
        const QDate day = m_range.first.addDays(d);
        const QRect cell(gx, m_rowTop[d], kWeekGutter, m_rowTop[d + 1] - m_rowTop[d]);
        const bool today = m_now.isValid() && m_now.date() == day;
        p.fillRect(cell, today ? QColor(0xff, 0xe9, 0xa8) : kHeaderFill);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(today ? QColor(0x8a, 0x5a, 0x00) : QColor(0x22, 0x2b, 0x36));
        p.drawText(QRect(gx + 8, cell.top() + 6, kWeekGutter - 12, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   weekDayName(day) + QLatin1Char(' ') + day.toString(QStringLiteral("M/d")));
        p.setFont(font());
        if (today)
            p.drawText(QRect(gx + 8, cell.top() + 26, kWeekGutter - 12, 20), Qt::AlignLeft | Qt::AlignVCenter, s("Today"));
        p.setPen(kGrid);
        p.drawLine(gx, cell.bottom(), gx + kWeekGutter, cell.bottom());
    }
    p.setPen(QColor(0x5a, 0x66, 0x75));
    p.drawLine(gx + kWeekGutter, 0, gx + kWeekGutter, height());
    paintColumnHeaders(p, kWeekGutter, vis.top());
    p.fillRect(QRect(gx, vis.top(), kWeekGutter, kHeader), kHeaderFill);
    p.setPen(QColor(0x5a, 0x66, 0x75));
    p.drawLine(gx + kWeekGutter, vis.top(), gx + kWeekGutter, vis.top() + kHeader);
}

// Fits the cells to the widget and keeps the weekday names at its top edge, so unlike the other
// two views it takes no visible area.
void ShootCalendarView::paintMonth(QPainter &p)
{
    // calendarRange gives whole weeks for a month, so the division leaves no remainder.
    const int rows = m_range.days() / 7;
    const int cw = std::max(1, (width() - 1) / 7);
    const int rh = std::max(1, (height() - kHeader - 1) / std::max(1, rows));
    p.fillRect(QRect(0, 0, width(), kHeader), kHeaderFill);
    QFont bold = font();
    bold.setBold(true);
    const QStringList names = s("WeekDays").split(QLatin1Char(','));
    p.setFont(bold);
    p.setPen(QColor(0x22, 0x2b, 0x36));
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(c * cw, 0, cw, kHeader), Qt::AlignCenter, QStringLiteral("周") + names.value(c));
    // Shoots and double bookings per day.
    QHash<QDate, QPair<int, int>> perDay;
    QHash<QDate, std::array<int, kShootStageCount>> perStage;
    for (const CalendarShoot &sh : m_shoots) {
        auto &n = perDay[sh.day];
        ++n.first;
        if (sh.doubleBooked)
            ++n.second;
        auto it = perStage.find(sh.day);
        // The empty braces set the counts of all stages to zero before the first one is raised.
        if (it == perStage.end())
            it = perStage.insert(sh.day, std::array<int, kShootStageCount>{});
        ++(*it)[int(sh.stage)];
    }
    QFont big = font();
    big.setPointSizeF(font().pointSizeF() * 1.25);
    big.setBold(true);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 7; ++c) {
            const QDate day = m_range.first.addDays(r * 7 + c);
            const QRect cell(c * cw, kHeader + r * rh, cw, rh);
            // The month's number is enough without the year, because the range reaches less than a
            // week into the neighbouring months.
            const bool inMonth = day.month() == m_anchor.month();
            const bool today = m_now.isValid() && m_now.date() == day;
            p.fillRect(cell, today ? kToday : inMonth ? Qt::white : QColor(0xf5, 0xf6, 0xf8));
            p.setBrush(Qt::NoBrush);
            p.setPen(kGrid);
            p.drawRect(cell);
            p.setFont(big);
            // Columns 5 and 6 are Saturday and Sunday, since the range starts on a Monday.
            p.setPen(inMonth ? (c >= 5 ? QColor(0xb0, 0x3a, 0x2e) : QColor(0x22, 0x2b, 0x36)) : QColor(0xa8, 0xae, 0xb6));
            p.drawText(cell.adjusted(8, 4, -8, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(day.day()));
            p.setFont(font());
            if (today) {
                p.setPen(QColor(0x8a, 0x5a, 0x00));
                p.drawText(cell.adjusted(8, 6, -8, 0), Qt::AlignRight | Qt::AlignTop, s("Today"));
                p.setPen(QPen(QColor(0xe0, 0xa1, 0x00), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(1, 1, -1, -1));
            }
            const auto n = perDay.value(day);
            if (n.first > 0) {
                const QRect pill(cell.left() + 8, cell.top() + 32, cell.width() - 16, 22);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setPen(Qt::NoPen);
                p.setBrush(inMonth ? QColor(0xdb, 0xe9, 0xfb) : QColor(0xe8, 0xec, 0xf2));
                p.drawRoundedRect(pill, 4, 4);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setPen(QColor(0x1d, 0x3f, 0x6e));
                p.drawText(pill.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, s("MonthCount").arg(n.first));
                // How far the day's shoots have come, a coloured mark and a number per stage.
                int x = cell.left() + 8;
                const int y = pill.bottom() + 5;
                const std::array<int, kShootStageCount> stages = perStage.value(day);
                const QFontMetrics fm(font());
                for (int st = 0; st < kShootStageCount; ++st) {
                    if (stages[st] == 0)
                        continue;
                    const QString t = QString::number(stages[st]);
                    // Stops before a number would run out of the cell. In a narrow cell the later
                    // stages are then missing, while the count above still includes their shoots.
                    if (x + 12 + fm.horizontalAdvance(t) > cell.right() - 4)
                        break;
                    p.fillRect(QRect(x, y + 5, 8, 8), stageColors(ShootStage(st)).bar);
                    p.setPen(QColor(0x3a, 0x44, 0x50));
                    p.drawText(QRect(x + 11, y, fm.horizontalAdvance(t) + 2, 18), Qt::AlignLeft | Qt::AlignVCenter, t);
                    // 8 pixels for the mark and 3 up to the number, then 8 more before the next
                    // mark.
                    x += 11 + fm.horizontalAdvance(t) + 8;
                }
                if (n.second > 0) {
                    p.setPen(kClash);
                    p.drawText(QRect(cell.left() + 8, y + 20, cell.width() - 16, 20), Qt::AlignLeft | Qt::AlignVCenter,
                               s("MonthClash").arg(n.second));
                }
            }
        }
    p.setBrush(Qt::NoBrush);
}

void ShootCalendarView::paintBlock(QPainter &p, const QRect &r, const CalendarShoot &sh, bool compact) const
{
    const StageColors col = stageColors(sh.stage);
    // Compares addresses, so callers must pass the element of m_shoots itself; a copy would not be
    // dimmed during a drag.
    const bool dim = m_dragging && m_pressed >= 0 && &m_shoots[m_pressed] == &sh;
    p.setPen(sh.doubleBooked ? QPen(kClash, 2) : QPen(col.bar.lighter(150), 1));
    QColor fill = col.fill;
    if (dim)
        fill.setAlpha(110);
    p.setBrush(fill);
    // Moving the edges in by half a pixel puts a one-pixel frame on whole pixels, so antialiasing
    // does not blur it.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillRect(QRect(r.left() + 1, r.top() + 2, 4, r.height() - 4), col.bar);
    const QRect text = r.adjusted(9, 1, -5, -1);
    QFont f = font();
    QString tag;
    if (sh.doubleBooked)
        tag = s("DoubleBooked");
    const QFontMetrics fm(f);
    // Measured before the text is drawn, because the first line must leave this much room on its
    // right.
    const int tagWidth = tag.isEmpty() ? 0 : fm.horizontalAdvance(tag) + 10;
    if (!tag.isEmpty()) {
        const QRect tr(r.right() - tagWidth - 2, r.top() + 3, tagWidth, std::min(18, r.height() - 6));
        p.setPen(Qt::NoPen);
        p.setBrush(kClash);
        p.drawRoundedRect(tr, 3, 3);
        p.setPen(Qt::white);
        p.drawText(tr, Qt::AlignCenter, tag);
    }
    p.setPen(QColor(0x1e, 0x26, 0x30));
    if (compact) {
        QString line = hhmm(sh.minute) + QLatin1Char(' ') + who(sh);
        if (!sh.package.isEmpty())
            line += QStringLiteral(" · ") + sh.package;
        // A week chip has a single line, so the tag's width comes off all of its text and the rest
        // is cut with an ellipsis.
        const QRect tr = text.adjusted(0, 0, -tagWidth, 0);
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(line, Qt::ElideRight, tr.width()));
        return;
    }
    const int lh = fm.height();
    QFont bold = f;
    bold.setBold(true);
    const QFontMetrics bm(bold);
    // A block too narrow for the time and the family on one line gives each its own.
    const bool narrow = bm.horizontalAdvance(hhmm(sh.minute) + QLatin1Char(' ') + who(sh)) > text.width() - tagWidth;
    QStringList lines;
    lines << (narrow ? hhmm(sh.minute) : hhmm(sh.minute) + QLatin1Char(' ') + who(sh));
    if (narrow)
        lines << who(sh);
    // The order's code steps in for a missing package. The stage has to stay last, as the loop
    // below gives the last line the stage's colour.
    lines << (sh.package.isEmpty() ? sh.code : sh.package) << shootStageCaption(sh.stage);
    for (int k = 0; k < lines.size(); ++k) {
        const QRect lr(text.left(), text.top() + 2 + k * lh, text.width() - (k == 0 ? tagWidth : 0), lh);
        // Lines that do not fit are dropped from the end: in a low block the stage goes first and
        // the time stays longest.
        if (lr.bottom() > text.bottom() + 2)
            break;
        const bool last = k == lines.size() - 1;
        p.setFont(k == 0 || (narrow && k == 1) ? bold : f);
        p.setPen(last ? col.bar.darker(120) : k == 0 || (narrow && k == 1) ? QColor(0x1e, 0x26, 0x30) : QColor(0x3a, 0x44, 0x50));
        p.drawText(lr, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(p.font()).elidedText(lines[k], Qt::ElideRight, lr.width()));
    }
    // The last line drawn may have been bold, and what is painted next expects the widget's own
    // font.
    p.setFont(f);
}

QPoint ShootCalendarView::dropPoint(const QPoint &pos) const
{
    // In the day view the block's top follows the mouse as it was grabbed, so a
    // block taken by its middle does not jump by half its height.
    if (m_view != CalendarView::Day || m_pressed < 0)
        return pos;
    // With the block's top at 200, a grab at 240 and the mouse now at 300, the result is 260, the
    // new top. m_pressed must still hold the grabbed block.
    return QPoint(pos.x(), pos.y() - (m_pressPos.y() - m_blocks[m_pressed].top()));
}

void ShootCalendarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Gives -1 beside the blocks, and mouseMoveEvent then starts no drag.
    m_pressed = blockAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    m_dragging = false;
    m_dragPos = m_pressPos;
}

void ShootCalendarView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !m_movable || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    // Below this distance it still counts as a click. Once begun, a drag goes on even if the mouse
    // returns to where it started.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    m_dragPos = dropPoint(pos);
    update();
}

void ShootCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    const bool dragged = m_dragging;
    // The state is cleared whichever button was released, so letting go of another button during a
    // drag cancels it.
    m_pressed = -1;
    m_dragging = false;
    update();
    if (event->button() != Qt::LeftButton || pressed < 0 || !dragged)
        return QWidget::mouseReleaseEvent(event);
    // dropPoint reads m_pressed, so it is set again for that one call. It is cleared before the
    // signal goes out, because a receiver may call setContent and replace the list.
    m_pressed = pressed;
    const QPoint drop = dropPoint(event->position().toPoint());
    m_pressed = -1;
    // A drop outside the columns or rows sends nothing. A drop on the old place is reported like
    // any other, so the receiver has to compare.
    if (const auto t = targetAt(drop, m_shoots[pressed]))
        emit moveRequested(pressed, t->time, t->photographer);
}

// Qt sends the second press here instead of to mousePressEvent, so a double click starts no drag.
void ShootCalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_view == CalendarView::Month) {
        const QDate d = dayAt(pos);
        if (d.isValid())
            emit dayRequested(d);
        return;
    }
    const int i = blockAt(pos);
    if (i >= 0)
        emit openRequested(i);
}

bool ShootCalendarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = blockAt(help->pos());
        // The month view ends up here too, as it has no blocks, and shows the general hint.
        if (i < 0) {
            if (m_hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_hint, this);
            // true tells Qt that the request is dealt with, also when there was nothing to show.
            return true;
        }
        const CalendarShoot &sh = m_shoots[i];
        QString tip = sh.start().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char(' ') + who(sh) + QLatin1Char('\n')
            + sh.package + QStringLiteral("  ") + sh.code + QLatin1Char('\n') + sh.camerist + QStringLiteral("  ")
            + shootStageCaption(sh.stage);
        if (sh.doubleBooked)
            tip += QLatin1Char('\n') + s("DoubleBooked");
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace tyke
