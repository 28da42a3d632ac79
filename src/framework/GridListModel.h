// The list model behind every grid: pages rows by key over an index, sorts and
// filters in SQL, reads ahead on a worker thread, and never runs SQL in data().
#pragma once
#include "engine/Connection.h"
#include "framework/GridColumn.h"
#include "framework/GridQuery.h"
#include "framework/GridRowReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace tyke {

class GridListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;
    static constexpr int kPageSize = 100;
    // Pages kept in memory; others are read again when they come into view.
    static constexpr int kMaxPages = 300;

    explicit GridListModel(Connection &connection, QObject *parent = nullptr);
    ~GridListModel() override;

    // Reads keys and pages on a worker thread through a connection of its own
    // (the factory runs on that thread). Without it, reads run queued on this thread.
    void setBackgroundReader(ConnectionFactory factory);
    bool hasBackgroundReader() const { return m_thread != nullptr; }
    // A worker connection to the same file as connection (opened with its schema),
    // or nothing for in-memory databases.
    static ConnectionFactory sameFileReader(Connection &connection, const SchemaDefinition &schema);

    void setQuery(const GridQuery &query) { m_query = query; }
    const GridQuery &query() const { return m_query; }
    // Columns shown; when empty, every result column is shown under its own name.
    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const { return m_columns; }

    // Reads the first screen now and the rest behind it. False when the statement
    // fails (the list stays empty, lastError() tells why).
    bool reload();
    void clear();

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Contains-filter on a column, applied in SQL; an empty text removes it. Reloads.
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const { return m_filters.value(column); }
    void clearColumnFilters();

    QString filterCondition() const;
    QString orderClause() const;
    // The whole statement as it runs: query, column filters and order.
    QString selectStatement() const;

    const QStringList &resultColumns() const { return m_resultColumns; }
    int resultColumnIndex(const QString &field) const;
    bool isComplete() const { return m_complete; }
    bool isLoaded(int row) const { return locate(row).block != nullptr; }
    QVariant value(int row, const QString &field) const;
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;
    // Blocks until the row count is known / the given rows are in memory
    // (export, print, tests and benchmarks).
    void waitUntilComplete();
    void waitForRows(int first, int last);
    QString lastError() const { return m_lastError; }
    int loadedPageCount() const { return int(m_pages.size()); }
    bool isKeyed() const { return !m_query.keyExpression.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Display text of a value of the given kind (dates short, money two places).
    static QString displayText(const QVariant &v, ColumnKind kind);

signals:
    void loadFailed(const QString &engineMessage);
    void rowsComplete();

private:
    QString keysStatement() const;
    // SELECT columns FROM the source with the filters and the paging order.
    QString orderedStatement(const QString &columns) const;
    QString pageStatement(const QVector<qint64> &keys) const;
    void resolveColumns();
    void requestPage(int page) const;
    void acceptKeys(int generation, const QVector<qint64> &keys, bool ok, const QString &error);
    void acceptPage(int generation, int page, const GridRowBlock &rows);
    void acceptChunk(int generation, GridRowBlock &&rows, bool last, bool ok, const QString &error);
    void storePage(int page, GridRowBlock &&rows);
    // Where a row's values are held, if they are.
    struct Place {
        const GridRowBlock *block = nullptr;
        int index = 0;
    };
    Place locate(int row) const;
    void fail(const QString &message);
    // Runs fn with a reader: on the worker thread (queued) or here (queued on this thread).
    void post(std::function<void(GridRowReader &)> fn) const;
    void runBlocking(const std::function<void(GridRowReader &)> &fn);

    Connection &m_conn;
    GridRowReader m_localReader;
    QThread *m_thread = nullptr;
    QObject *m_workerContext = nullptr;
    std::shared_ptr<GridRowReader> m_workerReader; // touched only on the worker thread
    std::shared_ptr<std::atomic<int>> m_generation;

    GridQuery m_query;
    GridColumns m_columns;
    bool m_columnsFromResult = true;
    QVector<int> m_columnIndex; // GridColumn -> result column
    QStringList m_resultColumns;
    QHash<QString, int> m_resultIndex;      // case-folded name -> result column
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<int, QString> m_filters;

    int m_rowCount = 0;
    bool m_complete = false;
    bool m_keysRequested = false;
    QVector<qint64> m_keys;                 // keyed mode, once complete
    mutable QHash<qint64, int> m_keyRows;   // built on first rowOfKey
    QHash<int, GridRowBlock> m_pages;       // keyed mode
    mutable QList<int> m_pageUse;           // least recently stored first
    mutable QSet<int> m_pendingPages;
    GridRowBlock m_allRows;                 // unkeyed mode
    QString m_lastError;
};

} // namespace tyke
