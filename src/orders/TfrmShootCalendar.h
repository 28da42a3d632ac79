// The booking calendar page: the studio's shoots by day, week or month, one column
// per photographer, read off the window's thread. A double click opens the order
// in the order editor at the stage the shoot has reached; dragging a block moves
// the reservation after asking.
#pragma once
#include "framework/TfrmPage.h"
#include "orders/ShootCalendar.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QScrollArea;
class QToolButton;

namespace tyke {

class BackgroundReader;
class ShootCalendarView;
class TfrmWorkEdit;

class TfrmShootCalendar : public TfrmPage {
    Q_OBJECT
public:
    explicit TfrmShootCalendar(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmShootCalendar() override;

    void setView(CalendarView view);
    void setDate(const QDate &date);
    // -1 for every stage, else a ShootStage.
    void setStageFilter(int stage);
    // Reads the shown days again (off the window's thread).
    void reload();
    // Waits for the read in flight; for tests and the gallery.
    bool waitForRead(int timeoutMs = 10000);

    // Asks, then moves the shown shoot to the time and photographer column; true when moved.
    bool moveShoot(int shootIndex, const QDateTime &time, int photographer);
    // Opens the shown shoot's order in the order editor in a page of its own.
    TfrmWorkEdit *openShoot(int shootIndex);

    CalendarView view() const { return m_view; }
    QDate date() const { return m_date; }
    int slotMinutes() const { return m_slot; }
    // Every shoot read for the shown days (before the stage filter), with double bookings marked.
    const QList<CalendarShoot> &allShoots() const { return m_all; }
    ShootCalendarView *calendar() const { return m_calendar; }

    // The clock the page marks as now (tests and the gallery fix it).
    std::function<QDateTime()> now;

    QToolButton *btnDay = nullptr, *btnWeek = nullptr, *btnMonth = nullptr;
    QToolButton *btnPrior = nullptr, *btnToday = nullptr, *btnNext = nullptr, *btnRefresh = nullptr;
    QDateEdit *edtDate = nullptr;
    QComboBox *cmbStage = nullptr;
    QLabel *lblTitle = nullptr, *lblSummary = nullptr;

signals:
    // The shown shoots arrived.
    void shootsShown();
    void workEditOpened(tyke::TfrmWorkEdit *editor);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showShoots();
    void updateTitle();

    CalendarView m_view = CalendarView::Week;
    QDate m_date;
    int m_stage = -1;
    int m_slot = kDefaultSlotMinutes;
    QString m_scope;
    QList<CalendarShoot> m_all;
    QList<CalendarPhotographer> m_staff;
    std::unique_ptr<BackgroundReader> m_reader;
    ShootCalendarView *m_calendar = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_shownBefore = false;
};

} // namespace tyke
