/*
 * Puts products into the lines of a bill, by picker or by typed text. Both ways end in putProduct,
 * which fills the product cells, lets the descendant copy more through productCopied and then
 * keeps an empty row at the end. Typed text gets there from lineEdited through lookUpProduct. The
 * cells are written with setCellText, which raises no edit, so storing the found name does not
 * start another look-up.
 */
#include "orders/TfrmBillProductEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "orders/TfrmSelectProduct.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Exchange/") + QLatin1String(key)); }
} // namespace

TfrmBillProductEdit::TfrmBillProductEdit(FrameworkContext &context, ProductLookupUse use, QWidget *parent)
    : TfrmBillEdit(context, parent), m_use(use)
{
    btnSelect = new QPushButton(s("Select"), this);
    btnSelect->setToolTip(s("SelectHint"));
    connect(btnSelect, &QPushButton::clicked, this, &TfrmBillProductEdit::selectProduct);
    btnDelete = new QPushButton(actDel->text(), this);
    btnDelete->setToolTip(actDel->toolTip());
    btnDelete->setEnabled(false);
    connect(btnDelete, &QPushButton::clicked, actDel, &QAction::trigger);
    // The button follows actDel, whose state the base class sets from the selection and the mode.
    connect(actDel, &QAction::changed, btnDelete, [this] { btnDelete->setEnabled(actDel->isEnabled()); });
}

void TfrmBillProductEdit::addProductColumns(const QString &nameCaption, const QString &unitCaption)
{
    clProductID = addColumn(QStringLiteral("NameID"), 40, true, false);
    clProductName = addColumn(nameCaption, 200);
    clProductUnit = addColumn(unitCaption, 60, false, false);
}

bool TfrmBillProductEdit::isValidLine(int row) const
{
    // Both cells count: emptying the name makes the line invalid even while the old ID is still in
    // the hidden cell.
    const QString id = cellText(row, clProductID).trimmed();
    return !id.isEmpty() && id != QLatin1String("0") && !cellText(row, clProductName).trimmed().isEmpty();
}

int TfrmBillProductEdit::targetRow()
{
    // A focused row is taken even when it already holds a product, which the new one then
    // replaces.
    int row = tvDetail->currentRow();
    if (row < 0) {
        // The first row without a product, else a new one.
        for (int r = 0; r < tvDetail->rowCount() && row < 0; ++r)
            if (!isValidLine(r))
                row = r;
    }
    if (row < 0) {
        row = tvDetail->rowCount();
        tvDetail->setRowCount(row + 1);
    }
    return row;
}

void TfrmBillProductEdit::putProduct(int row, const ChosenProduct &p)
{
    setCellText(row, clProductID, QString::number(p.id));
    setCellText(row, clProductName, p.name);
    setCellText(row, clProductUnit, p.unit);
    // The ID and the name must be in place first, because a descendant that recalculates here may
    // skip rows that isValidLine rejects.
    productCopied(row, p);
    keepEmptyRowAtEnd();
}

void TfrmBillProductEdit::selectProduct()
{
    if (mode() == EditMode::View)
        return;
    TfrmSelectProduct dlg(m_ctx, this);
    dlg.setColumns(QStringLiteral("*"));
    dlg.setExtraCondition(pickerCondition());
    dlg.setMultiSelect(false);
    const bool ok = productSelectRun ? productSelectRun(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok || !dlg.hasSelection())
        return;
    ChosenProduct p;
    p.id = dlg.selectedId();
    p.name = dlg.value(QStringLiteral("Name")).toString();
    p.unit = dlg.value(QStringLiteral("Unit")).toString();
    // Captures the dialog by reference, so the function works only while dlg lives: productCopied
    // must use it at once and not keep it.
    p.value = [&dlg](const QString &field) { return dlg.value(field); };
    const int row = targetRow();
    putProduct(row, p);
    tvDetail->setCurrentCell(row, clProductName);
}

bool TfrmBillProductEdit::lookUpProduct(int row)
{
    const QString typed = cellText(row, clProductName).trimmed();
    if (typed.isEmpty())
        return true;
    ResultSet rs;
    if (!lookUpProducts(*m_ctx.db, typed, m_use, &rs))
        return false;
    if (rs.isEmpty()) {
        setCellText(row, clProductName, QString());
        setCellText(row, clProductID, QString());
        setCellText(row, clProductUnit, QString());
        ShowInformation(this, s("ProductNotFound").arg(typed));
        tvDetail->setCurrentCell(row, clProductName);
        return false;
    }
    // When several products match, the first row of the result is taken without asking.
    ChosenProduct p;
    p.id = rs.integer(0, QStringLiteral("ID"));
    p.name = rs.text(0, QStringLiteral("Name"));
    p.unit = rs.text(0, QStringLiteral("Unit"));
    p.value = [&rs](const QString &field) { return rs.value(0, field); };
    putProduct(row, p);
    return true;
}

void TfrmBillProductEdit::lineEdited(int row, int column)
{
    // A deletion reports row -1, for which there is nothing to look up.
    if (row >= 0 && column == clProductName)
        lookUpProduct(row);
}

} // namespace tyke
