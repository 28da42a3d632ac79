/*
 * Keeps a one-line query bar in step with m_logic, which holds the fields, the operators, the
 * value and the built condition. A change passes down the bar: a field refills the operators, an
 * operator resets the value editor, and typed text goes straight into m_logic. While the code
 * itself fills the widgets, m_updating is set so that their change signals are not taken for
 * choices of the user. A command first hands the text to m_logic, runs there, and then
 * queryRequested goes out.
 */
#include "framework/TframeFastQuery.h"

#include "foundation/MessageBoxes.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace tyke {

namespace {
QString text(const char *name)
{
    return Str(QStringLiteral("FastQuery/") + QLatin1String(name));
}
// A short example of what the value box expects, where the mask alone would not tell.
QString placeholder(const FastQueryCondition &logic)
{
    if (!logic.valueEditable())
        return QString();
    const int op = logic.operatorIndex();
    switch (logic.valueKind()) {
    case QueryValueKind::WholeNumber:
    case QueryValueKind::Decimal:
        return op == 6 ? text("HintRange") : QString();
    case QueryValueKind::Date:
        // Operators up to index 8 show the date hint and later ones the count hint: 8 gives
        // HintDate, 9 gives HintCount.
        return op <= 8 ? text("HintDate") : text("HintCount");
    case QueryValueKind::Anniversary:
        if (op == 5)
            return text("HintDate");
        if (op == 6)
            return text("HintMonth");
        if (op == 7)
            return text("HintDay");
        return text("HintCount");
    default:
        return QString();
    }
}
} // namespace

TframeFastQuery::TframeFastQuery(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameFastQuery"));
    cmbField = new QComboBox(this);
    cmbField->setObjectName(QStringLiteral("cmbField"));
    cmbField->setMinimumWidth(110);
    cmbField->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbOperator = new QComboBox(this);
    cmbOperator->setObjectName(QStringLiteral("cmbOperator"));
    cmbOperator->setMinimumWidth(110);
    cmbOperator->setMaxVisibleItems(20);
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setClearButtonEnabled(true);
    edtValue->setMinimumWidth(140);
    // The filter sees a key before the edit does, which is how eventFilter can take Enter for the
    // query.
    edtValue->installEventFilter(this);

    actQuery = new QAction(text("Query"), this);
    actQuery->setObjectName(QStringLiteral("actQuery"));
    actQuery->setToolTip(text("QueryHint"));
    actQuery->setStatusTip(text("QueryHint"));
    actFilter = new QAction(text("Filter"), this);
    actFilter->setObjectName(QStringLiteral("actFilter"));
    actFilter->setToolTip(text("FilterHint"));
    actFilter->setStatusTip(text("FilterHint"));
    actClear = new QAction(text("Clear"), this);
    actClear->setObjectName(QStringLiteral("actClear"));
    actClear->setToolTip(text("ClearHint"));
    actClear->setStatusTip(text("ClearHint"));

    auto *menu = new QMenu(this);
    menu->addAction(actQuery);
    menu->addAction(actFilter);
    menu->addSeparator();
    menu->addAction(actClear);
    btnQuery = new QToolButton(this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnQuery->setDefaultAction(actQuery);
    btnQuery->setMenu(menu);
    btnQuery->setPopupMode(QToolButton::MenuButtonPopup);
    btnQuery->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnQuery->setMinimumWidth(64);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(cmbField);
    row->addWidget(cmbOperator);
    row->addWidget(edtValue, 1);
    row->addWidget(btnQuery);

    setMessageHandler({});
    // Clearing a combo box reports -1 and filling an empty one reports 0. The first is dropped by
    // its sign, the second by m_updating, so only a real choice reaches chooseField.
    connect(cmbField, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_updating || i < 0)
            return;
        m_logic.chooseField(i);
        showOperators();
    });
    connect(cmbOperator, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_updating || i < 0)
            return;
        m_logic.chooseOperator(i);
        showValueEditor();
    });
    connect(edtValue, &QLineEdit::textChanged, this, [this](const QString &v) {
        if (!m_updating)
            m_logic.setValue(v);
    });
    connect(actQuery, &QAction::triggered, this, [this] { run(&FastQueryCondition::actQuery); });
    connect(actFilter, &QAction::triggered, this, [this] { run(&FastQueryCondition::actFilter); });
    connect(actClear, &QAction::triggered, this, [this] { run(&FastQueryCondition::actClear); });
    // The connections are already live here, so this first fill depends on the m_updating guard as
    // well.
    showOperators();
}

// An empty handler is replaced by one that shows an information box. It asks for window() when a
// message comes, so the box gets the right parent even if the bar was moved into a page after
// construction.
void TframeFastQuery::setMessageHandler(MessageHandler h)
{
    if (!h)
        h = [this](const QString &m) { ShowInformation(window(), m); };
    m_logic.setMessageHandler(std::move(h));
}

void TframeFastQuery::LoadFields(const TCatalogue &catalogue, const QString &table)
{
    m_logic.LoadFields(table, catalogue.QueryableFields(table));
    fieldsChanged();
}

// The chosen field and operator stay as they are; only the value and the condition go.
void TframeFastQuery::resetCondition()
{
    m_logic.setValue(QString());
    m_logic.setCondition(QString());
    edtValue->clear();
}

void TframeFastQuery::SetFields(const QString &displayNames, const QString &fieldNames, const QString &types)
{
    m_logic.SetFields(displayNames, fieldNames, types);
    fieldsChanged();
}

// Refills the field box from m_logic and selects the field that m_logic holds. Without the guard
// the first added item would be selected by Qt and overwrite that field.
void TframeFastQuery::fieldsChanged()
{
    m_updating = true;
    cmbField->clear();
    for (const QueryField &f : m_logic.fields())
        cmbField->addItem(f.caption, f.fieldName);
    cmbField->setCurrentIndex(m_logic.fieldIndex());
    m_updating = false;
    showOperators();
}

void TframeFastQuery::showOperators()
{
    m_updating = true;
    cmbOperator->clear();
    cmbOperator->addItems(m_logic.operators());
    cmbOperator->setCurrentIndex(m_logic.operatorIndex());
    m_updating = false;
    showValueEditor();
}

// Fits the edit to the current field and operator: read-only state, validator, hint and text. Each
// path that changes the operator ends here.
void TframeFastQuery::showValueEditor()
{
    m_updating = true;
    const bool editable = m_logic.valueEditable();
    edtValue->setReadOnly(!editable);
    edtValue->setEnabled(editable);
    const QString mask = m_logic.valueMask();
    QValidator *old = const_cast<QValidator *>(edtValue->validator());
    edtValue->setValidator(mask.isEmpty() ? nullptr
                                          : new QRegularExpressionValidator(QRegularExpression(mask), edtValue));
    // Setting a validator does not delete the one before it. The old one goes only after the swap,
    // so the edit never points at a deleted object.
    delete old;
    edtValue->setPlaceholderText(placeholder(m_logic));
    // Setting the text moves the cursor to the end, so an equal text is left alone.
    if (edtValue->text() != m_logic.value())
        edtValue->setText(m_logic.value());
    m_updating = false;
}

// Takes the text from the edit once more, builds the condition, and puts the cursor back in the
// value box when m_logic refused it.
QString TframeFastQuery::BuildCondition()
{
    m_logic.setValue(edtValue->text());
    const QString c = m_logic.BuildCondition();
    if (m_logic.lastRefused())
        edtValue->setFocus();
    return c;
}

void TframeFastQuery::run(void (FastQueryCondition::*command)())
{
    m_logic.setValue(edtValue->text());
    (m_logic.*command)();
    if (m_logic.lastRefused())
        edtValue->setFocus();
    // The command may have changed the value in m_logic, so the editor is drawn again before the
    // page hears of it.
    showValueEditor();
    emit queryRequested();
}

bool TframeFastQuery::PresetQuery(const QString &fieldName, int operatorIndex, const QString &value)
{
    if (!m_logic.PresetQuery(fieldName, operatorIndex, value))
        return false;
    // The preset has already set field and operator in m_logic. An unguarded index change would
    // call chooseField on top of it.
    m_updating = true;
    cmbField->setCurrentIndex(m_logic.fieldIndex());
    m_updating = false;
    showOperators();
    return true;
}

bool TframeFastQuery::eventFilter(QObject *watched, QEvent *event)
{
    // Enter runs the query even while the mask still calls the text unfinished.
    if (watched == edtValue && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actQuery->trigger();
            // The key ends here, so neither the edit nor a default button of the window acts on it
            // as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tyke
