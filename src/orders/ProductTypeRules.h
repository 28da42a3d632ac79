// Product types (a tree): where a new type goes, its statements, the conditions that
// select the products of chosen types with all their sub-types, and the delete check.
#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace tyke {

class Database;

struct ProductTypeNode {
    qint64 id = 0;
    qint64 parentId = 0;
    QString pedigree;   // ",3,17,": the IDs from the top down to the node itself
    QString name;
    QString remark;
};

// Parent and parent path of a new type: a sibling of the selected type (or a
// top-level type in an empty tree), or a child of it.
struct ProductTypePlacement {
    qint64 parentId = 0;
    QString parentPedigree = QStringLiteral(",");
};
ProductTypePlacement siblingTypePlacement(const std::optional<ProductTypeNode> &selected);
ProductTypePlacement childTypePlacement(const ProductTypeNode &selected);
// Own pedigree of a new type with the given ID.
QString newTypePedigree(const ProductTypePlacement &placement, qint64 id);
// The IDs along a pedigree, from the top ("," + "3,17," -> 3, 17).
QList<qint64> pedigreeIds(const QString &pedigree);

// Statements (string table templates).
QString productTypeLevelSql(qint64 parentId);        // name, ID, parent: trees and pop-ups
QString productTypeEditLevelSql(qint64 parentId);    // with pedigree and remark: the type editor
QString productTypeByIdSql(qint64 id);
QString productTypeInsertSql(const ProductTypeNode &node, const QString &guid);
QString productTypeUpdateSql(const ProductTypeNode &node);
QString productTypeDeleteSql(qint64 id);

// The product list's condition for the selected types; a selected root (0) or no
// selection means every product.
QString productTypeListFilter(const QList<qint64> &selectedTypeIds);
// The picker's condition for one chosen type ("<全部>" = 0 gives nothing).
QString productTypePickerFilter(qint64 typeId);

// Deleting types: a type that still has a sub-type outside the deleted set, or any
// product, is refused, since they would point to a type no tree shows.
struct TypeDeleteResult {
    enum Outcome { Deleted, Refused, Failed } outcome = Failed;
    // Why it was refused; for Failed the failure message still to be shown (empty
    // when the database has shown its own).
    QString message;
};
// Checks and deletes in one transaction. names: the types' names for the message, by position in ids.
TypeDeleteResult deleteProductTypes(Database &db, const QList<qint64> &ids, const QStringList &names);

} // namespace tyke
