// The rows of an analysis result as a table: columns from the result itself
// (key hidden, "_NULL_" columns left out), cells converted only when shown,
// sorting done off the window's thread.
#pragma once
#include "framework/GridColumn.h"
#include "framework/GridRowBlock.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <memory>

namespace tyke {

class AnalysisRunner;

class AnalysisResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AnalysisResultModel(QObject *parent = nullptr);

    // Sorting runs on the runner's reader thread when one is given.
    void setRunner(AnalysisRunner *runner) { m_runner = runner; }
    // New rows; the columns are built anew when the result's columns changed.
    void setResult(const QStringList &columns, std::shared_ptr<const GridRowBlock> rows);
    void clear();

    const QStringList &resultColumns() const { return m_resultColumns; }
    const GridColumns &columns() const { return m_columns; }
    const GridRowBlock &rows() const { return *m_rows; }
    std::shared_ptr<const GridRowBlock> sharedRows() const { return m_rows; }
    // The result row shown at a view row.
    int sourceRow(int row) const { return m_order.isEmpty() ? row : m_order[row]; }
    int resultColumn(int column) const { return m_columnIndex.value(column, -1); }
    QVariant value(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The view order for a column (stable; empty values first ascending), for
    // any thread: text in Chinese pinyin order, numbers and dates by value.
    static QVector<int> sortedOrder(const GridRowBlock &rows, int resultColumn, ColumnKind kind, Qt::SortOrder order);

signals:
    void sorted();

private:
    void applyOrder(const QVector<int> &order);

    AnalysisRunner *m_runner = nullptr;
    QStringList m_resultColumns;
    GridColumns m_columns;
    QVector<int> m_columnIndex;  // model column -> result column
    std::shared_ptr<const GridRowBlock> m_rows;
    QVector<int> m_order;        // view row -> result row; empty: result order
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace tyke
