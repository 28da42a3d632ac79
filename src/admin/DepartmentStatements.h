// The statements of the department tree: a new department with its place in the
// tree, the fields of an existing one that were changed, a delete of one row.
#pragma once
#include <QString>

namespace tyke {

struct DepartmentValues {
    qint64 id = 0;
    qint64 parentId = 0;
    QString pedigree;
    QString guid;
    QString name;
    QString code;
    QString personnel; // the head, a staff name
    QString remark;
};

class DepartmentStatements {
public:
    static QString levelSql(qint64 parentId);
    static QString insertSql(const DepartmentValues &v);
    // Only the columns whose text differs; empty when nothing changed.
    static QString updateSql(const DepartmentValues &before, const DepartmentValues &after);
    // One department row; its staff and sub-departments stay.
    static QString deleteSql(qint64 id);
};

} // namespace tyke
