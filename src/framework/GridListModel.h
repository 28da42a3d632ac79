// The list model behind every grid: pages rows by key over an index, sorts and
// filters in SQL, reads everything off the window's thread (the rows on screen
// stay until newer ones arrive), and never runs SQL in data().
#pragma once
#include "engine/BackgroundReader.h"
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

namespace tyke {

class GridListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    // Pages kept in memory; others are read again when they come into view.
    static constexpr int kMaxPages = 300;

    // Every read runs off the window's thread, through a connection of its own to
    // the same file (an in-memory database: later, on this thread).
    explicit GridListModel(Connection &connection, QObject *parent = nullptr);
    ~GridListModel() override;

    using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;
    // A further connection to the same file as connection (opened with its schema),
    // or nothing for in-memory databases: for readers of their own (analyses).
    static ConnectionFactory sameFileReader(Connection &connection, const SchemaDefinition &schema);

    BackgroundReader &reader() { return *m_reads; }
    bool readsOffThread() const;

    void setQuery(const GridQuery &query) { m_query = query; }
    const GridQuery &query() const { return m_query; }
    // Columns shown; when empty, every result column is shown under its own name.
    void setColumns(const GridColumns &columns);
    const GridColumns &columns() const { return m_columns; }

    // Asks for the first screen and then the rest behind it. The rows on screen stay
    // until the new first screen arrives (firstScreenReady); a failing statement
    // leaves the list empty (loadFailed). With columnsFromResult the columns are
    // those of the new result, as if setColumns({}) had been called when it came.
    void reload(bool columnsFromResult = false);
    void clear();
    // Stops a read under way: the list keeps the rows it has (stopped() then says so).
    void stopReading();
    bool stopped() const { return m_stopped; }
    // Reading something the window is waiting for (the first screen or the count).
    bool isBusy() const { return m_reloadPending || !m_complete; }
    bool isReloadPending() const { return m_reloadPending; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Contains-filter on a column, applied in SQL; an empty text removes it. Reloads.
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const { return m_filters.value(column); }
    // Without reload the next reload() applies the change.
    void clearColumnFilters(bool reloadNow = true);

    QString filterCondition() const;
    QString orderClause() const;
    // The whole statement as it runs: query, column filters and order.
    QString selectStatement() const;
    // The statement of the rows' keys in list order, empty for lists without a key.
    QString keysStatement() const;
    // The rows of the given keys (in any order).
    QString rowsStatement(const QVector<qint64> &keys) const;

    const QStringList &resultColumns() const { return m_resultColumns; }
    int resultColumnIndex(const QString &field) const;
    // Every row of the list is known (counted); false while a reload is under way.
    bool isComplete() const { return m_complete && !m_reloadPending; }
    bool isLoaded(int row) const { return locate(row).block != nullptr; }
    QVariant value(int row, const QString &field) const;
    qint64 keyAt(int row) const;
    int rowOfKey(qint64 key) const;
    // The keys known now, in list order: all of them once complete, else those of the first screen.
    QList<qint64> knownKeys() const;
    // Blocks until the reads under way are in (first screen, count) / the given
    // rows are in memory: for tests and what must have rows at once.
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
    // The first screen of a reload is shown (or the reload failed): columns are known.
    void firstScreenReady();
    // Every row of the list is known (counted); also after a stop.
    void rowsComplete();
    void busyChanged(bool busy);
    // Rows read so far by a long read (the count behind a first screen).
    void progressed(qint64 rowsRead);

private:
    struct FirstScreen;
    struct Keys;
    struct Rest;
    // SELECT columns FROM the source with the filters and the paging order.
    QString orderedStatement(const QString &columns) const;
    void resolveColumns();
    void requestRest();
    void requestPage(int page) const;
    void acceptFirstScreen(FirstScreen &&screen);
    void acceptKeys(Keys &&keys);
    void acceptRest(Rest &&rest);
    void acceptPage(int page, const GridRowBlock &rows);
    void storePage(int page, GridRowBlock &&rows);
    void setBusy(bool reloadPending, bool complete);
    // Where a row's values are held, if they are.
    struct Place {
        const GridRowBlock *block = nullptr;
        int index = 0;
    };
    Place locate(int row) const;
    void fail(const QString &message);
    void resetRows();

    std::unique_ptr<BackgroundReader> m_reads;

    GridQuery m_query;
    GridColumns m_columns;
    bool m_columnsFromResult = true;
    bool m_takeResultColumns = false;       // the next first screen brings the columns
    QVector<int> m_columnIndex; // GridColumn -> result column
    QStringList m_resultColumns;
    QHash<QString, int> m_resultIndex;      // case-folded name -> result column
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<int, QString> m_filters;

    int m_rowCount = 0;
    bool m_complete = true;
    bool m_reloadPending = false;
    bool m_restQueued = false;              // the rest is asked for on the next turn
    bool m_stopped = false;
    QVector<qint64> m_keys;                 // keyed mode, once complete
    QHash<int, GridRowBlock> m_pages;       // keyed mode
    mutable QList<int> m_pageUse;           // least recently stored first
    mutable QSet<int> m_pendingPages;
    GridRowBlock m_allRows;                 // unkeyed mode
    QString m_lastError;
};

} // namespace tyke
