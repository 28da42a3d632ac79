// Statements and tree bookkeeping of VIP types (card kinds in a tree).
#pragma once
#include <QString>
#include <optional>

namespace tyke {

// A VIP type row as the editor and the member editor use it; nullopt = the type does not set that value.
struct VIPTypeValues {
    qint64 id = 0;
    qint64 parentId = 0;
    QString pedigree;
    QString name;
    std::optional<double> discount;
    std::optional<qint64> times;
    std::optional<double> account;
    std::optional<double> credited;
    qint64 exchange = 0;
    QString remark;
};

// Where a new type goes: new sibling of a node (or of nothing in an empty tree), or new child of a node.
struct VIPTypePlacement {
    qint64 parentId = 0;
    QString parentPedigree; // "," for the top level
};
VIPTypePlacement siblingPlacement(const std::optional<VIPTypeValues> &selected);
VIPTypePlacement childPlacement(const VIPTypeValues &selected);
// The pedigree of a new node: parent's path + own id + ",".
QString childPedigree(const QString &parentPedigree, qint64 id);
// The path of a node without its last id: ",5,9," -> ",5,".
QString parentPathOf(const QString &pedigree);

QString vipTypeLevelSql(qint64 parentId);
QString vipTypeInsertSql(const VIPTypeValues &v);
QString vipTypeUpdateSql(const VIPTypeValues &v);
QString vipTypeDeleteSql(qint64 id);

// The member list's filter over the selected types (their pedigrees include every ancestor);
// a selected root (id 0) means no filter.
QString memberTypeFilter(const QList<qint64> &selectedTypeIds);

} // namespace tyke
