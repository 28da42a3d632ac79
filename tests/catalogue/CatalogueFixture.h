// Small, exactly known catalogue rows on a fresh studio database, for the
// catalogue and rights tests (header-only: both test programs include it).
#pragma once
#include "engine/SqlText.h"
#include "support/TestDatabase.h"

#include <QString>

namespace tyke::test {

// Writes catalogue rows for fields, tables and relations straight into the test database. A test
// fills a spec with the values it cares about and leaves the rest at their defaults; the matching
// add method turns it into one INSERT. clearCatalogue() comes first where only the test's own rows
// may count. A catalogue that is already loaded has to be loaded again to see them.
struct FieldSpec {
    qint64 id;
    const char *table;
    const char *field;
    QString setName = {};
    int fieldType = 3;
    int list = 101;
    bool canCustomize = true;
    QString defaultName = QStringLiteral("默认");
    int width = 80;
};

// Only the id and the two table names have to be given; the texts default to empty.
struct RelationSpec {
    qint64 id;
    const char *master;
    const char *detail;
    QString detailText = {};
    int list = 1;
    bool tab = true;
    QString relation = {};
    QString relationMaster = {};
    QString relationDetail = {};
    QString fromScript = {};
};

class CatalogueFixture : public TestDatabase {
public:
    // Drops the starting catalogue so that a test sees only its own rows.
    void clearCatalogue()
    {
        exec(QStringLiteral("DELETE FROM S_FieldInfo"));
        exec(QStringLiteral("DELETE FROM S_TableRelationInfo"));
        exec(QStringLiteral("DELETE FROM S_TableInfo"));
    }
    void addTable(qint64 id, const QString &table, const QString &name)
    {
        // All values go into a single arg() call, so a "%1" inside a name is not taken for a
        // placeholder, as it could be with chained calls.
        exec(QStringLiteral("INSERT INTO S_TableInfo (ID, TableName, Name) VALUES (%1, %2, %3)")
                 .arg(QString::number(id), sql::quote(table), sql::quote(name)));
    }
    void addField(const FieldSpec &f)
    {
        // Mask, CanNull, CanRepeat and CanInput are fixed here; a test that needs other values
        // must update the row. Flags are written as -1 for true and 0 for false.
        exec(QStringLiteral("INSERT INTO S_FieldInfo (ID, TableName, FieldName, DefaultName, SetName, FieldType, "
                            "Mask, CanNull, CanRepeat, CanCustomize, CanInput, Width, List) "
                            "VALUES (%1, %2, %3, %4, %5, %6, '', -1, -1, %7, 0, %8, %9)")
                 .arg(QString::number(f.id), sql::quote(QString::fromLatin1(f.table)),
                      sql::quote(QString::fromLatin1(f.field)), sql::quote(f.defaultName), sql::quote(f.setName),
                      QString::number(f.fieldType), f.canCustomize ? QStringLiteral("-1") : QStringLiteral("0"),
                      QString::number(f.width), QString::number(f.list)));
    }
    void addRelation(const RelationSpec &r)
    {
        // The tenth value works because arg() reads %10 as one marker, not as %1 followed by a 0.
        exec(QStringLiteral("INSERT INTO S_TableRelationInfo (ID, Master, Detail, DetailText, List, Tab, Relation, "
                            "RelationMaster, RelationDetail, FromScript) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                 .arg(QString::number(r.id), sql::quote(QString::fromLatin1(r.master)),
                      sql::quote(QString::fromLatin1(r.detail)), sql::quote(r.detailText), QString::number(r.list),
                      r.tab ? QStringLiteral("-1") : QStringLiteral("0"), sql::quote(r.relation),
                      sql::quote(r.relationMaster), sql::quote(r.relationDetail), sql::quote(r.fromScript)));
    }
};

} // namespace tyke::test
