/*
 * Places product types in a tree and writes the SQL that lists, filters, saves and deletes them. A
 * type's pedigree is a comma-delimited path of IDs ending in its own, and the filters find a whole
 * branch by searching it for ",id,". A new type takes its placement from siblingTypePlacement or
 * childTypePlacement, then its path from newTypePedigree once its ID is known. Only
 * deleteProductTypes touches the database.
 */
#include "orders/ProductTypeRules.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "members/VIPTypeRules.h"
#include "resources/StringTable.h"

#include <QSet>
#include <QStringList>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
} // namespace

ProductTypePlacement siblingTypePlacement(const std::optional<ProductTypeNode> &selected)
{
    if (!selected)
        return {};
    // The selected type's path includes its own ID, so a sibling needs the parent's part of it.
    return {selected->parentId, parentPathOf(selected->pedigree)};
}

ProductTypePlacement childTypePlacement(const ProductTypeNode &selected)
{
    // An empty path becomes "," so that the one built on it has the leading comma the ",id,"
    // search needs.
    return {selected.id, selected.pedigree.isEmpty() ? QStringLiteral(",") : selected.pedigree};
}

QString newTypePedigree(const ProductTypePlacement &placement, qint64 id)
{
    return childPedigree(placement.parentPedigree, id);
}

// ",3,7," gives 3 and 7, in path order; parts that are not positive numbers are dropped.
QList<qint64> pedigreeIds(const QString &pedigree)
{
    QList<qint64> ids;
    for (const QString &part : pedigree.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

QString productTypeLevelSql(qint64 parentId) { return s("TypeLevelSql").arg(parentId); }
QString productTypeEditLevelSql(qint64 parentId) { return s("TypeEditLevelSql").arg(parentId); }
QString productTypeByIdSql(qint64 id) { return s("TypeByIdSql").arg(id); }

QString productTypeInsertSql(const ProductTypeNode &node, const QString &guid)
{
    return s("TypeInsertSql")
        .arg(QString::number(node.parentId), sql::quote(node.pedigree), sql::quote(guid), QString::number(node.id),
             sql::quote(node.name), sql::quote(node.remark));
}

QString productTypeUpdateSql(const ProductTypeNode &node)
{
    // Parent and pedigree are not passed on, so an update renames a type but does not move it.
    return s("TypeUpdateSql").arg(sql::quote(node.name), sql::quote(node.remark), QString::number(node.id));
}

QString productTypeDeleteSql(qint64 id)
{
    return Str(QStringLiteral("Products/DeleteSql")).arg(QStringLiteral("U_ProductType"), QString::number(id));
}

QString productTypeListFilter(const QList<qint64> &selectedTypeIds)
{
    // A 0 anywhere in the selection lifts the filter, even beside real IDs.
    if (selectedTypeIds.isEmpty() || selectedTypeIds.contains(0))
        return QStringLiteral("AND (1 = 1) ");
    // The false first condition lets each ID simply add an OR. The commas in the pattern matter: 3
    // matches ",3,7," but not ",13," or ",31,".
    QString out = QStringLiteral("AND (U_Product.TypeID IN (SELECT ID FROM U_ProductType WHERE (1 = 0) ");
    for (qint64 id : selectedTypeIds)
        out += QStringLiteral("OR (Pedigree LIKE ('%,") + QString::number(id) + QStringLiteral(",%')) ");
    return out + QStringLiteral(")) ");
}

QString productTypePickerFilter(qint64 typeId)
{
    // Unlike the list filter, no type gives empty text here.
    if (typeId <= 0)
        return QString();
    return QStringLiteral(" AND U_Product.TypeID IN (SELECT ID FROM U_ProductType WHERE Pedigree LIKE ('%,")
        + QString::number(typeId) + QStringLiteral(",%')) ");
}

// Checks each type for remaining children and products before any is deleted, so a refusal on the
// last one leaves the earlier ones in place. A refusal carries a message naming the type; a failed
// query returns without setting outcome or message here.
TypeDeleteResult deleteProductTypes(Database &db, const QList<qint64> &ids, const QStringList &names)
{
    TypeDeleteResult result;
    if (ids.isEmpty()) {
        result.outcome = TypeDeleteResult::Deleted;
        return result;
    }
    // The checks read what the delete relies on, in the same transaction.
    Transaction tx(db.connection());
    if (!tx.isActive()) {
        result.message = messages::kWriteFailed;
        return result;
    }
    // A child that is being deleted too does not block its parent: if 7 is under 3, deleting 3 and
    // 7 together passes this check, while 3 alone is refused.
    const QSet<qint64> going(ids.cbegin(), ids.cend());
    QStringList statements;
    for (int i = 0; i < ids.size(); ++i) {
        const qint64 id = ids[i];
        // names runs parallel to ids; where it is shorter, the message shows the ID instead.
        const QString name = i < names.size() ? names[i] : QString::number(id);
        ResultSet children;
        if (!db.OpenQuery(s("TypeChildrenSql").arg(id), children))
            return result;
        for (int r = 0; r < children.rowCount(); ++r) {
            if (!going.contains(children.integer(r, QStringLiteral("ID")))) {
                result.outcome = TypeDeleteResult::Refused;
                result.message = s("TypeHasChildren").arg(name);
                return result;
            }
        }
        ResultSet products;
        if (!db.OpenQuery(s("TypeProductCountSql").arg(id), products))
            return result;
        const qint64 count = products.isEmpty() ? 0 : products.integer(0, QStringLiteral("CountID"));
        if (count > 0) {
            result.outcome = TypeDeleteResult::Refused;
            result.message = s("TypeHasProducts").arg(name, QString::number(count));
            return result;
        }
        statements << productTypeDeleteSql(id);
    }
    // Runs once, after the loop has passed every type.
    if (!db.ExecuteSql(statements.join(QStringLiteral(" GO "))))
        return result;
    if (!tx.commit()) {
        result.message = messages::kWriteFailed;
        return result;
    }
    // Set only after the commit succeeded, so Deleted is not reported for a delete that was not
    // kept.
    result.outcome = TypeDeleteResult::Deleted;
    return result;
}

} // namespace tyke
