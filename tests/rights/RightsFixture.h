// A studio with a three-level department tree, staff in and out of rights,
// a few right groups and a small catalogue, for the rights tests.
#pragma once
#include "catalogue/CatalogueFixture.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <QSet>

namespace tyke::test {

// The constructor leaves S_WorkGroup and S_QueryGroup empty, so a test has to write groups before
// a sign-in can load. People point to group 1 unless told otherwise.
class RightsFixture : public CatalogueFixture {
public:
    RightsFixture()
    {
        clearCatalogue();
        // The ids below are fixed, so rows already in the starting database could collide with
        // them or turn up in an expanded scope.
        for (const char *t : {"U_Department", "U_Personnel", "S_WorkGroup", "S_QueryGroup"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        addTable(1, QStringLiteral("U_CashIn"), QStringLiteral("收款"));
        addTable(7, QStringLiteral("U_Member"), QStringLiteral("会员"));
        addTable(13, QStringLiteral("U_Sale"), QStringLiteral("消费"));
        addTable(14, QStringLiteral("U_SaleP"), QStringLiteral("消费明细"));

        // 10 Head ─ 11 Branch ─ 12 Team;  10 ─ 13 Shop;  10 ─ 14 (closed);  10 ─ 15 Empty;  20 Other
        department(10, 0, ",10,", "Head");
        // Pedigree is the path from the root down to the department itself, framed in commas. It
        // must be kept in step with the parent by hand, because nothing here derives one from the
        // other.
        department(11, 10, ",10,11,", "Branch");
        department(12, 11, ",10,11,12,", "Team");
        department(13, 10, ",10,13,", "Shop");
        department(14, 10, ",10,14,", "Closed dept", 1);
        department(15, 10, ",10,15,", "Empty");
        department(20, 0, ",20,", "Other");

        person(100, 10, "Hana");
        person(101, 11, "Bo");
        person(102, 12, "Cai");
        person(103, 12, "Closed person", 1);
        // 104, 105 and 110 lack one group each, so a scope result shows which condition was
        // applied: -1 from the top keeps 110 and leaves out 104 and 105.
        person(104, 11, "No work group", 0, "NULL", "1", "1");
        person(105, 11, "No view right", 0, "1", "1", "NULL");
        person(106, 13, "Dan");
        person(107, 14, "In closed dept");
        person(108, 20, "Eve");
        person(109, 15, "Gone", 1);
        person(110, 11, "No query group", 0, "1", "NULL", "1");
    }

    void department(qint64 id, qint64 parent, const char *pedigree, const char *name, int closed = 0)
    {
        // The multi-argument arg() fills the places in one pass, so a %1 inside a name would stay
        // as text. Numbers go through QString::number to fit that call.
        exec(QStringLiteral("INSERT INTO U_Department (ID, Closed, ParentID, Pedigree, Name) VALUES (%1, %2, %3, %4, %5)")
                 .arg(QString::number(id), QString::number(closed), QString::number(parent),
                      sql::quote(QString::fromLatin1(pedigree)), sql::quote(QString::fromUtf8(name))));
    }
    // work/query/view are SQL text so that NULL can be given; groups default to 1.
    void person(qint64 id, qint64 department, const char *name, int closed = 0, const char *work = "1",
                const char *query = "1", const char *view = "1")
    {
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, DepartmentID, Name, WorkID, QueryID, ViewID) "
                            "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(QString::number(id), QString::number(closed), QString::number(department),
                      sql::quote(QString::fromUtf8(name)), QLatin1String(work), QLatin1String(query),
                      QLatin1String(view)));
    }
    void workGroup(qint64 id, const QString &operations, const QString &tables, const QString &tableWorks,
                   const QString &relations)
    {
        // Deleting first lets a test write the same group again, as the case loops do with group
        // 1.
        exec(QStringLiteral("DELETE FROM S_WorkGroup WHERE ID = %1").arg(id));
        exec(QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, TableRelations, System, "
                            "Closed) VALUES (%1, 'G', %2, %3, %4, %5, 0, 0)")
                 .arg(QString::number(id), sql::quote(operations), sql::quote(tables), sql::quote(tableWorks),
                      sql::quote(relations)));
    }
    // The scope is 0 for everything, -1 for the department tree, -2 for the own department, -3 for
    // own records, or a comma-framed list of people.
    void queryGroup(qint64 id, const QString &scope)
    {
        exec(QStringLiteral("DELETE FROM S_QueryGroup WHERE ID = %1").arg(id));
        exec(QStringLiteral("INSERT INTO S_QueryGroup (ID, Name, QueryGroup, System, Closed) VALUES (%1, 'Q', %2, 0, 0)")
                 .arg(QString::number(id), sql::quote(scope)));
    }
    // Work group 1 with every table and right; query group 1 with the given scope.
    void groups(const QString &scope, const QString &operations = QStringLiteral(",0,1,7,50,"))
    {
        workGroup1(operations);
        queryGroup(1, scope);
    }
    // The table ids are the four added in the constructor, each paired with 31, all rights. A
    // table added there needs an entry in both lists to be granted here.
    void workGroup1(const QString &operations)
    {
        workGroup(1, operations, QStringLiteral(",1,7,13,14,"), QStringLiteral(",31,31,31,31,"), QStringLiteral(",1,2,"));
    }

    static QSet<qint64> idSet(const QString &framed)
    {
        // A set hides order and repeats, and an item that is no number would become 0.
        QSet<qint64> out;
        for (const QString &p : framed.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.insert(p.toLongLong());
        return out;
    }

    // catalogue has to stay above rights: members are built in the order of declaration, and
    // rights is given catalogue.
    TCatalogue catalogue{db()};
    TRightControl rights{db(), catalogue};
};

} // namespace tyke::test
