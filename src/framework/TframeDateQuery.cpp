/*
 * Lays a period box and two date edits in a row and keeps them in step with m_logic, which works
 * out the dates and builds the condition. Choosing a period runs FillPeriodDates: the edits' dates
 * go into m_logic and its results come back. Picking a day in a calendar moves the box to Custom,
 * which takes the same path. BuildDateCondition copies the edits in again first, so typed dates
 * count too. An edit at kNoDate is treated as empty.
 */
#include "framework/TframeDateQuery.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace tyke {

namespace {
// One day before the first date the edits accept stands for "no date".
const QDate kNoDate(1899, 12, 31);
const QDate kFirst(1900, 1, 1);
const QDate kLast(2079, 6, 6);
} // namespace

TframeDateQuery::TframeDateQuery(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameDateQuery"));
    cmbDate = new QComboBox(this);
    cmbDate->setObjectName(QStringLiteral("cmbDate"));
    cmbDate->setEditable(false);
    cmbDate->setFixedWidth(85);
    cmbDate->setMaxVisibleItems(17);
    cmbDate->setToolTip(Str(QStringLiteral("DateQuery/Hint")));
    lblForm = new QLabel(Str(QStringLiteral("DateQuery/From")), this);
    lblForm->setFixedWidth(37);
    lblForm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtForm = makeDateEdit(QStringLiteral("edtForm"));
    lblTo = new QLabel(Str(QStringLiteral("DateQuery/To")), this);
    lblTo->setFixedWidth(37);
    lblTo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTo = makeDateEdit(QStringLiteral("edtTo"));
    lblForm->setBuddy(edtForm);
    lblTo->setBuddy(edtTo);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(cmbDate);
    row->addWidget(lblForm);
    row->addWidget(edtForm, 1);
    row->addWidget(lblTo);
    row->addWidget(edtTo, 1);

    // An empty handler makes setMessageHandler install its own message box, so m_logic has one
    // from the start.
    setMessageHandler({});
    connect(cmbDate, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means that no period is chosen, so the dates are left alone.
        if (i >= 0)
            FillPeriodDates();
    });
}

QDateEdit *TframeDateQuery::makeDateEdit(const QString &name)
{
    auto *e = new QDateEdit(this);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The range begins at kNoDate because QDateEdit shows its special text only at the minimum
    // date.
    e->setDateRange(kNoDate, kLast);
    // One space, since an empty special text would turn the feature off and show 1899-12-31.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(kNoDate);
    e->installEventFilter(this);
    // calendarWidget() gives null unless the calendar popup has been turned on, so this must
    // follow setCalendarPopup.
    e->calendarWidget()->setMinimumDate(kFirst);
    // Picking a day in the calendar makes the range the user's own.
    connect(e->calendarWidget(), &QCalendarWidget::clicked, this, [this] { edtFormPropertiesCloseUp(); });
    connect(e->calendarWidget(), &QCalendarWidget::activated, this, [this] { edtFormPropertiesCloseUp(); });
    return e;
}

void TframeDateQuery::setMessageHandler(MessageHandler h)
{
    // window() is looked up when a message is shown, so the box belongs to the window the frame
    // sits in by then.
    if (!h)
        h = [this](const QString &m) { ShowInformation(window(), m); };
    m_logic.setMessageHandler(std::move(h));
}

void TframeDateQuery::SetPeriodChoices(int preset)
{
    // Clearing and filling the box moves its index, which would run FillPeriodDates and overwrite
    // the dates.
    m_filling = true;
    cmbDate->clear();
    cmbDate->addItems(DateQueryCondition::periodChoices());
    // Adding entries to an empty box selects the first one. Going back to -1 makes the choice
    // below a real change, even for entry 0, so its signal fires.
    cmbDate->setCurrentIndex(-1);
    m_filling = false;
    cmbDate->setCurrentIndex(DateQueryCondition::presetChoice(preset));
}

void TframeDateQuery::FillPeriodDates()
{
    if (m_filling)
        return;
    // With a database the server's clock decides what today is, otherwise the local one.
    const QDate today = m_db ? m_db->ServerTime().date() : QDate::currentDate();
    // The current dates go in first, so a date that m_logic does not change comes back as it was.
    m_logic.setStart(startDate());
    m_logic.setEnd(endDate());
    m_logic.FillPeriodDates(cmbDate->currentIndex(), today);
    const bool enabled = m_logic.datesEnabled();
    edtForm->setEnabled(enabled);
    edtTo->setEnabled(enabled);
    // Setting the edits from code is no calendar click, so the box stays on the chosen period.
    setStartDate(m_logic.start());
    setEndDate(m_logic.end());
}

void TframeDateQuery::edtFormPropertiesCloseUp()
{
    // Before SetPeriodChoices the box has no Custom entry to select. If Custom is already chosen,
    // the index does not change and nothing runs.
    if (cmbDate->count() > DateQueryCondition::Custom)
        cmbDate->setCurrentIndex(DateQueryCondition::Custom);
}

QString TframeDateQuery::BuildDateCondition(const QString &fieldExpression)
{
    m_logic.setStart(startDate());
    m_logic.setEnd(endDate());
    const QString c = m_logic.BuildDateCondition(fieldExpression);
    // Only the focus moves here; the condition is returned either way.
    if (m_logic.startAfterEnd())
        edtTo->setFocus();
    return c;
}

std::optional<QDate> TframeDateQuery::startDate() const
{
    const QDate d = edtForm->date();
    // Only kNoDate itself means empty; 1900-01-01 already counts as a date.
    return d > kNoDate ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> TframeDateQuery::endDate() const
{
    const QDate d = edtTo->date();
    return d > kNoDate ? std::optional<QDate>(d) : std::nullopt;
}

void TframeDateQuery::setStartDate(const std::optional<QDate> &d)
{
    edtForm->setDate(d ? *d : kNoDate);
}

void TframeDateQuery::setEndDate(const std::optional<QDate> &d)
{
    edtTo->setDate(d ? *d : kNoDate);
}

bool TframeDateQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Delete empties an edit: an empty edit sets no bound.
    if ((watched == edtForm || watched == edtTo) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            static_cast<QDateEdit *>(watched)->setDate(kNoDate);
            // Returning true keeps the key from the edit, which would otherwise delete within the
            // date text.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tyke
