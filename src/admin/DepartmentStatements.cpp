/*
 * Turns department values into SQL text by filling templates from the string table; nothing is run
 * here, so the caller executes the result. Text values pass through sql::quote, while ids go in as
 * plain numbers.
 */
#include "admin/DepartmentStatements.h"

#include "engine/SqlText.h"
#include "resources/StringTable.h"

#include <QStringList>

namespace tyke {

namespace {
QString d(const char *key) { return Str(QStringLiteral("Department/") + QLatin1String(key)); }
} // namespace

QString DepartmentStatements::levelSql(qint64 parentId) { return d("LevelSql").arg(parentId); }

QString DepartmentStatements::insertSql(const DepartmentValues &v)
{
    // One arg call with all the values fills the markers in a single pass, so a name containing %1
    // is not itself expanded.
    return d("Insert")
        .arg(QString::number(v.parentId), sql::quote(v.pedigree), sql::quote(v.guid), QString::number(v.id),
             sql::quote(v.name), sql::quote(v.code), sql::quote(v.personnel), sql::quote(v.remark));
}

QString DepartmentStatements::updateSql(const DepartmentValues &before, const DepartmentValues &after)
{
    QStringList sets;
    auto set = [&](const char *column, const QString &was, const QString &now) {
        // Null and empty text compare equal here, so going from one to the other writes no column.
        if (was != now)
            sets << QLatin1String(column) + QStringLiteral(" = ") + sql::quote(now);
    };
    set("Name", before.name, after.name);
    set("Code", before.code, after.code);
    set("Personnel", before.personnel, after.personnel);
    set("Remark", before.remark, after.remark);
    if (sets.isEmpty())
        return QString();
    return d("Update").arg(sets.join(QStringLiteral(", ")), QString::number(before.id));
}

QString DepartmentStatements::deleteSql(qint64 id) { return d("Delete").arg(QStringLiteral("U_Department")).arg(id); }

} // namespace tyke
