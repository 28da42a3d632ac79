// Master rows with their detail rows nested under them: a tree over the list
// model whose detail rows are read only when a master row is expanded, on the
// list's reader thread (they arrive under the row a moment later).
#pragma once
#include "engine/ResultSet.h"
#include "framework/GridColumn.h"

#include <QAbstractItemModel>
#include <QHash>
#include <functional>

namespace tyke {

class Connection;
class GridListModel;

class GridNestedModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The shown detail columns for the detail statement's result columns.
    using DetailColumns = std::function<GridColumns(const QStringList &resultColumns)>;

    GridNestedModel(GridListModel &master, Connection &connection, QObject *parent = nullptr);

    // Master and detail tables of the relation; forgets every loaded detail.
    void setTables(const QString &master, const QString &detail);
    void setDetailColumns(DetailColumns columns) { m_detailColumns = std::move(columns); }
    const QString &detailTable() const { return m_detail; }
    // Master columns the view shows, in order; detail columns fill them in turn
    // so that none lands in a hidden master column. Empty: every column.
    void setShownColumns(const QVector<int> &masterColumns);

    // The statement reading the detail rows of one master row.
    QString detailStatement(qint64 masterId) const;
    bool isDetailLoaded(int masterRow) const { return m_children.contains(masterRow); }
    // Asked for and not yet arrived.
    bool isDetailPending(int masterRow) const { return m_pending.contains(masterRow); }
    // Detail rows under a master (without the caption line); -1 while not read.
    int detailCount(int masterRow) const;
    QVariant detailValue(int masterRow, int detailRow, const QString &field) const;
    const GridColumns &detailColumns(int masterRow) const;
    QString lastError() const { return m_lastError; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QModelIndex masterIndex(int row, int column = 0) const { return index(row, column); }
    int masterRowOf(const QModelIndex &index) const;

private:
    struct Details {
        GridColumns columns;
        QVector<int> columnIndex; // shown column -> result column
        ResultSet rows;
        QString error;
    };
    bool isMaster(const QModelIndex &index) const { return index.isValid() && index.internalId() == 0; }
    // The detail column shown in a master column, -1 for none.
    int detailColumnAt(int masterColumn) const;

    GridListModel &m_master;
    Connection &m_conn;
    QString m_masterTable;
    QString m_detail;
    DetailColumns m_detailColumns;
    QVector<int> m_shown;
    void acceptDetails(int masterRow, bool ok, ResultSet &&rows, const QString &error);

    QHash<int, Details> m_children; // by master row; dropped when the master rows change
    QHash<int, qint64> m_pending;   // master row -> id whose details are being read
    QString m_lastError;
};

} // namespace tyke
