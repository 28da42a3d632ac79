/*
 * Keeps the table and its list of lines in step: row r shows m_lines[r]. Cells are filled by
 * setRow under m_filling, so that the itemChanged signals this raises are not taken for typing. A
 * typed price or quantity reaches cellEdited, which either stores it in m_lines and emits
 * linesChanged, or puts the old text back. lines() returns the list, so callers get accepted
 * values and not the raw cells.
 */
#include "orders/PackageLineGrid.h"

#include "framework/CaptionText.h"
#include "resources/StringTable.h"

#include <QHeaderView>

namespace tyke {

PackageLineGrid::PackageLineGrid(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setColumnHidden(clID, true);
    setColumnHidden(clInPrice, true);
    const int widths[ColumnCount] = {40, 90, 180, 80, 50, 80, 60, 80};
    for (int c = 0; c < ColumnCount; ++c)
        setColumnWidth(c, widths[c]);
    horizontalHeader()->setSectionResizeMode(clName, QHeaderView::Stretch);
    connect(this, &QTableWidget::itemChanged, this, &PackageLineGrid::cellEdited);
}

void PackageLineGrid::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    QStringList header = captions;
    // Padded so that a short list leaves blank headers instead of the table's default numbers.
    // m_captions stays unpadded, which is why caption() checks its size.
    while (header.size() < ColumnCount)
        header << QString();
    setHorizontalHeaderLabels(header);
}

QString PackageLineGrid::caption(int column) const
{
    return column < m_captions.size() ? CleanCaption(m_captions[column]) : QString();
}

void PackageLineGrid::setRow(int row, const PackageLine &l)
{
    // The old flag is put back rather than cleared, because setLines calls this with m_filling
    // already set and its later rows must stay covered.
    const bool was = m_filling;
    m_filling = true;
    const QString in = l.inPrice ? l.inPrice->toSqlText() : QString();
    const QString texts[ColumnCount] = {QString::number(l.id), l.code, l.name, l.spec, l.unit, l.price, l.number, in};
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        // Only the price and the quantity are typed; the rest is the product's.
        if (c != clPrice && c != clNumber)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c == clPrice || c == clNumber)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, c, item);
    }
    m_filling = was;
}

// Replaces list and rows together without emitting linesChanged; that signal is kept for changes
// made line by line.
void PackageLineGrid::setLines(const QList<PackageLine> &lines)
{
    m_filling = true;
    clearContents();
    setRowCount(0);
    m_lines = lines;
    setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        setRow(r, lines[r]);
    m_filling = false;
}

QList<PackageLine> PackageLineGrid::lines() const { return m_lines; }

void PackageLineGrid::appendLine(const PackageLine &line)
{
    m_lines << line;
    const int row = rowCount();
    setRowCount(row + 1);
    setRow(row, line);
    // List and table both hold the new row by now, so anything that reacts to the focus change
    // finds them parallel.
    setCurrentCell(row, clNumber);
    emit linesChanged();
}

bool PackageLineGrid::removeFocused()
{
    const int row = currentRow();
    if (row < 0 || row >= m_lines.size())
        return false;
    m_lines.removeAt(row);
    removeRow(row);
    emit linesChanged();
    return true;
}

void PackageLineGrid::setEditable(bool editable)
{
    // Switches only the ways an edit can start. The flags set in setRow still keep the other
    // columns read-only when editing is on.
    setEditTriggers(editable ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed)
                             : QAbstractItemView::NoEditTriggers);
}

void PackageLineGrid::cellEdited(QTableWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const int row = item->row();
    const int col = item->column();
    if (row < 0 || row >= m_lines.size() || (col != clPrice && col != clNumber))
        return;
    PackageLine &l = m_lines[row];
    const QString text = item->text().trimmed();
    // An empty cell passes and counts as 0; "abc" does not.
    const bool ok = col == clPrice ? linePrice(text).has_value() : lineNumber(text).has_value();
    if (!ok) {
        // Refused before anything is summed or written: the cell keeps its last value.
        m_filling = true;
        // setText raises itemChanged again; m_filling stops that from re-entering this method.
        item->setText(col == clPrice ? l.price : l.number);
        m_filling = false;
        if (refuse)
            refuse(Str(QStringLiteral("Products/Required")).arg(caption(col)));
        setCurrentItem(item);
        return;
    }
    // The list holds the trimmed text, so " 12 " is stored as "12" although the cell still shows
    // the spaces.
    if (col == clPrice)
        l.price = text;
    else
        l.number = text;
    emit linesChanged();
}

} // namespace tyke
