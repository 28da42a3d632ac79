// Relations, right groups, first login and determinism of a new studio database.
#include "engine/SqlText.h"
#include "engine/StudioSchema.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <map>

using tyke::ResultSet;
using tyke::test::TestDatabase;

namespace {

// Table and column names are compared without regard to case, and the columns come back in lower
// case, so callers must lower a name before looking it up, as hasColumn does. A table the schema
// does not know gives an empty set, which the tests below use as the sign that the table does not
// exist.
QSet<QString> schemaColumns(const QString &table)
{
    QSet<QString> out;
    for (const tyke::SchemaColumn &c : tyke::studioMainColumns())
        if (c.table.compare(table, Qt::CaseInsensitive) == 0)
            out.insert(c.column.toLower());
    return out;
}

bool hasColumn(const QString &table, const QString &column) { return schemaColumns(table).contains(column.toLower()); }

// The detail condition a list page builds from a relation row for the chosen master ids.
QString relationCondition(const ResultSet &rel, int r, const QString &ids)
{
    // One id gives " = 1" and a list gives " IN (1,2)". The leading space belongs to the operand,
    // because some of the templates below put it straight after a column name.
    const QString c = ids.contains(QLatin1Char(',')) ? QStringLiteral(" IN (") + ids + QLatin1Char(')') : QStringLiteral(" = ") + ids;
    const QString relation = rel.text(r, QStringLiteral("Relation"));
    const QString master = rel.text(r, QStringLiteral("RelationMaster"));
    const QString detail = rel.text(r, QStringLiteral("RelationDetail"));
    // Detail can name two tables, as in "U_Sale.U_SaleD". The first is the table the list shows
    // and the one the condition must fit; the second holds the lines under each of its rows.
    const QString detailTable = rel.text(r, QStringLiteral("Detail")).section(QLatin1Char('.'), 0, 0);
    // Without a Relation, the row brings its own condition text and only the ids are filled in.
    if (relation.isEmpty())
        return rel.text(r, QStringLiteral("FromScript")).replace(QStringLiteral("%s"), c) + QLatin1Char(' ');
    // A link table holds both keys. With master column SaleID and detail column PointID, " = 1"
    // gives AND (ID IN (SELECT PointID FROM R_Point WHERE SaleID = 1)). The bare ID belongs to the
    // detail table, so this form suits a list over one table; in a join where both sides have an
    // ID it would be ambiguous.
    if (relation.startsWith(QLatin1String("R_")))
        return QStringLiteral(" AND (ID IN (SELECT %1 FROM %2 WHERE %3%4)) ").arg(detail, relation, master, c);
    // Here the relation is a third table whose own ID is the chosen master id. Its RelationMaster
    // column supplies the values that the detail's RelationDetail column must match.
    if (relation.compare(detailTable, Qt::CaseInsensitive) != 0)
        return QStringLiteral(" AND (%1 IN (SELECT %2 FROM %3 WHERE ID %4)) ").arg(detail, master, relation, c);
    // When the relation is the detail table itself, its foreign key is compared directly and
    // RelationMaster is not used. The table name in front keeps the column unambiguous when
    // detailStatement joins the voucher.
    return QStringLiteral(" AND (%1.%2%3) ").arg(relation, detail, c);
}

// The list statement of a detail table, joined to its voucher where the list shows the voucher's columns.
QString detailStatement(const QString &table, const QString &condition)
{
    // The voucher is used only by the join below; for other tables the value is simply ignored.
    const QString voucher = table == QLatin1String("U_ExchangeD") ? QStringLiteral("U_Exchange") : QStringLiteral("U_Sale");
    // These line tables point to their voucher through MasterID. The condition starts with AND, so
    // WHERE needs the constant (1=1) before it. The three values go into one arg() call, which
    // fills them in at once, so a percent sign inside the condition is not taken for a
    // placeholder.
    if (table == QLatin1String("U_SaleP") || table == QLatin1String("U_SaleD") || table == QLatin1String("U_ExchangeD"))
        return QStringLiteral("SELECT %1.Sales AS VoucherSales, %1.CreateDate AS VoucherDate, %2.* FROM %1 INNER JOIN %2 "
                              "ON %1.ID = %2.MasterID WHERE (1=1) %3")
            .arg(voucher, table, condition);
    return QStringLiteral(" SELECT * FROM %1 WHERE (1 = 1) %2 ORDER BY ID").arg(table, condition);
}

// Two members with orders, lines, shoots, photos, payments, points, exchanges,
// follow-ups and family, so that each relation has rows to find and rows to leave out.
void addRelatedRecords(TestDatabase &t)
{
    // The ids are written out because the expected counts of the statement test are worked from
    // them: sale 1 has two U_SaleP rows and sale 2 has one, and only sale 1 has a photo. A zero in
    // R_Point means no link on that side, since no row here has ID 0. ASSERT_TRUE leaves only this
    // helper, not the calling test, so later counts would fail too after a failed insert.
    for (const char *s : {
             "INSERT INTO U_Member (ID, Name) VALUES (1, '张三'), (2, '李四')",
             "INSERT INTO U_Sale (ID, NameID, Name) VALUES (1, 1, '张三'), (2, 2, '李四')",
             "INSERT INTO U_SaleD (ID, MasterID) VALUES (1, 1), (2, 2)",
             "INSERT INTO U_SaleP (ID, MasterID, Name) VALUES (1, 1, '相册'), (2, 1, '摆台'), (3, 2, '相册')",
             "INSERT INTO U_Photo (ID, SaleID, Name) VALUES (1, 1, 'a.jpg')",
             "INSERT INTO U_CashIn (ID, NameID) VALUES (1, 1), (2, 2)",
             "INSERT INTO U_Point (ID, MemberID) VALUES (1, 1), (2, 2)",
             "INSERT INTO R_Point (ID, PointID, SaleID, CashInID, ExchangeID) VALUES (1, 1, 1, 0, 0), (2, 0, 1, 1, 0), (3, 2, 0, 0, 1)",
             "INSERT INTO U_Exchange (ID, NameID) VALUES (1, 1)",
             "INSERT INTO U_ExchangeD (ID, MasterID) VALUES (1, 1), (2, 1)",
             "INSERT INTO U_Product (ID, Name, Package) VALUES (1, '百天套系', -1)",
             "INSERT INTO U_ProductD (ID, MasterID, Name) VALUES (1, 1, '相册')",
             "INSERT INTO U_Touch (ID, NameID) VALUES (1, 1), (2, 2)",
             "INSERT INTO U_Family (ID, MasterID, Name) VALUES (1, 1, '张小三')",
         })
        ASSERT_TRUE(t.conn().executeNative(QString::fromUtf8(s))) << s << ": " << t.conn().lastError().message.toStdString();
}

} // namespace

// Compares the stored relation rows with the schema lists only, without running their conditions.
// The branches follow those of relationCondition, so each kind of relation is checked for just the
// columns its condition will use.
TEST(StartingRelations, NameExistingTablesAndColumns)
{
    TestDatabase t;
    const ResultSet rel = t.select(QStringLiteral("SELECT * FROM S_TableRelationInfo ORDER BY ID"));
    // An empty table would let the loop pass without checking anything.
    ASSERT_GT(rel.rowCount(), 0);
    for (int r = 0; r < rel.rowCount(); ++r) {
        const QString id = rel.text(r, QStringLiteral("ID"));
        const QString master = rel.text(r, QStringLiteral("Master"));
        const QStringList detail = rel.text(r, QStringLiteral("Detail")).split(QLatin1Char('.'));
        EXPECT_FALSE(schemaColumns(master).isEmpty()) << "relation " << id.toStdString();
        // Both halves of a nested key such as "U_Sale.U_SaleD" must be real tables.
        for (const QString &d : detail)
            EXPECT_FALSE(schemaColumns(d).isEmpty()) << "relation " << id.toStdString() << " detail " << d.toStdString();
        EXPECT_FALSE(rel.text(r, QStringLiteral("DetailText")).trimmed().isEmpty()) << "relation " << id.toStdString();

        const QString relation = rel.text(r, QStringLiteral("Relation"));
        const QString rm = rel.text(r, QStringLiteral("RelationMaster"));
        const QString rd = rel.text(r, QStringLiteral("RelationDetail"));
        if (relation.isEmpty()) {
            // the master ids go in at the one %s
            EXPECT_EQ(rel.text(r, QStringLiteral("FromScript")).count(QStringLiteral("%s")), 1) << "relation " << id.toStdString();
        } else if (relation.startsWith(QLatin1String("R_"))) {
            // A link table must have both keys itself.
            EXPECT_TRUE(hasColumn(relation, rm) && hasColumn(relation, rd)) << "relation " << id.toStdString();
        } else if (relation != detail[0]) {
            // For a third table the two columns live apart: RelationMaster is read from the
            // relation, RelationDetail from the first detail table.
            EXPECT_TRUE(hasColumn(relation, rm) && hasColumn(detail[0], rd)) << "relation " << id.toStdString();
        } else {
            // Only the foreign key matters here, because the condition compares it with the master
            // ids directly.
            EXPECT_TRUE(hasColumn(relation, rd)) << "relation " << id.toStdString();
        }
    }
}

// Runs the conditions for real and counts rows. For a nested key the count is of the first table,
// not of the lines: U_Member with "U_Sale.U_SaleP" expects 1 and 2 because it lists the members'
// sales, although those sales hold three U_SaleP rows. U_Sale with U_Point stays at 1 for both id
// lists, as only sale 1 is linked to an existing point.
TEST(StartingRelations, DetailStatementsFindTheRowsOfTheChosenMasters)
{
    // master ids "1" and "1,2" against the fixture: rows expected in the detail list
    const struct { const char *master; const char *detail; int forOne; int forBoth; } cases[] = {
        {"U_Sale", "U_SaleD", 1, 2},          {"U_Sale", "U_SaleP", 2, 3},
        {"U_Sale", "U_CashIn", 1, 1},         {"U_Sale", "U_Point", 1, 1},
        {"U_Sale", "U_Photo", 1, 1},          {"U_Exchange", "U_ExchangeD", 2, 2},
        {"U_Exchange", "U_Point", 1, 1},      {"U_Product", "U_ProductD", 1, 1},
        {"U_Member", "U_Sale.U_SaleD", 1, 2}, {"U_Member", "U_Sale.U_SaleP", 1, 2},
        {"U_Member", "U_CashIn", 1, 2},       {"U_Member", "U_Point", 1, 2},
        {"U_Member", "U_Touch", 1, 2},        {"U_Member", "U_Exchange.U_ExchangeD", 1, 1},
        {"U_Member", "U_Family", 1, 1},
    };
    TestDatabase t;
    addRelatedRecords(t);
    const ResultSet rel = t.select(QStringLiteral("SELECT * FROM S_TableRelationInfo ORDER BY ID"));
    // A relation added to the starting content needs a case above, or this count fails.
    EXPECT_EQ(rel.rowCount(), int(std::size(cases)));
    for (const auto &c : cases) {
        // A missing pair leaves r equal to the row count, and the ASSERT_LT after the loop stops
        // the test before r is used as a row number.
        int r = 0;
        while (r < rel.rowCount() && !(rel.text(r, QStringLiteral("Master")) == QLatin1String(c.master)
                                       && rel.text(r, QStringLiteral("Detail")) == QLatin1String(c.detail)))
            ++r;
        ASSERT_LT(r, rel.rowCount()) << c.master << "." << c.detail;
        const QString detailTable = QString::fromLatin1(c.detail).section(QLatin1Char('.'), 0, 0);
        // The single id exercises the " = " form and the pair below the " IN " form of the same
        // condition.
        EXPECT_EQ(t.select(detailStatement(detailTable, relationCondition(rel, r, QStringLiteral("1")))).rowCount(), c.forOne)
            << c.master << "." << c.detail;
        EXPECT_EQ(t.select(detailStatement(detailTable, relationCondition(rel, r, QStringLiteral("1,2")))).rowCount(), c.forBoth)
            << c.master << "." << c.detail;
        // A nested key also lists the lines under each row with the same condition.
        const QString nested = QString::fromLatin1(c.detail).section(QLatin1Char('.'), 1);
        // No row count is compared for the nested list. For "U_Sale.U_SaleD" the statement selects
        // U_SaleD joined to U_Sale, so the condition built for U_Sale has to be valid inside that
        // join as well.
        if (!nested.isEmpty())
            t.select(QStringLiteral("SELECT %1.* FROM %1 INNER JOIN %2 ON %1.MasterID = %2.ID  WHERE (1 = 1) %3")
                         .arg(nested, detailTable, relationCondition(rel, r, QStringLiteral("1,2"))));
    }
}

// Only relations with a nonzero Tab are read, sorted by List within each master, so the positions
// in the collected list reflect the stored tab order.
TEST(StartingRelations, TabsAndCaptionsOfTheListPages)
{
    TestDatabase t;
    const ResultSet rs = t.select(QStringLiteral(
        "SELECT Master, Detail, DetailText FROM S_TableRelationInfo WHERE Tab <> 0 ORDER BY Master, List"));
    QStringList got;
    for (int r = 0; r < rs.rowCount(); ++r)
        got << rs.text(r, QStringLiteral("Master")) + QLatin1Char('>') + rs.text(r, QStringLiteral("Detail")) + QLatin1Char('=')
                + rs.text(r, QStringLiteral("DetailText"));
    // the order editor's tab captions and the exchange list's lines
    EXPECT_TRUE(got.contains(QStringLiteral("U_Sale>U_SaleD=拍摄明细")));
    EXPECT_TRUE(got.contains(QStringLiteral("U_Sale>U_SaleP=消费明细")));
    EXPECT_TRUE(got.contains(QStringLiteral("U_Exchange>U_ExchangeD=兑换明细")));
    // indexOf gives -1 for a missing entry, which would also count as smaller; the contains checks
    // above make sure that such a case is still reported.
    EXPECT_TRUE(got.indexOf(QStringLiteral("U_Sale>U_SaleD=拍摄明细")) < got.indexOf(QStringLiteral("U_Sale>U_SaleP=消费明细")));
}

TEST(StartingRights, AdministratorGroupHoldsEveryOperationTableAndRelation)
{
    TestDatabase t;
    const ResultSet g = t.select(QStringLiteral("SELECT * FROM S_WorkGroup WHERE Name = '系统管理员'"));
    ASSERT_EQ(g.rowCount(), 1);
    // Any nonzero value counts as true, so the test does not depend on whether a flag is stored as
    // 1 or -1.
    EXPECT_NE(g.integer(0, QStringLiteral("System")), 0);
    EXPECT_EQ(g.integer(0, QStringLiteral("Closed")), 0);

    const QString work = g.text(0, QStringLiteral("WorkGroup"));
    // The steps below cut off one character at each end, which is right only for a list with
    // commas around it, such as ",0,1,50,".
    ASSERT_TRUE(tyke::sql::isCommaFramedIdList(work)) << work.toStdString();
    EXPECT_TRUE(work.startsWith(QLatin1String(",0,")));
    EXPECT_TRUE(work.endsWith(QLatin1String(",50,")));
    // Without removing the outer commas, the split would yield an empty last item that converts to
    // 0, and the ascending check would fail at the end.
    const QStringList ops = work.mid(1, work.size() - 2).split(QLatin1Char(','));
    // The comparison is strict, so a repeated operation fails as well as one out of order.
    for (int i = 1; i < ops.size(); ++i)
        EXPECT_LT(ops[i - 1].toInt(), ops[i].toInt()) << "operations ascend";
    // The number is searched with its commas, so that 1 is not found inside 10. Operations left
    // out of this list are not tested either way.
    for (int op : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})
        EXPECT_TRUE(work.contains(QStringLiteral(",%1,").arg(op))) << "operation " << op;

    const QString tables = g.text(0, QStringLiteral("Tables"));
    const QString works = g.text(0, QStringLiteral("TableWorks"));
    const QString relations = g.text(0, QStringLiteral("TableRelations"));
    for (const QString &list : {tables, works, relations})
        EXPECT_TRUE(tyke::sql::isCommaFramedIdList(list)) << list.toStdString();
    const QStringList tableIds = tables.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList rights = works.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The right at one position belongs to the table id at the same position, so a difference in
    // length would shift rights to the wrong tables.
    ASSERT_EQ(tableIds.size(), rights.size()) << "the two lists run in parallel";
    for (const QString &r : rights)
        EXPECT_EQ(r, QStringLiteral("31"));

    // Comparing ordered lists instead of sets checks three things at once: no table is left out,
    // none appears twice, and the stored ids follow ID order. The relations below are held to the
    // same rule.
    const ResultSet all = t.select(QStringLiteral("SELECT ID FROM S_TableInfo ORDER BY ID"));
    QStringList allIds;
    for (int r = 0; r < all.rowCount(); ++r)
        allIds << all.text(r, QStringLiteral("ID"));
    EXPECT_EQ(tableIds, allIds);
    const ResultSet rel = t.select(QStringLiteral("SELECT ID FROM S_TableRelationInfo ORDER BY ID"));
    QStringList relIds;
    for (int r = 0; r < rel.rowCount(); ++r)
        relIds << rel.text(r, QStringLiteral("ID"));
    EXPECT_EQ(relations.split(QLatin1Char(','), Qt::SkipEmptyParts), relIds);
}

// Uses Jet's + on text, TRIM and STR: runs once the translator handles them.
TEST(StartingRights, StoredRelationsEqualWhatTheRightsEditorDerivesFromTheTables)
{
    TestDatabase t;
    const QString tables = t.scalar(QStringLiteral("SELECT Tables FROM S_WorkGroup WHERE ID = 1")).toString();
    // A relation belongs to the group when its Detail begins with the name of a table the group
    // holds, so U_Sale brings in "U_Sale.U_SaleD" too. STR puts a space before a positive number,
    // hence TRIM; the commas around the id keep 1 from matching inside 10.
    const ResultSet rs = t.select(
        QStringLiteral("SELECT S_TableRelationInfo.ID FROM S_TableInfo INNER JOIN S_TableRelationInfo ON "
                       "S_TableRelationInfo.Detail LIKE S_TableInfo.TableName  + '%' WHERE (INSTR(")
        + tyke::sql::quote(tables) + QStringLiteral(", ',' + TRIM(STR(S_TableInfo.ID)) + ',') > 0) "));
    // One relation can match several tables, since a Detail of U_SaleP begins with both U_Sale and
    // U_SaleP. The set keeps each id once.
    QSet<QString> derived;
    for (int r = 0; r < rs.rowCount(); ++r)
        derived.insert(rs.text(r, QStringLiteral("ID")));
    const QString stored = t.scalar(QStringLiteral("SELECT TableRelations FROM S_WorkGroup WHERE ID = 1")).toString();
    const QStringList storedIds = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Order and repeats are ignored here; the administrator test already compares the stored list
    // item by item.
    EXPECT_EQ(derived, QSet<QString>(storedIds.begin(), storedIds.end()));
}

TEST(StartingRights, QueryGroupsCoverTheFourScopes)
{
    TestDatabase t;
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, Name, QueryGroup, System, Closed FROM S_QueryGroup ORDER BY ID"));
    QStringList scopes;
    for (int r = 0; r < rs.rowCount(); ++r) {
        scopes << rs.text(r, QStringLiteral("QueryGroup"));
        EXPECT_NE(rs.integer(r, QStringLiteral("System")), 0);
        EXPECT_EQ(rs.integer(r, QStringLiteral("Closed")), 0);
        EXPECT_FALSE(rs.text(r, QStringLiteral("Name")).isEmpty());
    }
    // The scopes must stand in this order by ID, because other rows refer to the groups by ID. The
    // parentheses around the list keep the macro from reading its commas as separate arguments.
    EXPECT_EQ(scopes, (QStringList{QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3")}));
    // A staff member entered while rights are off gets groups 1: the widest ones.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT QueryGroup FROM S_QueryGroup WHERE ID = 1")).toString(), QStringLiteral("0"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT Name FROM S_WorkGroup WHERE ID = 1")).toString(), QStringLiteral("系统管理员"));
}

TEST(StartingLogin, AdminSignsInWithAnEmptyPasswordAndLoadsDepartmentAndRights)
{
    TestDatabase t;
    // Both spellings must find the same single row, so the comparison of login names has to ignore
    // case.
    for (const QString &typed : {QStringLiteral("admin"), QStringLiteral("Admin")}) {
        const ResultSet user = t.select(QStringLiteral("SELECT ID, Password, Name FROM U_Personnel WHERE LoginName = %1 ")
                                            .arg(tyke::sql::quote(typed)));
        ASSERT_EQ(user.rowCount(), 1) << typed.toStdString();
        EXPECT_TRUE(user.text(0, QStringLiteral("Password")).isEmpty());
        EXPECT_EQ(user.text(0, QStringLiteral("Name")), QStringLiteral("admin"));
    }
    const qint64 id = t.scalar(QStringLiteral("SELECT ID FROM U_Personnel WHERE LoginName = 'admin'")).toLongLong();
    // All three joins are inner joins, so a staff row pointing to a missing department, query
    // group or work group would vanish. One returned row therefore proves that all three keys lead
    // somewhere. Jet's SQL wants several joins nested in brackets like this.
    const ResultSet rights = t.select(
        QStringLiteral("SELECT U_Department.ID AS DepartmentID, U_Department.Name AS DepartmentName, S_QueryGroup.QueryGroup, "
                       "S_WorkGroup.WorkGroup, S_WorkGroup.Tables, S_WorkGroup.TableWorks, S_WorkGroup.TableRelations, "
                       "U_Personnel.ViewID FROM (((U_Personnel INNER JOIN U_Department ON U_Personnel.DepartmentID = "
                       "U_Department.ID) INNER JOIN S_QueryGroup ON U_Personnel.QueryID = S_QueryGroup.ID) INNER JOIN "
                       "S_WorkGroup ON U_Personnel.WorkID = S_WorkGroup.ID) WHERE U_Personnel.ID = ")
        + QString::number(id));
    ASSERT_EQ(rights.rowCount(), 1);
    // The staff row carries the department's name beside its id, and the two must agree.
    EXPECT_EQ(rights.text(0, QStringLiteral("DepartmentName")), t.scalar(QStringLiteral("SELECT Department FROM U_Personnel WHERE ID = 1")).toString());
    EXPECT_EQ(rights.text(0, QStringLiteral("QueryGroup")), QStringLiteral("0"));
    EXPECT_TRUE(rights.text(0, QStringLiteral("WorkGroup")).contains(QStringLiteral(",24,"))) << "the rights page";
    EXPECT_EQ(rights.integer(0, QStringLiteral("ViewID")), 1);
    // The root department is a top-level tree node whose pedigree is its own id.
    const ResultSet dept = t.select(QStringLiteral("SELECT ID, ParentID, Pedigree FROM U_Department"));
    ASSERT_EQ(dept.rowCount(), 1);
    EXPECT_EQ(dept.integer(0, QStringLiteral("ParentID")), 0);
    // A department with ID 1 must hold ",1,": the path is framed by commas like the right lists,
    // and a root has no ancestors before itself.
    EXPECT_EQ(dept.text(0, QStringLiteral("Pedigree")), QStringLiteral(",%1,").arg(dept.integer(0, QStringLiteral("ID"))));
}

TEST(StartingLogin, CompanyRowAndMainCurrency)
{
    TestDatabase t;
    const ResultSet company = t.select(QStringLiteral("SELECT ID, Name FROM U_Company"));
    ASSERT_EQ(company.rowCount(), 1);
    EXPECT_EQ(company.integer(0, QStringLiteral("ID")), 1);
    EXPECT_FALSE(company.text(0, QStringLiteral("Name")).isEmpty()) << "the company name is required";
    // The first row of this ordering must be the main currency, and the count below rules out a
    // second one.
    const ResultSet money = t.select(QStringLiteral("SELECT ID, Name FROM S_Money WHERE (0 = 0) ORDER BY ISMain DESC, Name "));
    ASSERT_GT(money.rowCount(), 0);
    EXPECT_EQ(money.text(0, QStringLiteral("Name")), QStringLiteral("人民币"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_Money WHERE ISMain <> 0")).toInt(), 1);
}

TEST(StartingCodes, NumberedTablesHaveFormulasThatGiveCodes)
{
    const struct { const char *table; const char *code; } cases[] = {
        {"U_Member", "HY000007"}, {"U_Sale", "XF0903050007"}, {"U_CashIn", "SK0903050007"},
        {"U_Product", "SP00007"}, {"U_Personnel", "0007"},
    };
    TestDatabase t;
    // Codes of sales and payments contain the date: 5 March 2009 and number 7 give XF, 090305 and
    // 0007. The clock is fixed so that the expected texts hold on whatever day the test runs.
    t.conn().clock().setFixed(QDateTime(QDate(2009, 3, 5), QTime(10, 0)));
    for (const auto &c : cases)
        EXPECT_EQ(t.db().CodeFormula(QLatin1String(c.table), 7), QLatin1String(c.code)) << c.table;
    // The member formula pads to six digits, as 7 becomes 000007. A number of seven digits must
    // not be cut, or different members could get the same code.
    EXPECT_EQ(t.db().CodeFormula(QStringLiteral("U_Member"), 1234567), QStringLiteral("HY1234567")) << "longer numbers stay whole";
}

TEST(StartingOptions, GlobalDefaultsAreSetOnceEach)
{
    const struct { const char *key; const char *value; } cases[] = {
        {"UseRight", "False"},       {"MoneyPlaces", "2"},     {"MaxPageCount", "20"},   {"UseAutoBackup", "True"},
        {"UseSalePassword", "False"}, {"UsePoint", "True"},    {"MoneyToPoint", "10"},   {"RecommendPoint", "10"},
        {"UseRecommend", "False"},   {"PointStart", "0"},      {"AccountPoint", "0"},    {"CreditedToPoint", "10"},
        {"CreditedPoint", "0"},      {"InspectSale", "False"}, {"OnePageCount", "100"},  {"UseCode", "False"},
    };
    TestDatabase t;
    for (const auto &c : cases) {
        // PersonnelID 0 is the scope of the global defaults. Exactly one row is required, since
        // with two the value in force would depend on which was read first.
        const ResultSet rs = t.select(QStringLiteral("SELECT SetValue FROM S_OptionInfo WHERE PersonnelID = 0 AND Relation = '%1'")
                                          .arg(QLatin1String(c.key)));
        ASSERT_EQ(rs.rowCount(), 1) << c.key;
        EXPECT_EQ(rs.text(0, QStringLiteral("SetValue")), QLatin1String(c.value)) << c.key;
    }
    // The inner query keeps each pair of key and person that occurs more than once, and the outer
    // one counts those pairs. The same key under different persons is allowed.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Relation FROM S_OptionInfo GROUP BY Relation, PersonnelID "
                                      "HAVING COUNT(*) > 1) AS Twice")).toInt(),
              0)
        << "a key stored twice for one scope";
    // Day counts of today's reminders are whole numbers from 0 to 30.
    const ResultSet days = t.select(QStringLiteral("SELECT Relation, SetValue FROM S_OptionInfo WHERE Relation LIKE 'Default%Remind'"));
    // The count also keeps the loop below from passing on an empty result.
    EXPECT_EQ(days.rowCount(), 11);
    for (int r = 0; r < days.rowCount(); ++r) {
        bool ok = false;
        // toInt gives 0 for text that is no number, and 0 lies within the allowed range, so ok has
        // to be checked as well.
        const int n = days.text(r, QStringLiteral("SetValue")).toInt(&ok);
        EXPECT_TRUE(ok && n >= 0 && n <= 30) << days.text(r, QStringLiteral("Relation")).toStdString();
    }
}

namespace {
// Every row of every table, in ID order, as text.
QString dump(tyke::Connection &c, const std::vector<tyke::SchemaColumn> &columns)
{
    QString out;
    QSet<QString> seen;
    // The schema lists one entry per column, so a table comes up many times; seen lets it through
    // once. Tables are written in the order of the schema list, which keeps two dumps comparable.
    for (const tyke::SchemaColumn &col : columns) {
        if (seen.contains(col.table))
            continue;
        seen.insert(col.table);
        ResultSet rs;
        // Each table needs an ID column for this ordering. Without ORDER BY, SQL promises no row
        // order and equal contents could give different texts.
        EXPECT_TRUE(c.select(QStringLiteral("SELECT * FROM [%1] ORDER BY ID").arg(col.table), rs)) << col.table.toStdString();
        // The heading is written for empty tables too, so a table without rows still leaves its
        // mark in the text.
        out += QLatin1Char('@') + col.table + QLatin1Char('\n');
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            // NULL gets its own mark, so that it differs in the dump from an empty text.
            for (int k = 0; k < rs.columnCount(); ++k)
                cells << (rs.value(r, k).isNull() ? QStringLiteral("<null>") : rs.value(r, k).toString());
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}
} // namespace

// Builds each database twice in separate memory connections and compares the dumps. Content that
// took in the current time, a random value or an unordered container's sequence could differ
// between the two.
TEST(StartingContent, BuildingTwiceGivesIdenticalContent)
{
    QString error;
    auto a = tyke::Connection::openInMemory(tyke::mainDatabaseDefinition(), &error);
    auto b = tyke::Connection::openInMemory(tyke::mainDatabaseDefinition(), &error);
    ASSERT_TRUE(a && b) << error.toStdString();
    const QString first = dump(*a, tyke::studioMainColumns());
    // Two empty dumps would also be equal, so the text must have a substantial length first.
    EXPECT_GT(first.size(), 10000);
    EXPECT_EQ(first, dump(*b, tyke::studioMainColumns()));

    auto s1 = tyke::Connection::openInMemory(tyke::smsDatabaseDefinition(), &error);
    auto s2 = tyke::Connection::openInMemory(tyke::smsDatabaseDefinition(), &error);
    ASSERT_TRUE(s1 && s2) << error.toStdString();
    EXPECT_EQ(dump(*s1, tyke::studioSmsColumns()), dump(*s2, tyke::studioSmsColumns()));
}

TEST(StartingContent, ANewDatabaseFileIsCreatedWithItsContentAndOpenedAgainUnchanged)
{
    // The process id keeps test runs at the same time from sharing a file. A leftover is removed
    // first, because an existing file would be opened and the status would not be Created.
    const QString path = QDir::temp().filePath(QStringLiteral("tykeshot-seed-%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    tyke::OpenStatus status = tyke::OpenStatus::Failed;
    QString error;
    // Declared outside the blocks, because the dump of the first connection must outlive it for
    // the comparison after reopening.
    QString first;
    {
        // The block ends the life of this connection, so the second open really reads the file
        // from disk anew.
        auto c = tyke::Connection::open(path, tyke::mainDatabaseDefinition(), &status, &error);
        ASSERT_TRUE(c) << error.toStdString();
        EXPECT_EQ(status, tyke::OpenStatus::Created);
        first = dump(*c, tyke::studioMainColumns());
        // A commit is on the disk before the desk says "saved": the log is synced at every commit.
        sqlite3_stmt *st = nullptr;
        // The synchronous setting belongs to a connection and is not stored in the file, so it
        // must be asked through this connection's own handle.
        ASSERT_EQ(sqlite3_prepare_v2(c->nativeHandle(), "PRAGMA synchronous", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 2) << "synchronous=FULL";
        // The statement must be finalized before the connection closes, since SQLite does not
        // fully close a connection with open statements.
        sqlite3_finalize(st);
    }
    {
        auto c = tyke::Connection::open(path, tyke::mainDatabaseDefinition(), &status, &error);
        ASSERT_TRUE(c) << error.toStdString();
        EXPECT_EQ(status, tyke::OpenStatus::Opened);
        EXPECT_EQ(dump(*c, tyke::studioMainColumns()), first) << "content is written once, at creation";
    }
    // Both connections are gone by now; some systems refuse to delete a file that is still open.
    QFile::remove(path);
}

TEST(StartingContent, TheUpdateBatchOfEverySignInFindsNothingToChange)
{
    TestDatabase t;
    // The whole content is compared before and after, so a change in a table the batch does not
    // name would show up too.
    const QString before = dump(t.conn(), tyke::studioMainColumns());
    const QString batch = QStringLiteral(
        "UPDATE S_FieldInfo SET List = 101 WHERE TableName = 'U_Sale' AND FieldName = 'Code'  GO UPDATE S_FieldInfo SET List = 124 "
        "WHERE TableName = 'U_Member' AND FieldName = 'LunarBirthday'  GO UPDATE U_Product SET Package = -1 WHERE ID IN (SELECT "
        "MasterID FROM U_ProductD) ");
    // The literal and the stored resource must match, so an edit to the resource brings whoever
    // makes it to this test. GO separates the three statements.
    EXPECT_EQ(tyke::Str(QStringLiteral("Splash/UpdateBatch")), batch); // the text the first splash step runs
    ASSERT_TRUE(t.db().ExecuteSql(batch))
        << t.messages().join(QLatin1Char(' ')).toStdString();
    // The updates may touch rows, but the values they set must already be there.
    EXPECT_EQ(dump(t.conn(), tyke::studioMainColumns()), before);
}

TEST(StartingContent, AFileOfTheFirstVersionIsUpgradedInPlaceKeepingItsRows)
{
    const QString path = QDir::temp().filePath(QStringLiteral("tykeshot-upgrade-%1.db").arg(QCoreApplication::applicationPid()));
    QFile::remove(path);
    tyke::SchemaDefinition first = tyke::mainDatabaseDefinition();
    // Keeping only the first migration yields a definition of version 1, so the file below is
    // built as that version would have built it, starting content included.
    first.migrations.resize(1);
    QString error;
    tyke::OpenStatus status = tyke::OpenStatus::Failed;
    {
        auto c = tyke::Connection::open(path, first, &status, &error);
        ASSERT_TRUE(c) << error.toStdString();
        ASSERT_EQ(c->schemaVersion(), 1);
        // This row is the user's data: it must come through the upgrade. The block then closes the
        // file before it is opened with the full definition.
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_Member (ID, Name, Closed) VALUES (77, '王小丫', 0)")));
    }
    auto c = tyke::Connection::open(path, tyke::mainDatabaseDefinition(), &status, &error);
    ASSERT_TRUE(c) << error.toStdString();
    // A file that is upgraded still counts as Opened; Created is for files that did not exist.
    EXPECT_EQ(status, tyke::OpenStatus::Opened);
    EXPECT_EQ(c->schemaVersion(), tyke::mainDatabaseDefinition().version());
    tyke::ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT Name FROM U_Member WHERE ID = 77"), rs));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), QStringLiteral("王小丫"));
    // The starting content is not written a second time by the upgrade.
    ASSERT_TRUE(c->select(QStringLiteral("SELECT COUNT(*) FROM S_TableInfo"), rs));
    const qlonglong tables = rs.value(0, 0).toLongLong();
    // A fresh database supplies the expected count, so the test needs no change when the starting
    // content gains tables. Content written twice would make the upgraded count larger.
    auto fresh = tyke::Connection::openInMemory(tyke::mainDatabaseDefinition(), &error);
    ASSERT_TRUE(fresh);
    tyke::ResultSet freshRs;
    ASSERT_TRUE(fresh->select(QStringLiteral("SELECT COUNT(*) FROM S_TableInfo"), freshRs));
    EXPECT_EQ(tables, freshRs.value(0, 0).toLongLong());
    sqlite3_stmt *st = nullptr;
    // sqlite_master lists what the file really contains, so this checks the index itself and not
    // just the version number.
    ASSERT_EQ(sqlite3_prepare_v2(c->nativeHandle(),
                                 "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'IX_Member_NameOrder'", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    // This connection lives in the test's own scope, so it is closed by hand before the file is
    // removed.
    c.reset();
    QFile::remove(path);
}
