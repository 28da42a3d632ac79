/*
 * Shows shoots by day, week or month, and lets the user move one or open its order. The view, date
 * and slot length feed reload, which reads shoots and photographers through m_reader and stores
 * them in m_all and m_staff. showShoots then applies the stage filter and fills the calendar, so a
 * filter change needs no new read. The calendar reports clicks and drags as indexes into the lists
 * it was given, which moveShoot and openShoot turn back into records. After a move, or a save in
 * an opened editor, the range is read again.
 */
#include "orders/TfrmShootCalendar.h"

#include "catalogue/TCatalogue.h"
#include "engine/BackgroundReader.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "orders/ShootCalendarView.h"
#include "orders/ShootMove.h"
#include "orders/TfrmWorkEdit.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {

namespace {

// The key is completed with its group, so s("Today") looks up "Calendar/Today".
QString s(const char *key) { return Str(QStringLiteral("Calendar/") + QLatin1String(key)); }

QToolButton *toolButton(QWidget *parent, const QString &text, bool checkable = false)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(checkable ? 40 : 56);
    b->setMinimumHeight(26);
    return b;
}

// The child's name follows the member's in full-width brackets, and is left out with its brackets
// when empty.
QString who(const CalendarShoot &sh)
{
    return sh.child.isEmpty() ? sh.member : sh.member + QStringLiteral("（") + sh.child + QStringLiteral("）");
}

// An empty result, as for List, tells openShoot to use the table's name as the page caption.
QString stageActionCaption(OrderStage stage)
{
    switch (stage) {
    case OrderStage::TakePhotos: return Str(QStringLiteral("Ribbon/actTakePic"));
    case OrderStage::SelectPhotos: return Str(QStringLiteral("Ribbon/actSelectPic"));
    case OrderStage::PickUp: return Str(QStringLiteral("Ribbon/actGetPic"));
    case OrderStage::Reserve: return Str(QStringLiteral("Ribbon/actReserve"));
    case OrderStage::List: break;
    }
    return QString();
}

} // namespace

TfrmShootCalendar::TfrmShootCalendar(FrameworkContext &context, QWidget *parent) : TfrmPage(context, parent)
{
    now = [] { return QDateTime::currentDateTime(); };
    m_date = QDate::currentDate();
    m_slot = slotMinutesOf(m_ctx.option(QStringLiteral("ReserveSlotMinutes")));
    if (m_ctx.rights)
        m_scope = m_ctx.rights->ScopeFilter(QStringLiteral("U_Sale"));
    // Without a database there is no reader, and reload stops after setting the title.
    if (m_ctx.db)
        m_reader = std::make_unique<BackgroundReader>(m_ctx.db->connection());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 6);
    root->setSpacing(6);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    btnDay = toolButton(this, s("ViewDay"), true);
    btnWeek = toolButton(this, s("ViewWeek"), true);
    btnMonth = toolButton(this, s("ViewMonth"), true);
    auto *views = new QButtonGroup(this);
    views->setExclusive(true);
    for (QToolButton *b : {btnDay, btnWeek, btnMonth}) {
        views->addButton(b);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    btnPrior = toolButton(this, QStringLiteral("◀ ") + s("Prior"));
    btnToday = toolButton(this, s("Today"));
    btnNext = toolButton(this, s("Next") + QStringLiteral(" ▶"));
    bar->addWidget(btnPrior);
    bar->addWidget(btnToday);
    bar->addWidget(btnNext);
    edtDate = new QDateEdit(this);
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtDate->setMinimumWidth(120);
    bar->addWidget(edtDate);
    bar->addSpacing(12);
    lblTitle = new QLabel(this);
    QFont tf = lblTitle->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    tf.setBold(true);
    lblTitle->setFont(tf);
    bar->addWidget(lblTitle);
    bar->addStretch(1);
    auto *stageLabel = new QLabel(s("StageFilter"), this);
    cmbStage = new QComboBox(this);
    // The item data is the stage number, with -1 for all stages; showShoots treats a negative
    // number as no filter.
    cmbStage->addItem(s("StageAll"), -1);
    for (int st = 0; st < kShootStageCount; ++st)
        cmbStage->addItem(shootStageCaption(ShootStage(st)), st);
    stageLabel->setBuddy(cmbStage);
    bar->addWidget(stageLabel);
    bar->addWidget(cmbStage);
    btnRefresh = toolButton(this, s("Refresh"));
    bar->addWidget(btnRefresh);
    root->addLayout(bar);

    auto *info = new QHBoxLayout;
    lblSummary = new QLabel(this);
    lblSummary->setStyleSheet(QStringLiteral("color: #1d3f6e;"));
    // What the colours of the blocks mean.
    QString legend;
    for (int st = 0; st < kShootStageCount; ++st)
        legend += QStringLiteral("<span style=\"color:%1\">■</span>&nbsp;%2&nbsp;&nbsp;")
                      .arg(ShootCalendarView::stageColor(ShootStage(st)).name(), shootStageCaption(ShootStage(st)));
    legend += QStringLiteral("<span style=\"color:#d02b2b\">□</span>&nbsp;") + s("DoubleBooked");
    auto *lblLegend = new QLabel(legend, this);
    lblLegend->setTextFormat(Qt::RichText);
    info->addWidget(lblLegend);
    info->addStretch(1);
    info->addWidget(lblSummary);
    root->addLayout(info);

    m_calendar = new ShootCalendarView(this);
    m_calendar->setSlotMinutes(m_slot);
    // Without the edit right the view is set as not movable. moveShoot checks the right again for
    // itself.
    m_calendar->setMovable(m_ctx.hasTableRight(QStringLiteral("U_Sale"), int(TableRight::Edit)));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_calendar);
    m_scroll->setFrameShape(QFrame::StyledPanel);
    root->addWidget(m_scroll, 1);
    // The column names and the days stay in place while the rest scrolls: repaint, not shift.
    for (QScrollBar *scrollBar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        connect(scrollBar, &QScrollBar::valueChanged, m_calendar, qOverload<>(&QWidget::update));

    // The buttons are connected by clicked, which setChecked does not emit, so setView can set
    // their state without being called again.
    connect(btnDay, &QToolButton::clicked, this, [this] { setView(CalendarView::Day); });
    connect(btnWeek, &QToolButton::clicked, this, [this] { setView(CalendarView::Week); });
    connect(btnMonth, &QToolButton::clicked, this, [this] { setView(CalendarView::Month); });
    connect(btnPrior, &QToolButton::clicked, this, [this] { setDate(calendarStep(m_view, m_date, -1)); });
    connect(btnNext, &QToolButton::clicked, this, [this] { setDate(calendarStep(m_view, m_date, +1)); });
    connect(btnToday, &QToolButton::clicked, this, [this] { setDate(now().date()); });
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmShootCalendar::reload);
    // The comparison ends the echo: a date that is already m_date starts no further read.
    connect(edtDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d != m_date)
            setDate(d);
    });
    // Connected after the box was filled, because adding the first item already changes the
    // current index and would run the filter before there is anything to show.
    connect(cmbStage, &QComboBox::currentIndexChanged, this, [this] { setStageFilter(cmbStage->currentData().toInt()); });
    connect(m_calendar, &ShootCalendarView::openRequested, this, [this](int i) { openShoot(i); });
    connect(m_calendar, &ShootCalendarView::moveRequested, this,
            [this](int i, const QDateTime &t, int photographer) { moveShoot(i, t, photographer); });
    connect(m_calendar, &ShootCalendarView::dayRequested, this, [this](const QDate &d) {
        // The view is set directly and not through setView, so that setDate does the only reload.
        m_view = CalendarView::Day;
        btnDay->setChecked(true);
        setDate(d);
    });
    btnWeek->setChecked(true);
    // The editor takes the date m_date already holds, so its dateChanged handler does nothing and
    // the reload below is the first read.
    edtDate->setDate(m_date);
    updateTitle();
    reload();
}

TfrmShootCalendar::~TfrmShootCalendar()
{
    // Asks a read still under way to stop, as its result has no page to go to.
    if (m_reader)
        m_reader->cancel();
}

void TfrmShootCalendar::setView(CalendarView view)
{
    m_view = view;
    btnDay->setChecked(view == CalendarView::Day);
    btnWeek->setChecked(view == CalendarView::Week);
    btnMonth->setChecked(view == CalendarView::Month);
    reload();
}

void TfrmShootCalendar::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    // Stored before the editor is touched. The editor's signals are blocked while it follows, so
    // one change of date gives one reload.
    m_date = date;
    if (edtDate->date() != date) {
        const QSignalBlocker block(edtDate);
        edtDate->setDate(date);
    }
    reload();
}

void TfrmShootCalendar::setStageFilter(int stage)
{
    // Works on the shoots already read. The box is brought into line with its signals blocked, or
    // it would call this method a second time.
    m_stage = stage;
    const int i = cmbStage->findData(stage);
    if (i >= 0 && cmbStage->currentIndex() != i) {
        const QSignalBlocker block(cmbStage);
        cmbStage->setCurrentIndex(i);
    }
    showShoots();
}

void TfrmShootCalendar::updateTitle()
{
    // How to use the view, where the mouse is: over empty space.
    m_calendar->setHint(m_view == CalendarView::Month ? s("MonthHint") : s("Hint"));
    // A fixed Chinese locale, so day and month names in the title do not follow the system's
    // language.
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const CalendarRange r = calendarRange(m_view, m_date);
    switch (m_view) {
    case CalendarView::Day: lblTitle->setText(zh.toString(m_date, s("DayTitle"))); break;
    case CalendarView::Week:
        lblTitle->setText(s("WeekTitle").arg(r.first.toString(QStringLiteral("yyyy-MM-dd")), r.last.toString(QStringLiteral("yyyy-MM-dd"))));
        break;
    case CalendarView::Month: lblTitle->setText(zh.toString(m_date, s("MonthTitle"))); break;
    }
}

void TfrmShootCalendar::reload()
{
    updateTitle();
    if (!m_reader)
        return;
    lblSummary->setText(s("Loading"));
    const CalendarRange range = calendarRange(m_view, m_date);
    // The SQL, slot length and range are made here and copied into the job, which therefore
    // touches no member of the page while it runs.
    const QString sql = calendarShootsSql(range, m_scope);
    const int slot = m_slot;
    // The page may be closed before the result arrives; the pointer is then null and the result is
    // dropped.
    QPointer<TfrmShootCalendar> self(this);
    m_reader->replace(
        [sql, slot, range](Connection &conn, const ReadControl &control) {
            // Clashes are marked on the full result, before any stage filter. A shoot that clashes
            // with one of a hidden stage therefore still carries its mark.
            CalendarRead r = readCalendarShoots(conn, sql, &control);
            if (r.ok)
                markDoubleBookings(r.shoots, slot);
            // The photographers are read only after the shoots succeeded and if nobody cancelled.
            // A failure here makes the whole read count as failed.
            if (r.ok && !control.cancelled())
                r.ok = readActivePhotographers(conn, range, &r.staff);
            return r;
        },
        [self](CalendarRead r) {
            if (!self)
                return;
            // A failed read takes away the loading text and leaves m_all and m_staff as they were.
            if (!r.ok) {
                self->lblSummary->clear();
                ShowInformation(self, messages::kReadFailed);
                return;
            }
            self->m_all = std::move(r.shoots);
            self->m_staff = std::move(r.staff);
            self->showShoots();
        });
}

void TfrmShootCalendar::showEvent(QShowEvent *event)
{
    TfrmPage::showEvent(event);
    // Back on the calendar's tab: orders may have been booked or moved in other pages meanwhile.
    if (m_shownBefore && !event->spontaneous())
        reload();
    // Set at the end, so the first showing does not repeat the constructor's read. Showings that
    // come from the window system, such as restoring a minimised window, do not reload either.
    m_shownBefore = true;
}

// With no reader there is nothing to wait for, which counts as finished.
bool TfrmShootCalendar::waitForRead(int timeoutMs) { return !m_reader || m_reader->wait(timeoutMs); }

void TfrmShootCalendar::showShoots()
{
    // The calendar gets this shortened list, so its shoot indexes fit this one and not m_all.
    QList<CalendarShoot> shown;
    for (const CalendarShoot &sh : m_all)
        if (m_stage < 0 || int(sh.stage) == m_stage)
            shown << sh;
    // Every photographer of the shown days keeps a column whatever the filter, and so
    // does one with nothing booked yet: the desk sees who is free and can move a shoot there.
    const QList<CalendarPhotographer> columns = calendarPhotographers(m_all, m_staff);
    m_calendar->setNow(now());
    m_calendar->setContent(m_view, calendarRange(m_view, m_date), m_date, columns, shown);
    // Counts the marked shoots on display, not pairs: if two shoots clash and the filter hides
    // one, the count is 1.
    int clashes = 0;
    for (const CalendarShoot &sh : shown)
        clashes += sh.doubleBooked ? 1 : 0;
    int people = 0;
    // The column with an empty key holds shoots without a photographer and is not a person: four
    // columns, one of them that one, give 3.
    for (const CalendarPhotographer &p : columns)
        people += p.key.isEmpty() ? 0 : 1;
    QString summary = s("Summary").arg(shown.size()).arg(people);
    if (clashes > 0)
        summary += s("SummaryClash").arg(clashes);
    lblSummary->setText(summary);
    // A busy week is taller than the page: today's row comes into view.
    if (const QRect today = m_calendar->weekRow(now().date()); !today.isEmpty())
        m_scroll->ensureVisible(0, today.bottom(), 0, today.height());
    // Sent after every fill of the calendar, so a filter change sends it as well as a finished
    // read.
    emit shootsShown();
}

bool TfrmShootCalendar::moveShoot(int shootIndex, const QDateTime &time, int photographer)
{
    // Both indexes are checked against the lists the calendar holds now, as a read may have
    // replaced them with shorter ones.
    const QList<CalendarShoot> &shown = m_calendar->shoots();
    const QList<CalendarPhotographer> &columns = m_calendar->photographers();
    if (!m_ctx.db || shootIndex < 0 || shootIndex >= shown.size() || photographer < 0 || photographer >= columns.size())
        return false;
    if (!m_ctx.hasTableRight(QStringLiteral("U_Sale"), int(TableRight::Edit))) {
        ShowInformation(this, s("MoveNoRight"));
        return false;
    }
    // Copies, so that the steps below do not depend on lists that showShoots replaces.
    const CalendarShoot sh = shown[shootIndex];
    const CalendarPhotographer to = columns[photographer];
    ShootMove move;
    move.shootId = sh.id;
    move.fromTime = sh.start();
    move.fromCameristId = sh.cameristId;
    move.fromCamerist = sh.camerist;
    move.toTime = time;
    move.toCameristId = to.id;
    // That column's name is only a caption, so an empty name goes into the move instead of it.
    move.toCamerist = to.key.isEmpty() ? QString() : to.name;
    // Dropping a shoot back on its own time and photographer ends here, without a question.
    if (!move.changesTime() && !move.changesCamerist())
        return false;
    const QString format = QStringLiteral("M月d日 HH:mm");
    const QString fromName = sh.photographerKey().isEmpty() ? s("NoPhotographer") : sh.camerist.trimmed();
    QString question = s("MoveAsk").arg(who(sh), sh.start().toString(format), fromName, time.toString(format), to.name);
    // Would it clash with another shoot of that photographer?
    if (!to.key.isEmpty()) {
        // The trial runs on a copy of all shoots read, so those hidden by the filter count too and
        // m_all keeps its marks.
        QList<CalendarShoot> probe = m_all;
        for (CalendarShoot &p : probe)
            if (p.id == sh.id) {
                p.day = time.date();
                // Minutes since midnight: 14:30 becomes 14 * 60 + 30 = 870.
                p.minute = time.time().hour() * 60 + time.time().minute();
                p.cameristId = to.id;
                p.camerist = to.name;
            }
        // Marks the whole copy anew, with the shoot in its new place; only that shoot's own mark
        // is then looked at.
        markDoubleBookings(probe, m_slot);
        for (const CalendarShoot &p : probe)
            if (p.id == sh.id && p.doubleBooked)
                question += s("MoveAskClash").arg(to.name).arg(m_slot);
    }
    // A clash only lengthens the question; the user may still say yes to a double booking.
    if (!AskYesNo(this, question))
        return false;
    const ShootMoveResult r = MoveShoot(*m_ctx.db, move);
    if (!r.ok()) {
        ShowInformation(this, r.message);
        // The read after a refused move shows what the database holds now.
        reload();
        return false;
    }
    reload();
    // An outcome can be ok without being Moved, so true is returned only for a shoot that really
    // was moved.
    return r.outcome == ShootMoveResult::Outcome::Moved;
}

TfrmWorkEdit *TfrmShootCalendar::openShoot(int shootIndex)
{
    const QList<CalendarShoot> &shown = m_calendar->shoots();
    if (!m_ctx.pages || !m_ctx.db || shootIndex < 0 || shootIndex >= shown.size())
        return nullptr;
    const CalendarShoot sh = shown[shootIndex];
    // The shoot's stage decides which form of the editor opens, and through it the page caption.
    const OrderStage stage = editorStageFor(sh.stage);
    QString caption = stageActionCaption(stage);
    if (caption.isEmpty())
        caption = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_Sale")) : QString();
    // Last resort, when the catalogue is absent or has no name for the table.
    if (caption.isEmpty())
        caption = Str(QStringLiteral("WorkEdit/SaleTable"));
    QWidget *page = m_ctx.pages->OpenPage(caption, m_ctx.pages->TableImageIndex(QStringLiteral("U_Sale")));
    if (!page)
        return nullptr;
    // Uses the page's own layout when there is one, since a widget cannot take a second.
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TfrmWorkEdit(m_ctx, stage, page);
    lay->addWidget(editor);
    editor->show();
    // Searches by the order's ID, not the shoot's, as the editor works on whole orders.
    editor->FindOrder(QStringLiteral(" AND U_Sale.ID = %1").arg(sh.orderId));
    QPointer<TfrmShootCalendar> self(this);
    // Saving may have changed the time, photographer or stage, so the calendar reads its range
    // again.
    connect(editor, &TfrmWorkEdit::orderSaved, this, [self] {
        if (self)
            self->reload();
    });
    emit workEditOpened(editor);
    return editor;
}

} // namespace tyke
