// The painted body of the booking calendar. Day: a time axis down, one column per
// photographer, a block per shoot at its reserved time. Week: one row per day and
// one column per photographer, the day's shoots listed in each cell. Month: whole
// weeks with the number of shoots and double bookings of each day. Today is
// marked; double bookings carry a red frame and "撞档".
#pragma once
#include "orders/ShootCalendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

namespace tyke {

class ShootCalendarView : public QWidget {
    Q_OBJECT
public:
    explicit ShootCalendarView(QWidget *parent = nullptr);

    // What to show; shoots are those to draw (already filtered), photographers the columns.
    void setContent(CalendarView view, const CalendarRange &range, const QDate &anchor,
                    const QList<CalendarPhotographer> &photographers, const QList<CalendarShoot> &shoots);
    void setNow(const QDateTime &now);
    void setSlotMinutes(int minutes);
    // Dragging a block moves it (false: blocks stay where they are).
    void setMovable(bool movable) { m_movable = movable; }
    // The tooltip over empty space: how to use the view.
    void setHint(const QString &hint) { m_hint = hint; }

    CalendarView view() const { return m_view; }
    const QList<CalendarShoot> &shoots() const { return m_shoots; }
    const QList<CalendarPhotographer> &photographers() const { return m_photographers; }
    // Where a shoot's block is drawn (empty when it is not on screen); for tests.
    QRect blockRect(int shootIndex) const;
    // The time and photographer column a point of the day or week view stands for.
    struct Target {
        QDateTime time;
        int photographer = -1;
    };
    std::optional<Target> targetAt(const QPoint &pos, const CalendarShoot &moving) const;
    // The row of a day in the week view (empty when the day is not shown).
    QRect weekRow(const QDate &day) const;
    // The day a point of the month view stands on.
    QDate dayAt(const QPoint &pos) const;
    QSize sizeHint() const override;
    // The colour a stage's blocks are marked with.
    static QColor stageColor(ShootStage stage);

signals:
    void openRequested(int shootIndex);
    void moveRequested(int shootIndex, const QDateTime &time, int photographer);
    void dayRequested(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutBlocks();
    int columnOf(const CalendarShoot &sh) const;
    int columnWidth() const;
    int dayTop() const { return kHeader; }
    int yOfMinute(int minute) const;
    int blockAt(const QPoint &pos) const;
    QPoint dropPoint(const QPoint &pos) const;
    void paintDay(class QPainter &p, const QRect &vis);
    void paintWeek(QPainter &p, const QRect &vis);
    void paintMonth(QPainter &p);
    void paintBlock(QPainter &p, const QRect &r, const CalendarShoot &sh, bool compact) const;
    void paintColumnHeaders(QPainter &p, int left, int top) const;
    void paintColumnLines(QPainter &p, int left) const;
    // The part of the widget scrolled into view (all of it when not in a scroll area).
    QRect visibleArea() const;

    static constexpr int kHeader = 34;
    static constexpr int kDayGutter = 58;
    static constexpr int kWeekGutter = 96;
    static constexpr int kChip = 22;

    CalendarView m_view = CalendarView::Week;
    CalendarRange m_range;
    QDate m_anchor;
    QList<CalendarPhotographer> m_photographers;
    QList<CalendarShoot> m_shoots;
    QHash<QString, int> m_column;   // photographer key -> column
    QDateTime m_now;
    int m_slot = kDefaultSlotMinutes;
    bool m_movable = true;
    QString m_hint;
    int m_firstHour = 8, m_lastHour = 21;  // day view: [first, last)
    QList<int> m_rowTop;                    // week view: top of each day's row, and the bottom
    QList<QRect> m_blocks;                  // parallel to m_shoots

    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    QPoint m_dragPos;   // where the block's top left would be, in the day view

};

} // namespace tyke
