/*
 * Pins what a signed-in person may do and see: operation and table checks, the SQL conditions for
 * row scope and for master-detail relations, composed list queries and choice lists. signIn()
 * loads rights and catalogue together, so a test writes its groups first and signs in again after
 * changing them. A filter that restricts starts with AND and is appended behind WHERE (1 = 1).
 * Some tests compare that text exactly, others run it on rows to show that it selects the right
 * ones.
 */
#include "rights/RightsFixture.h"
#include "rights/SignInRights.h"

#include <QComboBox>
#include <QTabBar>
#include <gtest/gtest.h>

namespace tyke::test {
namespace {

std::string s(const QString &t) { return t.toStdString(); }

class RightsTest : public ::testing::Test {
protected:
    // Loads the person and the catalogue the way the sign-in does.
    void signIn(qint64 person, bool useRight = true)
    {
        // Loaded requires at least one visible table, so the test of a person without groups calls
        // LoadRights directly instead.
        ASSERT_EQ(LoadRightsAndCatalogue(f.rights, f.catalogue, person, QStringLiteral("x"), useRight, {}),
                  SignInLoadResult::Loaded);
    }
    RightsFixture f;
};

TEST_F(RightsTest, LoadKeepsDepartmentAndGroups)
{
    f.groups(QStringLiteral("-3"));
    signIn(101);
    EXPECT_EQ(f.rights.departmentId(), 11);
    EXPECT_EQ(s(f.rights.departmentName()), "Branch");
    EXPECT_EQ(f.rights.operations(), (QList<int>{0, 1, 7}));
    EXPECT_EQ(f.rights.tableIds(), (QList<qint64>{1, 7, 13, 14}));
    EXPECT_EQ(f.rights.relationIds(), (QList<qint64>{1, 2}));
    EXPECT_EQ(s(f.rights.scopeCode()), "-3");
}

// 50 stands in the text but is not granted, being the closing item that the parser drops. With
// rights off the two checks part ways: HasOperation refuses even operation 0, while HasTableRight
// in the next test grants all it is asked.
TEST_F(RightsTest, OperationCheck)
{
    f.groups(QStringLiteral("0"), QStringLiteral(",0,1,7,50,"));
    signIn(100);
    struct Case { int operation; bool on; bool off; };
    const Case cases[] = {{0, true, false}, {1, true, false}, {7, true, false}, {50, false, false},
                          {2, false, false}, {-1, false, false}};
    for (const Case &c : cases)
        EXPECT_EQ(f.rights.HasOperation(c.operation), c.on) << "rights on, operation " << c.operation;
    // With rights off the operation check answers from an empty list.
    signIn(100, false);
    for (const Case &c : cases)
        EXPECT_EQ(f.rights.HasOperation(c.operation), c.off) << "rights off, operation " << c.operation;
}

TEST_F(RightsTest, TableRightBits)
{
    // The values pair with the tables: 7, U_Member, has 3 and 13, U_Sale, has 31. 3 is 1 + 2, read
    // and new, so edit, which is 4, is refused. Table names match in any case, as u_sale shows.
    f.workGroup(1, QStringLiteral(",0,50,"), QStringLiteral(",7,13,"), QStringLiteral(",3,31,"), QString());
    f.queryGroup(1, QStringLiteral("0"));
    signIn(100);
    struct Case { const char *table; TableRight kind; bool expected; };
    const Case cases[] = {
        {"U_Member", TableRight::New, true},    {"U_Member", TableRight::Edit, false},
        {"U_Member", TableRight::Delete, false}, {"U_Member", TableRight::Export, false},
        {"U_Sale", TableRight::New, true},      {"U_Sale", TableRight::Edit, true},
        {"U_Sale", TableRight::Delete, true},   {"u_sale", TableRight::Export, true},
        {"U_CashIn", TableRight::New, false},   // catalogued, not in the group
        {"U_Nowhere", TableRight::New, false},  // not catalogued at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.rights.HasTableRight(QString::fromLatin1(c.table), c.kind), c.expected)
            << c.table << " kind " << int(c.kind);
    // Rights off: every table, catalogued or not, every kind.
    signIn(100, false);
    for (const Case &c : cases)
        EXPECT_TRUE(f.rights.HasTableRight(QString::fromLatin1(c.table), c.kind)) << c.table;
}

TEST_F(RightsTest, TableWorksShorterThanTablesGivesNoRights)
{
    // 13 stands second but there is no second value, so U_Sale has no rights at all; it does not
    // take over the 31 before it. The first pair still holds.
    f.workGroup(1, QStringLiteral(",0,50,"), QStringLiteral(",7,13,"), QStringLiteral(",31,"), QString());
    f.queryGroup(1, QStringLiteral("0"));
    signIn(100);
    EXPECT_TRUE(f.rights.HasTableRight(QStringLiteral("U_Member"), TableRight::Edit));
    EXPECT_FALSE(f.rights.HasTableRight(QStringLiteral("U_Sale"), TableRight::New));
}

// Department tree: 10 ─ 11 ─ 12, 10 ─ 13, 10 ─ 14 (closed), 10 ─ 15 (only a closed person), 20 apart.
TEST_F(RightsTest, ScopeExpansionOverTheDepartmentTree)
{
    // The code decides who counts. -1 wants a work group and a view right: from 101 it takes 110
    // and leaves out 104 and 105. -2 wants a work group and a query group: it takes 105, leaves
    // out 104 and 110, and does not go down to 102 in the team below.
    struct Case { const char *name; qint64 person; QString scope; QSet<qint64> people; };
    const Case cases[] = {
        {"-1 from the top: live departments below, people with work group and view right", 100,
         QStringLiteral("-1"), {100, 101, 102, 106, 110}},
        {"-1 from the middle", 101, QStringLiteral("-1"), {101, 102, 110}},
        {"-1 from the bottom", 102, QStringLiteral("-1"), {102}},
        {"-1 in a department without live people", 109, QStringLiteral("-1"), {}},
        {"-2: own department only, people with work and query group", 101, QStringLiteral("-2"), {101, 105}},
        {"-2 at the bottom", 102, QStringLiteral("-2"), {102}},
        {"-2 with nobody live", 109, QStringLiteral("-2"), {}},
    };
    for (const Case &c : cases) {
        f.groups(c.scope);
        signIn(c.person);
        EXPECT_EQ(RightsFixture::idSet(f.rights.scopePersonnel()), c.people) << c.name;
        // The set comparison ignores the format, so the commas that the INSTR filter relies on are
        // checked here.
        EXPECT_TRUE(sql::isCommaFramedIdList(f.rights.scopePersonnel()) || f.rights.scopePersonnel().isEmpty())
            << c.name;
    }
}

TEST_F(RightsTest, FieldAndTableScopeTexts)
{
    const QString field = QStringLiteral("U_Member.PersonnelID");
    struct Case { const char *name; QString scope; std::string fieldScope; };
    // INSTR looks for the id together with its commas, so ",102," is found in the list but a
    // record of person 10 is not. TRIM is there because STR puts a blank before a positive number.
    // A scope that is no valid id list is dropped as a whole, and none of its text appears in the
    // filter.
    const Case cases[] = {
        {"everything", QStringLiteral("0"), " "},
        {"own records", QStringLiteral("-3"), " AND (U_Member.PersonnelID = 102) "},
        {"own department", QStringLiteral("-2"),
         " AND (INSTR(',102,', ',' + TRIM(STR(U_Member.PersonnelID)) + ',') > 0) "},
        {"listed people", QStringLiteral(",4,9,"),
         " AND (INSTR(',4,9,', ',' + TRIM(STR(U_Member.PersonnelID)) + ',') > 0) "},
        {"a list that is not ids matches nobody", QStringLiteral(",4') OR ('1,"),
         " AND (INSTR('', ',' + TRIM(STR(U_Member.PersonnelID)) + ',') > 0) "},
        {"no scope text matches nobody", QString(),
         " AND (INSTR('', ',' + TRIM(STR(U_Member.PersonnelID)) + ',') > 0) "},
    };
    for (const Case &c : cases) {
        f.groups(c.scope);
        signIn(102);
        EXPECT_EQ(s(f.rights.FieldScopeFilter(field)), c.fieldScope) << c.name;
        EXPECT_EQ(s(f.rights.ScopeFilter(QStringLiteral("U_Member"))), c.fieldScope) << c.name;
        // OwnOnly ignores the group's scope: even 0, everything, is narrowed to person 102.
        EXPECT_EQ(s(f.rights.ScopeFilter(QStringLiteral("u_member"), ScopeMode::OwnOnly)),
                  " AND (U_Member.PersonnelID=102) ")
            << c.name;
        EXPECT_EQ(s(f.rights.ScopeFilter(QStringLiteral("U_Sale"), ScopeMode::Nothing)), " AND (1=0) ") << c.name;
        // U_Product has no scope field, so no mode restricts it, not even Nothing.
        for (ScopeMode mode : {ScopeMode::Person, ScopeMode::OwnOnly, ScopeMode::Nothing})
            EXPECT_TRUE(f.rights.ScopeFilter(QStringLiteral("U_Product"), mode).isEmpty()) << c.name;
    }
}

// ScopeField accepts a table name in any case and answers in its own spelling. Staff are scoped by
// their own ID.
TEST_F(RightsTest, ScopeFieldsPerTable)
{
    struct Case { const char *table; const char *field; };
    const Case cases[] = {
        {"U_CashIn", "U_CashIn.SalesID"},     {"U_Exchange", "U_Exchange.SalesID"},
        {"U_Member", "U_Member.PersonnelID"}, {"U_Personnel", "U_Personnel.ID"},
        {"U_Point", "U_Point.SalesID"},       {"U_SALE", "U_Sale.SalesID"},
        {"U_Touch", "U_Touch.PersonnelID"},   {"U_SaleP", ""},
        {"U_Product", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(TRightControl::ScopeField(QString::fromLatin1(c.table))), c.field) << c.table;
}

TEST_F(RightsTest, RightsOffSeesEverything)
{
    // The narrow scope is chosen so that a filter would show if the switch were ignored.
    // FieldScopeFilter answers with a blank and ScopeFilter with an empty text; both can be
    // appended as they are.
    f.groups(QStringLiteral("-3"));
    signIn(102, false);
    EXPECT_EQ(s(f.rights.FieldScopeFilter(QStringLiteral("U_Member.PersonnelID"))), " ");
    for (ScopeMode mode : {ScopeMode::Person, ScopeMode::OwnOnly, ScopeMode::Nothing})
        EXPECT_TRUE(f.rights.ScopeFilter(QStringLiteral("U_Member"), mode).isEmpty());
    EXPECT_FALSE(f.rights.catalogueRestriction().restricted);
    EXPECT_EQ(f.rights.departmentId(), 12) << "the department is kept with rights off too";
}

TEST_F(RightsTest, PersonWithoutGroupRowsHasNothing)
{
    f.groups(QStringLiteral("0"));
    // 77 names no group row. That is not a read failure: LoadRights returns true but holds
    // nothing, and even the department is 0, though 101 sits in 11.
    f.exec(QStringLiteral("UPDATE U_Personnel SET WorkID = 77 WHERE ID = 101"));
    EXPECT_TRUE(f.rights.LoadRights(101, true));
    EXPECT_EQ(f.rights.departmentId(), 0);
    EXPECT_TRUE(f.rights.operations().isEmpty());
    EXPECT_TRUE(f.rights.tableIds().isEmpty());
    EXPECT_TRUE(f.rights.scopeCode().isEmpty());
    EXPECT_EQ(s(f.rights.FieldScopeFilter(QStringLiteral("F"))), " AND (INSTR('', ',' + TRIM(STR(F)) + ',') > 0) ");
    // The flag tells these empty lists apart from rights off: here they mean that nothing is
    // visible.
    const CatalogueRestriction r = f.rights.catalogueRestriction();
    EXPECT_TRUE(r.restricted && r.tableIds.isEmpty() && r.relationIds.isEmpty());
}

TEST_F(RightsTest, ComposeListQueryAndDefaults)
{
    f.groups(QStringLiteral("-3"));
    signIn(102);
    // The parts come in a fixed order: the caller's condition, the scope filter, then the sort.
    // The doubled blanks come from joining them, and the comparison is exact, so a changed blank
    // fails here.
    EXPECT_EQ(s(f.rights.ComposeListQuery(QStringLiteral("U_Member"), QStringLiteral("ID, Name"), ScopeMode::Person,
                                          QStringLiteral("ID"), QStringLiteral(" AND (Name LIKE 'A%')"))),
              " SELECT ID, Name FROM U_Member WHERE (1 = 1)  AND (Name LIKE 'A%') AND (U_Member.PersonnelID = 102) "
              " ORDER BY ID");
    EXPECT_EQ(s(f.rights.ComposeListQuery(QStringLiteral("U_Sale"), QStringLiteral("*"), ScopeMode::Nothing,
                                          QStringLiteral("  "), QString())),
              " SELECT * FROM U_Sale WHERE (1 = 1)  AND (1=0) ");
    // The %1 in the condition must come out untouched, so the condition may not be part of a text
    // that arg() fills afterwards.
    EXPECT_EQ(s(f.rights.ComposeListQuery(QStringLiteral("U_Product"), QStringLiteral("*"), ScopeMode::OwnOnly,
                                          QStringLiteral("Name"), QStringLiteral(" AND (ID = %1)"))),
              " SELECT * FROM U_Product WHERE (1 = 1)  AND (ID = %1) ORDER BY Name");
    EXPECT_EQ(s(TRightControl::DefaultOrder(QStringLiteral("U_Sale"))), "CreateDate DESC");
    EXPECT_EQ(s(TRightControl::DefaultOrder(QStringLiteral("u_sale"))), "CreateDate DESC");
    EXPECT_EQ(s(TRightControl::DefaultOrder(QStringLiteral("U_Member"))), "ID");
    EXPECT_EQ(s(TRightControl::DefaultColumns(QStringLiteral("U_Member"))), "*");
}

// Runs the composed list queries on data: needs the dialect's INSTR/TRIM/STR and text "+".
TEST_F(RightsTest, ScopedListsReturnTheRightRows)
{
    // Each member's ID equals its owner's, so the rows found name the people in scope; arg()
    // replaces both %1 with the one value. 110 owns no member, which is why -1 from 101 gives 101
    // and 102 alone.
    for (const qint64 owner : {100, 101, 102, 105, 106, 108})
        f.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, PersonnelID) VALUES (%1, 0, 'm', %1)").arg(owner));
    struct Case { const char *name; qint64 person; QString scope; QList<qint64> rows; };
    const Case cases[] = {
        {"all", 102, QStringLiteral("0"), {100, 101, 102, 105, 106, 108}},
        {"own", 102, QStringLiteral("-3"), {102}},
        {"department tree", 101, QStringLiteral("-1"), {101, 102}},
        {"department", 101, QStringLiteral("-2"), {101, 105}},
        {"list", 100, QStringLiteral(",106,108,"), {106, 108}},
        {"nobody live", 109, QStringLiteral("-1"), {}},
    };
    for (const Case &c : cases) {
        f.groups(c.scope);
        signIn(c.person);
        const QString sql = f.rights.ComposeListQuery(QStringLiteral("U_Member"), QStringLiteral("ID"),
                                                      ScopeMode::Person, QStringLiteral("ID"), QString());
        const ResultSet rs = f.select(sql);
        QList<qint64> got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << rs.integer(r, QStringLiteral("ID"));
        EXPECT_EQ(got, c.rows) << c.name << ": " << s(sql);
        // The same people as ids (what analyses restrict their tables to).
        const std::optional<QList<qint64>> ids = f.rights.ScopePersonnelIds();
        // No value means no restriction, while an empty list means nobody, and the two must not be
        // mixed up. For scope 0 all six owners pass; for person 109 with -1 none does.
        QList<qint64> byIds;
        for (qint64 owner : {100, 101, 102, 105, 106, 108})
            if (!ids || ids->contains(owner))
                byIds << owner;
        EXPECT_EQ(byIds, c.rows) << c.name;
        EXPECT_EQ(!ids.has_value(), c.scope == QLatin1String("0")) << c.name;
    }
}

class RelationFilterTest : public RightsTest {
protected:
    void SetUp() override
    {
        // Script form: %s takes the comparison, "= 3" for one master row or "IN (3,5)" for two,
        // and the script becomes the whole filter.
        f.addRelation({1, "U_Member", "U_Sale.U_SaleP", QStringLiteral("消费商品"), 2, true, QString(), QString(),
                       QString(), QStringLiteral(" AND (U_Sale.NameID%s)")});
        // R_Point links the two sides: SaleID holds the master's id and CashInID the detail's, so
        // U_CashIn rows are picked by ID through a subselect.
        f.addRelation({2, "U_Sale", "U_CashIn", QStringLiteral("收款记录"), 3, true, QStringLiteral("R_Point"),
                       QStringLiteral("SaleID"), QStringLiteral("CashInID")});
        // Here the table named is the master itself. The last field, NameID, is a column of the
        // detail, where in relation 2 it is one of the link table.
        f.addRelation({3, "U_Member", "U_CashIn", QStringLiteral("收款记录"), 3, true, QStringLiteral("U_Member"),
                       QStringLiteral("ID"), QStringLiteral("NameID")});
        // With the detail's own table named, no subselect is needed: MasterID is compared
        // directly.
        f.addRelation({4, "U_Sale", "U_SaleP", QStringLiteral("消费明细"), 2, true, QStringLiteral("U_SaleP"),
                       QString(), QStringLiteral("MasterID")});
        f.addRelation({5, "U_Member", "U_Sale.U_SaleD", QStringLiteral("消费记录"), 1, true, QStringLiteral("U_Sale"),
                       QString(), QStringLiteral("NameID")});
        f.addRelation({6, "U_Sale", "U_Photo", QStringLiteral("照片"), 1, false, QStringLiteral("U_Photo"), QString(),
                       QStringLiteral("SaleID")});
        // The list must name all six relations, and the sign-in has to come last, since it loads
        // the relations and keeps those the group lists.
        f.workGroup(1, QStringLiteral(",0,50,"), QStringLiteral(",1,7,13,14,"), QStringLiteral(",31,31,31,31,"),
                    QStringLiteral(",1,2,3,4,5,6,"));
        f.queryGroup(1, QStringLiteral("0"));
        signIn(100);
    }
};

TEST_F(RelationFilterTest, AllFourFormsWithOneAndSeveralMasters)
{
    struct Case { const char *name; const char *master; const char *detail; QList<qint64> ids; std::string expected; };
    const Case cases[] = {
        {"script, one", "U_Member", "U_Sale.U_SaleP", {3}, " AND (U_Sale.NameID = 3) "},
        {"script, several", "U_Member", "U_Sale.U_SaleP", {3, 5}, " AND (U_Sale.NameID IN (3,5)) "},
        {"link table, one", "U_Sale", "U_CashIn", {3}, " AND (ID IN (SELECT CashInID FROM R_Point WHERE SaleID = 3)) "},
        {"link table, several", "U_Sale", "U_CashIn", {3, 5},
         " AND (ID IN (SELECT CashInID FROM R_Point WHERE SaleID IN (3,5))) "},
        {"key in another table, one", "U_Member", "U_CashIn", {3},
         " AND (NameID IN (SELECT ID FROM U_Member WHERE ID  = 3)) "},
        {"key in another table, several", "U_Member", "U_CashIn", {3, 5},
         " AND (NameID IN (SELECT ID FROM U_Member WHERE ID  IN (3,5))) "},
        {"detail's own column, one", "U_Sale", "U_SaleP", {3}, " AND (U_SaleP.MasterID = 3) "},
        {"detail's own column, several", "U_Sale", "U_SaleP", {3, 5}, " AND (U_SaleP.MasterID IN (3,5)) "},
        {"dotted detail key uses its table part", "U_Member", "U_Sale.U_SaleD", {3, 5},
         " AND (U_Sale.NameID IN (3,5)) "},
        {"unknown relation", "U_Member", "U_Touch", {3}, " AND (1 = 0) "},
        {"no master rows", "U_Sale", "U_SaleP", {}, " AND (1 = 0) "},
    };
    // One id is written with =, several with IN. An unknown relation and an empty id list both
    // give 1 = 0, so the detail shows no rows rather than all of them.
    for (const Case &c : cases)
        EXPECT_EQ(s(f.rights.RelationFilter(QString::fromLatin1(c.master), QString::fromLatin1(c.detail), c.ids)),
                  c.expected)
            << c.name;
}

// Ids given as text are taken as numbers parted by commas or not at all: "7) OR (1=1" yields the
// filter that matches nothing.
TEST_F(RelationFilterTest, IdTextMustBeIds)
{
    struct Case { QString ids; std::string expected; };
    const Case cases[] = {
        {QStringLiteral("7"), " AND (U_SaleP.MasterID = 7) "},
        {QStringLiteral("7,9"), " AND (U_SaleP.MasterID IN (7,9)) "},
        {QStringLiteral("7) OR (1=1"), " AND (1 = 0) "},
        {QString(), " AND (1 = 0) "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s(f.rights.RelationFilter(QStringLiteral("U_Sale"), QStringLiteral("U_SaleP"), c.ids)), c.expected)
            << s(c.ids);
}

TEST_F(RelationFilterTest, RelationsOutsideTheGroupAreUnknown)
{
    // The group keeps relation 4 but not table 14, its detail. The filter still works, so what
    // counts is the relation's own id; relation 2 is missing from the list and therefore unknown.
    f.workGroup(1, QStringLiteral(",0,50,"), QStringLiteral(",13,"), QStringLiteral(",31,"), QStringLiteral(",4,"));
    signIn(100);
    EXPECT_EQ(s(f.rights.RelationFilter(QStringLiteral("U_Sale"), QStringLiteral("U_SaleP"), QList<qint64>{3})),
              " AND (U_SaleP.MasterID = 3) ");
    EXPECT_EQ(s(f.rights.RelationFilter(QStringLiteral("U_Sale"), QStringLiteral("U_CashIn"), QList<qint64>{3})),
              " AND (1 = 0) ");
}

TEST_F(RelationFilterTest, FiltersSelectTheDetailRows)
{
    // The rows hold decoys beside the matches: sales 3 and 5 lead through R_Point to 30 and 50,
    // while 4 leads to 40, which must stay out. Member 1 has 30 and 40 by NameID.
    for (const char *row : {"R_Point (ID, PointID, SaleID, CashInID) VALUES (1, 0, 3, 30)",
                            "R_Point (ID, PointID, SaleID, CashInID) VALUES (2, 0, 5, 50)",
                            "R_Point (ID, PointID, SaleID, CashInID) VALUES (3, 0, 4, 40)",
                            "U_CashIn (ID, Closed, NameID) VALUES (30, 0, 1)",
                            "U_CashIn (ID, Closed, NameID) VALUES (40, 0, 1)",
                            "U_CashIn (ID, Closed, NameID) VALUES (50, 0, 2)",
                            "U_SaleP (ID, Closed, MasterID) VALUES (1, 0, 3)",
                            "U_SaleP (ID, Closed, MasterID) VALUES (2, 0, 4)",
                            "U_SaleP (ID, Closed, MasterID) VALUES (3, 0, 5)",
                            "U_Member (ID, Closed, Name) VALUES (1, 0, 'a')",
                            "U_Member (ID, Closed, Name) VALUES (2, 0, 'b')"})
        f.exec(QStringLiteral("INSERT INTO ") + QLatin1String(row));
    struct Case { const char *name; const char *master; const char *detail; QList<qint64> ids; QList<qint64> rows; };
    const Case cases[] = {
        {"link table", "U_Sale", "U_CashIn", {3, 5}, {30, 50}},
        {"key in another table", "U_Member", "U_CashIn", {1}, {30, 40}},
        {"detail's own column", "U_Sale", "U_SaleP", {4}, {2}},
    };
    for (const Case &c : cases) {
        const QString detail = QString::fromLatin1(c.detail);
        const QString sql = QStringLiteral("SELECT ID FROM ") + detail + QStringLiteral(" WHERE (1 = 1) ") +
                            f.rights.RelationFilter(QString::fromLatin1(c.master), detail, c.ids) +
                            QStringLiteral(" ORDER BY ID");
        const ResultSet rs = f.select(sql);
        QList<qint64> got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << rs.integer(r, QStringLiteral("ID"));
        EXPECT_EQ(got, c.rows) << c.name << ": " << s(sql);
    }
}

TEST_F(RelationFilterTest, DetailTabsFillTheTabBar)
{
    QTabBar tabs;
    // The bar and the list start filled to show that DetailTabs empties both before adding its own
    // entries.
    tabs.addTab(QStringLiteral("old"));
    QStringList details{QStringLiteral("old")};
    // U_SaleP, given 2 in SetUp, comes before U_CashIn, given 3, although its relation was added
    // later. U_Photo, with its false flag and no table in the group, is left out. details runs
    // parallel to the tabs, so a tab's index finds its table.
    EXPECT_EQ(f.rights.DetailTabs(QStringLiteral("U_Sale"), &tabs, &details), 2);
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(s(tabs.tabText(0)), "消费明细");
    EXPECT_EQ(s(tabs.tabText(1)), "收款记录");
    EXPECT_EQ(details, (QStringList{QStringLiteral("U_SaleP"), QStringLiteral("U_CashIn")}));
}

TEST_F(RightsTest, ChoiceListsInEveryStyle)
{
    // Leaves Hana, Bo and Cai, whose name order differs from their id order, so sorting by name is
    // visible. Nobody is signed in: the lists do not depend on loaded rights.
    f.exec(QStringLiteral("DELETE FROM U_Personnel WHERE ID > 102"));
    struct Case { const char *name; ChoiceStyle style; QList<ChoiceItem> expected; };
    const Case cases[] = {
        {"plain", ChoiceStyle::Plain, {{"Bo", 101}, {"Cai", 102}, {"Hana", 100}}},
        {"empty first", ChoiceStyle::EmptyFirst, {{"", 0}, {"Bo", 101}, {"Cai", 102}, {"Hana", 100}}},
        {"all first", ChoiceStyle::AllFirst, {{"<全部>", 0}, {"Bo", 101}, {"Cai", 102}, {"Hana", 100}}},
        {"including", ChoiceStyle::Including, {{"包括 Bo", 101}, {"包括 Cai", 102}, {"包括 Hana", 100}}},
    };
    for (const Case &c : cases) {
        bool ok = false;
        EXPECT_EQ(f.rights.FillPersonnel(c.style, &ok), c.expected) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    // Departments: every one, the closed one too, by name.
    const QList<ChoiceItem> departments = f.rights.FillDepartments(ChoiceStyle::Plain);
    QStringList names;
    for (const ChoiceItem &d : departments)
        names << d.name;
    EXPECT_EQ(names, (QStringList{"Branch", "Closed dept", "Empty", "Head", "Other", "Shop", "Team"}));

    QComboBox box;
    QStringList ids;
    // This overload fills the box and a parallel list of ids as text: entry 3 is Hana, and ids[3]
    // is 100.
    EXPECT_TRUE(f.rights.FillPersonnel(&box, &ids, ChoiceStyle::EmptyFirst));
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(s(box.itemText(3)), "Hana");
    EXPECT_EQ(ids, (QStringList{"0", "101", "102", "100"}));
}

TEST_F(RightsTest, ChoiceListReadFailure)
{
    ASSERT_TRUE(f.conn().executeNative(QStringLiteral("DROP TABLE U_Department")));
    f.conn().schemaChanged();
    // Starts as true so that the false below must come from the call. The list is empty even in
    // AllFirst style, where a successful read gives at least the first entry.
    bool ok = true;
    EXPECT_TRUE(f.rights.FillDepartments(ChoiceStyle::AllFirst, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(f.messages().contains(QStringLiteral("获取数据失败。请关闭系统稍候再试。")));
}

} // namespace
} // namespace tyke::test
