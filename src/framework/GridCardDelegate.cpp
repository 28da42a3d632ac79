/*
 * Draws a list row as a rounded card with a bold caption and a value for each visible column, up
 * to kMaxLines. sizeHint and paint count lines by the same rule, so a change to one must be made
 * in the other or the text will not fit the card.
 */
#include "framework/GridCardDelegate.h"

#include "framework/GridListModel.h"

#include <QApplication>
#include <QPainter>

namespace tyke {

// The model is held by reference and must outlive the delegate.
GridCardDelegate::GridCardDelegate(const GridListModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QSize GridCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    int lines = 0;
    for (const GridColumn &c : m_model.columns())
        lines += c.visible ? 1 : 0;
    lines = std::min(lines, kMaxLines);
    // The 16 pixels are the 3 of margin and 5 of padding that paint leaves at the top, and as much
    // at the bottom.
    return QSize(kCardWidth, option.fontMetrics.height() * lines + 16);
}

void GridCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    p->save();
    const QRect r = option.rect.adjusted(3, 3, -3, -3);
    const bool selected = option.state & QStyle::State_Selected;
    p->setPen(option.palette.color(QPalette::Mid));
    p->setBrush(selected ? option.palette.color(QPalette::Highlight).lighter(170) : option.palette.color(QPalette::Base));
    p->drawRoundedRect(r, 4, 4);
    const int lineH = option.fontMetrics.height();
    int y = r.top() + 5;
    int lines = 0;
    const GridColumns &cols = m_model.columns();
    for (int c = 0; c < cols.size() && lines < kMaxLines; ++c) {
        if (!cols[c].visible)
            continue;
        // Positions in columns() serve as model column numbers, so hidden columns still count.
        const QString value = m_model.data(m_model.index(index.row(), c)).toString();
        const QRect line(r.left() + 8, y, r.width() - 16, lineH);
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(option.palette.color(QPalette::Text));
        const QString caption = cols[c].caption + QStringLiteral("：");
        // A long caption gets at most half the line, so the value keeps the rest: 218 pixels
        // inside a 240 card leave the caption up to 109.
        const int cw = std::min(QFontMetrics(bold).horizontalAdvance(caption), line.width() / 2);
        p->drawText(QRect(line.left(), line.top(), cw, lineH), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p->setFont(option.font);
        p->drawText(QRect(line.left() + cw, line.top(), line.width() - cw, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(value, Qt::ElideRight, line.width() - cw));
        y += lineH;
        ++lines;
    }
    p->restore();
}

} // namespace tyke
