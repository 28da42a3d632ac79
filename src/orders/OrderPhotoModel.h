// The photos of an order as a grid: every photo file (the raw photos), or only the
// ticked ones (the selection). Both show the same rows of the order, so ticking,
// clearing a tick and deleting keep the two in step; a remark typed in either is
// the photo's one remark.
#pragma once
#include "orders/OrderModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace tyke {

class PhotoThumbnails;

class OrderPhotoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Raw, Selection };
    // Raw: ticked, name, remark, picture. Selection: name, remark, picture.
    enum RawColumn { RawSelected, RawName, RawRemark, RawPicture, RawColumnCount };
    enum SelectionColumn { SelName, SelRemark, SelPicture, SelColumnCount };

    OrderPhotoModel(OrderModel &order, Kind kind, PhotoThumbnails *thumbnails, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setCaptions(const QStringList &captions);
    // The order's photos were replaced (or another grid changed them).
    void reload();
    // The photo (index into the order's photos) a row shows.
    int photoAt(int row) const;
    int rowOfPhoto(int photo) const;
    int nameColumn() const { return m_kind == Kind::Raw ? int(RawName) : int(SelName); }
    int remarkColumn() const { return m_kind == Kind::Raw ? int(RawRemark) : int(SelRemark); }
    int pictureColumn() const { return m_kind == Kind::Raw ? int(RawPicture) : int(SelPicture); }
    bool isNameColumn(int column) const { return column == nameColumn(); }
    bool isPictureColumn(int column) const { return column == pictureColumn(); }

    // Appends photo files (ticked or not) to the order.
    void addFiles(const QStringList &paths, bool selected);
    // Raw grid: removes the photo (and with it its selection row). Selection grid:
    // clears the photo's tick, the photo stays.
    void removeRow(int row);
    // Ticks or clears the photo of a raw row.
    void setSelected(int row, bool selected);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The order's photos changed here: the other grid reloads.
    void photosChanged();

private:
    void rebuildRows();
    void pictureReady(const QString &path);

    OrderModel &m_order;
    Kind m_kind;
    PhotoThumbnails *m_thumbnails;
    QStringList m_captions;
    QList<int> m_rows; // selection: the ticked photos in the order they stand
};

} // namespace tyke
