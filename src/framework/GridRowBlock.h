// Rows of a list kept in their stored form: integers, numbers and the bytes of
// texts and blobs in one buffer, turned into QVariants only when a cell is shown.
// Reading a page therefore costs little more than stepping the statement, and a
// page of 100 wide rows holds a few hundred kilobytes instead of 7,000 QVariants.
#pragma once
#include "engine/ColumnKind.h"
#include "engine/RowView.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <string>
#include <vector>

namespace tyke {

class GridRowBlock {
public:
    GridRowBlock() = default;

    int size() const { return m_columns == 0 ? m_rows : int(m_cells.size() / std::size_t(m_columns)); }
    bool isEmpty() const { return size() == 0; }
    int columnCount() const { return m_columns; }
    void reserve(int rows);
    void clear() { *this = GridRowBlock(); }

    // Copies the row's values; the first row fixes the columns and their kinds.
    void append(const RowView &row);
    // A row of NULLs (a row deleted since its key was read keeps its place).
    void appendEmpty();
    // Copies one row of another block with the same columns.
    void appendRow(const GridRowBlock &other, int row);
    // Takes every row of another block with the same columns.
    void appendBlock(const GridRowBlock &other);
    void dropFront(int rows);

    bool isNull(int row, int column) const;
    RowView::Type type(int row, int column) const;
    // The value as an integer (0 for NULL; texts and numbers as SQLite reads them).
    qint64 integer(int row, int column) const;
    // As the engine's rows hold it: dates of date columns as QDateTime, text as QString.
    QVariant value(int row, int column) const;
    ColumnKind kind(int column) const { return column < m_kinds.size() ? m_kinds[column] : ColumnKind::Unknown; }

private:
    struct Cell {
        RowView::Type type = RowView::Type::Null;
        quint32 size = 0; // bytes of a text or blob
        union {
            qint64 integer;
            double number;
            quint64 offset; // into m_bytes
        };
        Cell() : integer(0) {}
    };
    const Cell *cell(int row, int column) const;
    // Copies text or blob bytes into the buffer and points the cell at them.
    void keepBytes(Cell &c, QByteArrayView bytes);
    void fixColumns(int columns);

    int m_columns = 0;
    int m_rows = 0; // only while no column is known
    QVector<ColumnKind> m_kinds;
    std::vector<Cell> m_cells;
    std::string m_bytes; // its append is a plain copy, QByteArray's a general insert
};

} // namespace tyke
