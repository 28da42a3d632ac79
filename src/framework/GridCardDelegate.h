// Paints one list row as a card: "caption: value" for every visible column.
#pragma once
#include <QStyledItemDelegate>

namespace tyke {

class GridListModel;

class GridCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridCardDelegate(const GridListModel &model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static constexpr int kCardWidth = 240;
    static constexpr int kMaxLines = 8;

private:
    const GridListModel &m_model;
};

} // namespace tyke
