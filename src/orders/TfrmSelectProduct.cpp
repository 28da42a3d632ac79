/*
 * Picks a product from a query narrowed by three conditions: the caller's, the chosen type's and
 * the look-up's. Each is kept in its own field, and applyConditions joins them for the base dialog
 * whenever one changes. It only hands over the text, so a method that wants new rows calls
 * RunQuery after it. lookUp goes further and waits for the rows, because their number decides what
 * it does next.
 */
#include "orders/TfrmSelectProduct.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "orders/ProductLookup.h"
#include "orders/ProductTypeRules.h"
#include "orders/TfrmProductTypePopup.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
} // namespace

TfrmSelectProduct::TfrmSelectProduct(FrameworkContext &context, QWidget *parent)
    : TfrmModalSelect(context, parent), m_ctx(context)
{
    setWindowTitle(s("PickerTitle"));
    setTableName(QStringLiteral("U_Product"));
    auto *row = new QHBoxLayout;
    const QString typeCaption = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(QStringLiteral("U_Product"), QStringLiteral("Type"))
                                                : QString();
    auto *typeLabel = new QLabel(CleanCaption(typeCaption.isEmpty() ? s("TypeCaption") : typeCaption) + QStringLiteral(":"), this);
    btnType = new QToolButton(this);
    btnType->setText(s("TypeAll"));
    btnType->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnType->setPopupMode(QToolButton::InstantPopup);
    btnType->setArrowType(Qt::NoArrow);
    btnType->setMinimumWidth(160);
    btnType->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    typeLabel->setBuddy(btnType);
    auto *lookLabel = new QLabel(s("LookupLabel"), this);
    edtLookup = new QLineEdit(this);
    edtLookup->setPlaceholderText(s("LookupPlaceholder"));
    edtLookup->setClearButtonEnabled(true);
    lookLabel->setBuddy(edtLookup);
    row->addWidget(typeLabel);
    row->addWidget(btnType);
    row->addSpacing(12);
    row->addWidget(lookLabel);
    row->addWidget(edtLookup, 1);
    body()->insertLayout(0, row);

    connect(btnType, &QToolButton::clicked, this, &TfrmSelectProduct::chooseType);
    connect(edtLookup, &QLineEdit::returnPressed, this, [this] { lookUp(edtLookup->text()); });
    // Typing alone starts no query, since a look-up waits for Enter. Only emptying the box acts,
    // and only when a look-up is in force.
    connect(edtLookup, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Clearing the box lists every product again.
        if (t.trimmed().isEmpty() && !m_lookup.isEmpty()) {
            m_lookup.clear();
            applyConditions();
            RunQuery();
        }
    });
    applyConditions();
    resize(860, 520);
}

void TfrmSelectProduct::setExtraCondition(const QString &condition)
{
    // Nothing is queried here: the condition counts from the next RunQuery on.
    m_caller = condition;
    applyConditions();
}

void TfrmSelectProduct::applyConditions()
{
    // The class name in front is needed: a plain call would reach this class's own
    // setExtraCondition, which calls back here without end.
    TfrmModalSelect::setExtraCondition(m_caller + productTypePickerFilter(m_typeId) + m_lookup);
}

void TfrmSelectProduct::setTypeId(qint64 id, const QString &name)
{
    // A negative ID becomes 0, which means no chosen type, and the button then shows the general
    // caption instead of the name.
    m_typeId = std::max<qint64>(0, id);
    btnType->setText(m_typeId ? name : s("TypeAll"));
    applyConditions();
    RunQuery();
}

void TfrmSelectProduct::chooseType()
{
    TfrmProductTypePopup popup(*m_ctx.db, true, this);
    popup.focusType(m_typeId);
    const bool ok = typePopupRun ? typePopupRun(popup) : popup.runUnder(btnType);
    if (!ok)
        return;
    if (const auto t = popup.chosen())
        setTypeId(t->id, t->name);
}

int TfrmSelectProduct::lookUp(const QString &typed)
{
    const QString t = typed.trimmed();
    m_lookup = productExactCondition(t);
    applyConditions();
    RunQuery();
    // The row count is final only once the query has delivered everything.
    model()->waitUntilComplete();
    if (!t.isEmpty() && model()->rowCount() == 1) {
        // A code or a scanned bar code names one product: take it.
        grid()->selectRow(0);
        actOK->trigger();
        return 1;
    }
    // Second try, by part of the text. A single row found this way is not taken at once, as it may
    // not be the product meant; the user confirms it.
    if (!t.isEmpty() && model()->rowCount() == 0) {
        m_lookup = productContainsCondition(t);
        applyConditions();
        RunQuery();
        model()->waitUntilComplete();
    }
    if (model()->rowCount() > 0)
        grid()->setFocus();
    // Counts the rows of whichever query ran last, the exact or the wider one.
    return model()->rowCount();
}

} // namespace tyke
