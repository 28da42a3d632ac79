/*
 * Stores rows as one flat, row-major array of cells, with the bytes of texts and blobs in a shared
 * buffer that cells refer to by offset and size. The first row with columns, or the first such
 * block copied from, fixes the column count; empty rows added earlier are only counted and become
 * NULL cells at that moment. Copying between blocks therefore means copying cells and rebasing
 * their offsets. The read accessors all go through cell(), which does the bounds check.
 */
#include "framework/GridRowBlock.h"

#include <algorithm>

namespace tyke {

// Does nothing until the columns are known, so callers reserve after the first row. With one row
// of 200 bytes held and 100 rows expected, the buffer gets 200 / 1 * 100 + 50 = 20050 bytes.
void GridRowBlock::reserve(int rows)
{
    if (m_columns <= 0)
        return;
    m_cells.reserve(std::size_t(rows) * std::size_t(m_columns));
    // Texts of the rows held so far as a guess for the rest: a screen's texts
    // then go into one buffer instead of growing it a dozen times.
    const int held = size();
    if (held > 0 && rows > held)
        m_bytes.reserve(m_bytes.size() / held * rows + m_bytes.size() / 4);
}

// Takes effect once. Two counted empty rows and then 3 columns give 6 NULL cells, and size() stays
// 2 because it now divides the cell count by the columns.
void GridRowBlock::fixColumns(int columns)
{
    if (m_columns != 0 || columns <= 0)
        return;
    m_columns = columns;
    // Rows appended empty before the columns were known.
    m_cells.resize(std::size_t(m_rows) * std::size_t(columns));
    m_rows = 0;
}

void GridRowBlock::keepBytes(Cell &c, QByteArrayView bytes)
{
    // The offset must be taken before the append. It is an index and not a pointer, so it stays
    // valid when the buffer grows and moves.
    c.offset = quint64(m_bytes.size());
    c.size = quint32(bytes.size());
    m_bytes.append(bytes.data(), std::size_t(bytes.size()));
}

void GridRowBlock::append(const RowView &row)
{
    const int n = row.columnCount();
    if (m_columns == 0) {
        fixColumns(n);
        m_kinds.resize(n);
        for (int i = 0; i < n; ++i)
            m_kinds[i] = row.kind(i);
    }
    // A row without columns adds nothing while the column count is still open.
    if (m_columns == 0)
        return;
    // The row's cells are made in place: a first screen is some thousands of them.
    const std::size_t at = m_cells.size();
    m_cells.resize(at + std::size_t(m_columns));
    Cell *cells = &m_cells[at];
    // A shorter row leaves its remaining cells NULL, as new cells start out that way; extra
    // columns of a longer row are dropped.
    const int known = std::min(n, m_columns);
    for (int i = 0; i < known; ++i) {
        Cell &c = cells[i];
        c.type = row.type(i);
        // The type decides which member of the cell's union holds the value, so readers must check
        // it before touching integer, number or offset.
        switch (c.type) {
        case RowView::Type::Null:
            break;
        case RowView::Type::Integer:
            c.integer = row.integer(i);
            break;
        case RowView::Type::Real:
            c.number = row.number(i);
            break;
        case RowView::Type::Text: {
            const QUtf8StringView t = row.text(i);
            keepBytes(c, QByteArrayView(t.data(), t.size()));
            break;
        }
        case RowView::Type::Blob:
            keepBytes(c, row.blob(i));
            break;
        }
    }
}

void GridRowBlock::appendEmpty()
{
    if (m_columns == 0)
        ++m_rows;
    else
        m_cells.resize(m_cells.size() + std::size_t(m_columns));
}

void GridRowBlock::appendRow(const GridRowBlock &other, int row)
{
    if (m_columns == 0 && other.m_columns > 0) {
        fixColumns(other.m_columns);
        m_kinds = other.m_kinds;
    }
    // A bad row number or a different column count still adds a row of NULLs, so that the rows
    // after it keep their positions.
    if (row < 0 || row >= other.size() || other.m_columns != m_columns) {
        appendEmpty();
        return;
    }
    const Cell *src = &other.m_cells[std::size_t(row) * std::size_t(m_columns)];
    for (int i = 0; i < m_columns; ++i) {
        Cell c = src[i];
        // The copied offset still points into the other block's buffer; keepBytes() copies the
        // bytes over and sets an offset into this one.
        if (c.type == RowView::Type::Text || c.type == RowView::Type::Blob)
            keepBytes(c, QByteArrayView(other.m_bytes.data() + src[i].offset, qsizetype(c.size)));
        m_cells.push_back(c);
    }
}

void GridRowBlock::appendBlock(const GridRowBlock &other)
{
    if (other.m_columns == 0) {
        for (int i = 0; i < other.m_rows; ++i)
            appendEmpty();
        return;
    }
    if (m_columns == 0) {
        fixColumns(other.m_columns);
        m_kinds = other.m_kinds;
    }
    if (other.m_columns != m_columns) {
        for (int i = 0; i < other.size(); ++i)
            appendEmpty();
        return;
    }
    // The other buffer is appended whole, so its offsets only need moving by the old length: with
    // 500 bytes held here, offset 20 becomes 520. The length must be read before the append.
    const quint64 shift = quint64(m_bytes.size());
    m_bytes.append(other.m_bytes);
    m_cells.reserve(m_cells.size() + other.m_cells.size());
    for (Cell c : other.m_cells) {
        if (c.type == RowView::Type::Text || c.type == RowView::Type::Blob)
            c.offset += shift;
        m_cells.push_back(c);
    }
}

void GridRowBlock::dropFront(int rows)
{
    rows = std::min(rows, size());
    if (rows <= 0)
        return;
    if (m_columns == 0) {
        m_rows -= rows;
        return;
    }
    // Once per load at most (rows the first screen already holds); rebuilding
    // keeps the buffer compact.
    GridRowBlock rest;
    // Columns and kinds are carried over by hand, so the block keeps its shape even when all rows
    // are dropped.
    rest.m_columns = m_columns;
    rest.m_kinds = m_kinds;
    for (int r = rows; r < size(); ++r)
        rest.appendRow(*this, r);
    *this = std::move(rest);
}

// Returns null for a position outside the block, and for every position while no column is known.
// With 4 columns, row 2 and column 1 lead to cell 2 * 4 + 1 = 9.
const GridRowBlock::Cell *GridRowBlock::cell(int row, int column) const
{
    if (row < 0 || column < 0 || column >= m_columns || row >= size())
        return nullptr;
    return &m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
}

bool GridRowBlock::isNull(int row, int column) const
{
    const Cell *c = cell(row, column);
    return !c || c->type == RowView::Type::Null;
}

RowView::Type GridRowBlock::type(int row, int column) const
{
    const Cell *c = cell(row, column);
    return c ? c->type : RowView::Type::Null;
}

qint64 GridRowBlock::integer(int row, int column) const
{
    const Cell *c = cell(row, column);
    if (!c)
        return 0;
    switch (c->type) {
    case RowView::Type::Integer:
        return c->integer;
    case RowView::Type::Real:
        // The conversion cuts the fraction off towards zero, so 2.9 gives 2.
        return qint64(c->number);
    case RowView::Type::Text:
        return QByteArrayView(m_bytes.data() + c->offset, qsizetype(c->size)).toLongLong();
    default:
        return 0;
    }
}

QVariant GridRowBlock::value(int row, int column) const
{
    const Cell *c = cell(row, column);
    if (!c)
        return QVariant();
    switch (c->type) {
    case RowView::Type::Integer:
        return RowView::toVariant(c->type, c->integer, 0, nullptr, 0, kind(column));
    case RowView::Type::Real:
        return RowView::toVariant(c->type, 0, c->number, nullptr, 0, kind(column));
    case RowView::Type::Text:
    case RowView::Type::Blob:
        return RowView::toVariant(c->type, 0, 0, m_bytes.data() + c->offset, int(c->size), kind(column));
    case RowView::Type::Null:
        break;
    }
    return QVariant();
}

} // namespace tyke
