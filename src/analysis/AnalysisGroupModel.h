// The analysis grid grouped by one column: a row per value with its count and
// group footers, the result rows under it in their shown order.
#pragma once
#include "analysis/AnalysisFooters.h"

#include <QAbstractItemModel>
#include <QVector>

namespace tyke {

class AnalysisResultModel;

class AnalysisGroupModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit AnalysisGroupModel(AnalysisResultModel &source, QObject *parent = nullptr);

    // Groups by a column of the source (-1: no grouping, no rows); shows the
    // given source columns (the visible ones), so the group line starts the row.
    void setGroupColumn(int column, const QList<FooterEntry> &footers, const QVector<int> &shownColumns);
    int groupColumn() const { return m_column; }
    int groupCount() const { return int(m_groups.size()); }
    QString groupText(int group) const;
    // The source model's row shown at an index (-1 for a group's own line).
    int sourceViewRow(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuild();
    struct Group {
        QString value;
        QVector<int> viewRows;    // rows of the source model
        QVector<int> resultRows;  // the same rows in the result
        QString text;
    };
    AnalysisResultModel &m_source;
    int m_column = -1;
    QList<FooterEntry> m_footers;
    QVector<int> m_shown;  // model column -> source column
    QVector<Group> m_groups;
};

} // namespace tyke
