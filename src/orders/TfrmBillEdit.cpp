/*
 * Runs the line grid that bill editors share and passes typed changes on to the descendant. A
 * change in a cell arrives through itemChanged and goes to lineEdited unless m_filling is set; the
 * methods that write to the grid set that flag and afterwards put back its earlier value, so they
 * can be nested inside a longer fill. Columns have to be added before rows are filled, because
 * cells are created on demand and take their flags from the column lists at that moment. Amounts
 * pass through readAmount and writeAmount, which hide whether one column or the digit cells hold
 * them.
 */
#include "orders/TfrmBillEdit.h"

#include "engine/Database.h"
#include "framework/FrameworkContext.h"
#include "orders/BillAmount.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Exchange/") + QLatin1String(key)); }
} // namespace

TfrmBillEdit::TfrmBillEdit(FrameworkContext &context, QWidget *parent) : TfrmEdit(context, parent)
{
    tvDetail = new QTableWidget(0, 0, this);
    tvDetail->setSelectionBehavior(QAbstractItemView::SelectItems);
    tvDetail->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvDetail->setAlternatingRowColors(true);
    tvDetail->verticalHeader()->setDefaultSectionSize(26);
    tvDetail->verticalHeader()->setMinimumWidth(28);
    tvDetail->horizontalHeader()->setHighlightSections(false);
    tvDetail->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    tvDetail->setMinimumHeight(180);
    // Column indexes follow the order of the addColumn calls, so this hidden column is 0 and the
    // descendant's columns come after it.
    clID = addColumn(QStringLiteral("ID"), 40, true, false);

    actDel = new QAction(s("Delete"), this);
    actDel->setToolTip(s("DeleteHint"));
    actDel->setEnabled(false);
    connect(actDel, &QAction::triggered, this, &TfrmBillEdit::deleteSelectedRows);
    actPrint = new QAction(this);
    connect(tvDetail, &QTableWidget::itemSelectionChanged, this, [this] {
        actDel->setEnabled(mode() != EditMode::View && !tvDetail->selectedItems().isEmpty());
    });
    connect(tvDetail, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item)
            lineEdited(item->row(), item->column());
    });
    // Leaving the last row: a new empty one waits below it.
    connect(tvDetail, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int) {
        if (previousRow >= 0 && previousRow == tvDetail->rowCount() - 1)
            keepEmptyRowAtEnd();
    });
}

bool TfrmBillEdit::chineseMoney() const { return m_ctx.option(QStringLiteral("ChineseMoney")) == QLatin1String("True"); }

int TfrmBillEdit::addColumn(const QString &caption, int width, bool hidden, bool editable, bool right)
{
    const int c = tvDetail->columnCount();
    tvDetail->setColumnCount(c + 1);
    tvDetail->setHorizontalHeaderItem(c, new QTableWidgetItem(caption));
    tvDetail->setColumnWidth(c, width);
    tvDetail->setColumnHidden(c, hidden);
    // Nothing is set on cells here: setCellText consults these two lists when it creates an item,
    // so a column's rules must be known before its first cell is written.
    if (!editable)
        m_readOnly << c;
    if (right)
        m_right << c;
    return c;
}

void TfrmBillEdit::addMoneyColumns(const QString &caption, bool hideDigits)
{
    // With ChineseMoney the single column is hidden and the digit cells show, unless hideDigits
    // hides them too; hidden digit cells still hold the amount.
    const bool digits = chineseMoney();
    clMoney = addColumn(caption, 90, digits, false, true);
    static const char *kUnits[kBillDigitCells] = {"千万", "百万", "十万", "万", "千", "百", "十", "元",
                                                  "角", "分", "厘", "毫"};
    digitColumns.clear();
    for (int i = 0; i < kBillDigitCells; ++i)
        digitColumns << addColumn(QString::fromUtf8(kUnits[i]), 26, !digits || hideDigits, false, true);
}

QString TfrmBillEdit::cellText(int row, int column) const
{
    // A column that was never added (-1) and a cell without an item both read as empty text.
    const QTableWidgetItem *item = column >= 0 ? tvDetail->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

void TfrmBillEdit::setCellText(int row, int column, const QString &text)
{
    if (column < 0 || row < 0 || row >= tvDetail->rowCount())
        return;
    const bool was = m_filling;
    m_filling = true;
    QTableWidgetItem *item = tvDetail->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (m_readOnly.contains(column))
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (m_right.contains(column))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tvDetail->setItem(row, column, item);
    }
    item->setText(text);
    m_filling = was;
}

Money TfrmBillEdit::readAmount(int row) const
{
    if (chineseMoney()) {
        QStringList cells;
        for (const int c : digitColumns)
            cells << cellText(row, c);
        return billAmountFromDigits(cells);
    }
    Money m;
    // Text that cannot be parsed gives a default Money, not an error.
    return Money::parse(cellText(row, clMoney).trimmed(), &m) ? m : Money();
}

void TfrmBillEdit::writeAmount(int row, Money amount)
{
    if (chineseMoney()) {
        const QStringList cells = billAmountDigits(amount);
        for (int i = 0; i < digitColumns.size(); ++i)
            setCellText(row, digitColumns[i], cells[i]);
    } else {
        setCellText(row, clMoney, amount.toText(2));
    }
}

void TfrmBillEdit::setRowCountClean(int rows)
{
    const bool was = m_filling;
    m_filling = true;
    tvDetail->clearContents();
    tvDetail->setRowCount(rows);
    m_filling = was;
}

bool TfrmBillEdit::loadLines(const QString &sql, ResultSet *lines)
{
    *lines = ResultSet();
    if (mode() != EditMode::Add && !m_ctx.db->OpenQuery(sql, *lines))
        return false;
    // In Add mode the statement is not run and the result stays empty. With three stored lines,
    // Change gets four rows and View three.
    const int count = lines->rowCount();
    switch (mode()) {
    case EditMode::Add: setRowCountClean(2); break;
    case EditMode::Change: setRowCountClean(count + 1); break;
    default: setRowCountClean(count); break;
    }
    return true;
}

void TfrmBillEdit::keepEmptyRowAtEnd()
{
    if (mode() == EditMode::View)
        return;
    const int last = tvDetail->rowCount() - 1;
    // With three rows and row 2 complete, last is 2 and the count becomes 4. An incomplete last
    // row already serves as the waiting one, and a grid without rows gets one.
    if (last < 0 || isValidLine(last)) {
        const bool was = m_filling;
        m_filling = true;
        tvDetail->setRowCount(last + 2);
        m_filling = was;
    }
}

void TfrmBillEdit::deleteSelectedRows()
{
    if (mode() == EditMode::View)
        return;
    QList<int> rows;
    for (const QTableWidgetItem *item : tvDetail->selectedItems())
        if (!rows.contains(item->row()))
            rows << item->row();
    // Cells that have no item do not appear in selectedItems, so the current row stands in when
    // nothing was collected.
    if (rows.isEmpty() && tvDetail->currentRow() >= 0)
        rows << tvDetail->currentRow();
    // Highest row first: removing row 1 before row 3 would move row 3 up to 2, and the wrong line
    // would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    const bool was = m_filling;
    m_filling = true;
    for (const int r : rows)
        tvDetail->removeRow(r);
    if (tvDetail->rowCount() < 2)
        tvDetail->setRowCount(2);
    m_filling = was;
    // The change handler was silenced during the removal, so the descendant is told once here; row
    // -1 stands for the grid as a whole.
    lineEdited(-1, -1);
}

} // namespace tyke
