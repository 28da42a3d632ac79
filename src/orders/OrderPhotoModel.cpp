/*
 * Shows the photos of one order as table rows without copying them: m_rows holds indices into the
 * order's photo list, and photoAt turns a grid row into such an index for reading and writing.
 * Several models can therefore share one OrderModel. Changes made here go straight into it and end
 * in photosChanged, on which another model over the same order has to call reload, because its row
 * list may no longer fit. Pictures come from the thumbnail source when there is one, and its
 * pictureReady signal repaints the cells of that file.
 */
#include "orders/OrderPhotoModel.h"

#include "orders/PhotoThumbnails.h"
#include "resources/StringTable.h"

#include <QFileInfo>
#include <QPixmap>

namespace tyke {

OrderPhotoModel::OrderPhotoModel(OrderModel &order, Kind kind, PhotoThumbnails *thumbnails, QObject *parent)
    : QAbstractTableModel(parent), m_order(order), m_kind(kind), m_thumbnails(thumbnails)
{
    // Without a thumbnail source the picture column still exists, but data() returns nothing for
    // it.
    if (m_thumbnails)
        connect(m_thumbnails, &PhotoThumbnails::pictureReady, this, &OrderPhotoModel::pictureReady);
    rebuildRows();
}

void OrderPhotoModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// With three photos of which the first and third are ticked, Raw gets rows 0, 1, 2 and Selection
// gets 0, 2. Callers that already have views attached go through reload, which wraps this in a
// model reset.
void OrderPhotoModel::rebuildRows()
{
    m_rows.clear();
    for (int i = 0; i < m_order.photos.size(); ++i)
        if (m_kind == Kind::Raw || m_order.photos[i].selected)
            m_rows << i;
}

// A full reset, since adding, removing or unticking a photo can shift the index behind many rows.
// Views lose their current cell and selection with it.
void OrderPhotoModel::reload()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
}

// Gives -1 for a row outside the grid, which the callers test before they touch the order's list.
int OrderPhotoModel::photoAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
// Also -1 when this grid doesn't show the photo, such as an unticked one in the selection.
int OrderPhotoModel::rowOfPhoto(int photo) const { return int(m_rows.indexOf(photo)); }

void OrderPhotoModel::addFiles(const QStringList &paths, bool selected)
{
    if (paths.isEmpty())
        return;
    for (const QString &p : paths) {
        OrderPhoto ph;
        ph.name = p;
        ph.selected = selected;
        m_order.photos << ph;
    }
    reload();
    emit photosChanged();
}

void OrderPhotoModel::removeRow(int row)
{
    const int photo = photoAt(row);
    if (photo < 0)
        return;
    // Removing the entry moves all later photos down by one, so every index in m_rows behind it is
    // stale until the reload below.
    if (m_kind == Kind::Raw)
        m_order.photos.removeAt(photo);
    else
        m_order.photos[photo].selected = false;
    reload();
    emit photosChanged();
}

void OrderPhotoModel::setSelected(int row, bool selected)
{
    const int photo = photoAt(row);
    // An unchanged tick ends here without a signal, which spares the other grid a needless reload.
    if (photo < 0 || m_order.photos[photo].selected == selected)
        return;
    m_order.photos[photo].selected = selected;
    // The raw rows don't depend on the ticks, so repainting one cell is enough. In the selection a
    // cleared tick removes the row, which takes a reload.
    if (m_kind == Kind::Raw) {
        const QModelIndex i = index(row, RawSelected);
        emit dataChanged(i, i);
    } else {
        reload();
    }
    emit photosChanged();
}

int OrderPhotoModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int OrderPhotoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_kind == Kind::Raw ? int(RawColumnCount) : int(SelColumnCount));
}

QVariant OrderPhotoModel::data(const QModelIndex &index, int role) const
{
    const int photo = photoAt(index.row());
    if (!index.isValid() || photo < 0)
        return {};
    const OrderPhoto &p = m_order.photos[photo];
    const int c = index.column();
    // The tick is offered as a check state alone; other roles get nothing, so no text appears
    // beside the box.
    if (m_kind == Kind::Raw && c == RawSelected)
        return role == Qt::CheckStateRole ? QVariant(p.selected ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (isNameColumn(c))
        return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(p.name) : QVariant();
    if (c == remarkColumn())
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(p.remark) : QVariant();
    if (isPictureColumn(c) && m_thumbnails) {
        if (role == Qt::DecorationRole) {
            // A null image leaves the cell without decoration; the display text further down then
            // tells a missing file from an unreadable one.
            const QImage img = m_thumbnails->picture(p.name);
            return img.isNull() ? QVariant() : QVariant(QPixmap::fromImage(img));
        }
        if (role == Qt::DisplayRole) {
            switch (m_thumbnails->state(p.name)) {
            case PhotoThumbnails::State::Missing: return Str(QStringLiteral("WorkEdit/PhotoMissing"));
            case PhotoThumbnails::State::Unreadable: return Str(QStringLiteral("WorkEdit/PhotoUnreadable"));
            default: return {};
            }
        }
    }
    return {};
}

bool OrderPhotoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int photo = photoAt(index.row());
    if (!index.isValid() || photo < 0)
        return false;
    const int c = index.column();
    if (m_kind == Kind::Raw && c == RawSelected && role == Qt::CheckStateRole) {
        // The row's photo is looked up again in setSelected, which also sends the signals. The
        // edit counts as accepted even if the tick already had that value.
        setSelected(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole && c == remarkColumn()) {
        m_order.photos[photo].remark = value.toString();
        // dataChanged refreshes the views of this grid, photosChanged tells the other grid, which
        // shows the same remark.
        emit dataChanged(index, index);
        emit photosChanged();
        return true;
    }
    return false;
}

Qt::ItemFlags OrderPhotoModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    if (m_kind == Kind::Raw && c == RawSelected)
        f |= Qt::ItemIsUserCheckable;
    if (c == remarkColumn())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant OrderPhotoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections beyond the captions that were set fall back to Qt's default header, the section
    // number.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void OrderPhotoModel::pictureReady(const QString &path)
{
    // The same file can be in the order more than once, so the search goes on after the first
    // match and repaints each row with that path.
    const int col = pictureColumn();
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_order.photos[m_rows[r]].name == path) {
            const QModelIndex i = index(r, col);
            emit dataChanged(i, i);
        }
}

} // namespace tyke
