// The catalogue a new studio database ships with, checked against the schema in code.
#include "engine/SqlText.h"
#include "engine/StudioSchema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSet>
#include <map>

using tyke::test::TestDatabase;

namespace {

// Gives the Table.Field form, for example U_Member.Area, by which rows are matched to schema
// columns here and which the loader's statement builds as FullFieldName.
QString key(const QString &table, const QString &field) { return table + QLatin1Char('.') + field; }

} // namespace

TEST(CatalogueContent, EveryColumnHasExactlyOneFieldRowAndEveryRowAColumn)
{
    TestDatabase t;
    // Counts catalogue rows per column instead of keeping a set, so that a duplicate can be told
    // from a single row.
    std::map<QString, int> rows;
    std::map<QString, tyke::ResultSet::Row> rowOf;
    const tyke::ResultSet rs =
        t.select(QStringLiteral("SELECT TableName, FieldName, DefaultName, SetName, FieldType, List, Width FROM S_FieldInfo"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString k = key(rs.text(r, QStringLiteral("TableName")), rs.text(r, QStringLiteral("FieldName")));
        ++rows[k];
        rowOf[k] = rs.row(r);
    }

    QSet<QString> schemaKeys;
    for (const tyke::SchemaColumn &c : tyke::studioMainColumns()) {
        const QString k = key(c.table, c.column);
        schemaKeys.insert(k);
        // Reading an absent key creates it with 0, so a missing row fails as 0 and a doubled one
        // as 2.
        EXPECT_EQ(rows[k], 1) << "catalogue rows for " << k.toStdString();
    }
    // The opposite direction: the loop above finds columns without a row, this one finds rows left
    // behind after a column was renamed or removed.
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString k = key(rs.text(r, QStringLiteral("TableName")), rs.text(r, QStringLiteral("FieldName")));
        EXPECT_TRUE(schemaKeys.contains(k)) << "catalogue row for a column the schema lacks: " << k.toStdString();
        // Shown and queryable fields need a caption; internal ones may go without.
        if (rs.integer(r, QStringLiteral("List")) >= 100) {
            // Trimming makes a caption of blanks count as missing.
            EXPECT_FALSE(rs.text(r, QStringLiteral("SetName")).trimmed().isEmpty()) << k.toStdString();
            EXPECT_GT(rs.integer(r, QStringLiteral("Width")), 0) << k.toStdString();
        }
        // Nothing has been renamed in a new database, so the caption in use equals the default.
        // The comparison also covers internal fields, where both may be empty.
        EXPECT_EQ(rs.text(r, QStringLiteral("DefaultName")), rs.text(r, QStringLiteral("SetName"))) << k.toStdString();
    }
}

TEST(CatalogueContent, EveryTableHasExactlyOneTableRowWithAName)
{
    TestDatabase t;
    // The schema lists columns, so a table comes up once per column; the set reduces that to one
    // entry per table.
    QSet<QString> tables;
    for (const tyke::SchemaColumn &c : tyke::studioMainColumns())
        tables.insert(c.table);
    for (const QString &table : tables) {
        const tyke::ResultSet rs =
            t.select(QStringLiteral("SELECT Name FROM S_TableInfo WHERE TableName = ") + tyke::sql::quote(table));
        // Stops the test here because the next line reads row 0.
        ASSERT_EQ(rs.rowCount(), 1) << table.toStdString();
        EXPECT_FALSE(rs.text(0, QStringLiteral("Name")).isEmpty()) << table.toStdString();
    }
    // Each schema table has been shown to have one row, so an equal total leaves no room for a row
    // naming a table outside the schema.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_TableInfo")).toInt(), tables.size());
}

TEST(CatalogueContent, BusinessTablesKeepTheIdsTheRightsEditorGrantsBy)
{
    // These ids are fixed values that rights refer to, so a reordered or renumbered catalogue
    // would attach existing grants to other tables. The numbers have gaps; a new table needs a new
    // id rather than a shift of these.
    const struct { const char *table; int id; const char *name; } cases[] = {
        {"U_CashIn", 1, "收款"},        {"U_Department", 3, "部门"},     {"U_Exchange", 4, "积分兑换"},
        {"U_ExchangeD", 5, "兑换明细"}, {"U_Family", 6, "家庭成员"},     {"U_Member", 7, "会员"},
        {"U_Personnel", 8, "人员"},     {"U_Point", 9, "积分"},          {"U_Product", 11, "商品"},
        {"U_ProductType", 12, "商品类型"}, {"U_Sale", 13, "消费"},      {"U_SaleP", 14, "消费明细"},
        {"U_Touch", 15, "联系记录"},    {"U_VIPType", 16, "会员卡等级"},
    };
    TestDatabase t;
    for (const auto &c : cases) {
        const tyke::ResultSet rs = t.select(QStringLiteral("SELECT ID, Name FROM S_TableInfo WHERE TableName = '%1'")
                                                .arg(QLatin1String(c.table)));
        ASSERT_EQ(rs.rowCount(), 1) << c.table;
        EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), c.id) << c.table;
        // The expected captions are Chinese and need fromUtf8; the Latin-1 conversion used for the
        // table names would garble them.
        EXPECT_EQ(rs.text(0, QStringLiteral("Name")), QString::fromUtf8(c.name)) << c.table;
    }
}

TEST(CatalogueContent, FieldKindsFollowTheMeaningOfTheColumn)
{
    // One or more sample columns for each kind that other code tells apart by number. Type 10, for
    // example, marks the fields that need a data list, and type 26 the date fields that analyses
    // may filter by. The names must match the schema exactly, so Mobel stays as spelled.
    const struct { const char *table; const char *field; int type; } cases[] = {
        {"U_Member", "Mobile", 5},       {"U_Member", "Tel", 6},           {"U_Member", "Area", 10},
        {"U_Member", "Personnel", 16},   {"U_Member", "Country", 20},      {"U_Member", "Province", 21},
        {"U_Member", "City", 22},        {"U_Member", "Sex", 23},          {"U_Member", "CreateDate", 26},
        {"U_Member", "Birthday", 27},    {"U_Member", "SaleNumber", 28},   {"U_Member", "Account", 29},
        {"U_Member", "VIPUse", 32},      {"U_Member", "Photo", 33},        {"U_Member", "ID", 1},
        {"U_Member", "GUID", 2},         {"U_Member", "Closed", 25},       {"U_CashIn", "Type", 10},
        {"U_Point", "Type", 10},         {"U_Touch", "Type", 10},          {"U_Product", "Spec", 10},
        {"U_Product", "Unit", 10},       {"U_Personnel", "Department", 12}, {"U_Personnel", "Mobel", 5},
        {"U_Sale", "Sales", 16},         {"U_Company", "Logo", 33},
    };
    TestDatabase t;
    for (const auto &c : cases) {
        const QVariant v = t.scalar(QStringLiteral("SELECT FieldType FROM S_FieldInfo WHERE TableName = '%1' AND FieldName = '%2'")
                                        .arg(QLatin1String(c.table), QLatin1String(c.field)));
        // A missing row gives a null value that converts to 0. No case expects 0, so a misspelt or
        // dropped field fails as well.
        EXPECT_EQ(v.toInt(), c.type) << c.table << "." << c.field;
    }
}

TEST(CatalogueContent, SecretsAndInternalColumnsNeverBecomeListColumns)
{
    TestDatabase t;
    for (const char *k : {"U_Member.Password", "U_Personnel.Password", "U_Member.GUID", "U_Member.IntroducerIDs"}) {
        // Splits at the dot, so U_Member.Password becomes the table U_Member and the field
        // Password.
        const QStringList parts = QString::fromLatin1(k).split(QLatin1Char('.'));
        const int list = t.scalar(QStringLiteral("SELECT List FROM S_FieldInfo WHERE TableName = '%1' AND FieldName = '%2'")
                                      .arg(parts[0], parts[1]))
                             .toInt();
        // The same border as in the first test: from 100 up a field counts as shown or queryable,
        // below it as internal. Raising the List value of one of these would put it into lists.
        EXPECT_LT(list, 100) << k;
    }
}

TEST(CatalogueContent, ListClassesMatchWhatTheUpdateBatchWritesAtEveryStart)
{
    TestDatabase t;
    // Exact values, because the update batch writes them again at each start. If the shipped
    // catalogue differed, a new database would change on its next start.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT List FROM S_FieldInfo WHERE TableName = 'U_Sale' AND FieldName = 'Code'")).toInt(), 101);
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT List FROM S_FieldInfo WHERE TableName = 'U_Member' AND FieldName = 'LunarBirthday'")).toInt(), 124);
}

TEST(CatalogueContent, ActionCaptionsTakenFromTheCatalogueReadAsTheRibbonExpects)
{
    TestDatabase t;
    // actVIPType and actProductType are captioned with these two display names.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SetName FROM S_FieldInfo WHERE TableName = 'U_Member' AND FieldName = 'VIPType'")).toString(),
              QStringLiteral("会员卡等级"));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT SetName FROM S_FieldInfo WHERE TableName = 'U_Product' AND FieldName = 'Type'")).toString(),
              QStringLiteral("商品类型"));
}

TEST(CatalogueContent, ImportWizardTargetsAreMemberAndProductFieldsOnly)
{
    TestDatabase t;
    // CanInput is compared with 0 rather than 1, so any non-zero stored form of true counts.
    const tyke::ResultSet rs = t.select(QStringLiteral(
        "SELECT TableName, FieldName, SetName, FieldType FROM S_FieldInfo WHERE CanInput <> 0 AND SetName <> ''"));
    QSet<QString> fields;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString table = rs.text(r, QStringLiteral("TableName"));
        EXPECT_TRUE(table == QLatin1String("U_Member") || table == QLatin1String("U_Product")) << table.toStdString();
        // ids, pictures and secrets are never typed in from a spreadsheet
        const int type = int(rs.integer(r, QStringLiteral("FieldType")));
        // The numbers are the kinds from FieldKindsFollowTheMeaningOfTheColumn: 1 for ID, 2 for
        // GUID, 25 for Closed and 33 for pictures.
        EXPECT_TRUE(type != 1 && type != 2 && type != 25 && type != 33) << rs.text(r, QStringLiteral("FieldName")).toStdString();
        fields.insert(key(table, rs.text(r, QStringLiteral("FieldName"))));
    }
    // The checks above would also pass with no importable fields at all; this list names the ones
    // the wizard cannot do without.
    for (const char *k : {"U_Member.Name", "U_Member.Mobile", "U_Member.VIPNO", "U_Member.Birthday", "U_Product.Name",
                          "U_Product.Price", "U_Product.Unit"})
        EXPECT_TRUE(fields.contains(QString::fromLatin1(k))) << k;
}

// The loader's own statement: needs the translator's + on text for FullFieldName.
TEST(CatalogueContent, TheFieldCatalogueStatementLoadsEveryDisplayedField)
{
    TestDatabase t;
    const tyke::ResultSet rs = t.select(QStringLiteral(
        "SELECT S_FieldInfo.ID, S_FieldInfo.TableName, S_FieldInfo.FieldName, S_FieldInfo.DefaultName, S_FieldInfo.SetName, "
        "S_FieldInfo.FieldType, S_FieldInfo.Mask, S_FieldInfo.CanNull, S_FieldInfo.CanRepeat, S_FieldInfo.CanCustomize, "
        "S_FieldInfo.Width, S_FieldInfo.List, S_FieldInfo.TableName + '.' + S_FieldInfo.FieldName AS FullFieldName, "
        "S_TableInfo.Name FROM S_FieldInfo INNER JOIN S_TableInfo ON S_FieldInfo.TableName = S_TableInfo.TableName WHERE "
        "(S_FieldInfo.DefaultName <> '') ORDER BY S_FieldInfo.TableName, S_FieldInfo.List "));
    // A field is lost if its DefaultName is empty or its table has no row in S_TableInfo, and
    // doubled if that table has two. Equal counts rule out such a loss or doubling on its own.
    EXPECT_EQ(rs.rowCount(), t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_FieldInfo")).toInt());
    QSet<QString> full;
    for (int r = 0; r < rs.rowCount(); ++r)
        full.insert(rs.text(r, QStringLiteral("FullFieldName")));
    // Checks the joined text itself: equal row counts say nothing about whether + put the table,
    // the dot and the field together.
    for (const char *k : {"U_Member.Area", "U_CashIn.Type", "U_Sale.Code", "S_City.City"})
        EXPECT_TRUE(full.contains(QString::fromLatin1(k))) << k;
}

TEST(CatalogueContent, MemberFastQueryAndCustomisationOfferTheFieldsStaffLookFor)
{
    TestDatabase t;
    // Types 1 and 2 (ID and GUID) fall out through FieldType > 2, Closed through 25 and pictures
    // through 33. Fields with a List of 100 or less are left out too, which covers the password.
    const tyke::ResultSet rs = t.select(QStringLiteral(
        "SELECT FieldName, SetName, FieldType FROM S_FieldInfo WHERE TableName = 'U_Member' AND List > 100 AND FieldType > 2 "
        "AND FieldType <> 25 AND FieldType <> 33 AND SetName <> '' ORDER BY List"));
    QStringList queryable;
    for (int r = 0; r < rs.rowCount(); ++r)
        queryable << rs.text(r, QStringLiteral("FieldName"));
    for (const char *f : {"Name", "Mobile", "VIPNO", "Birthday", "Area", "Personnel", "CreateDate", "Email", "City"})
        EXPECT_TRUE(queryable.contains(QLatin1String(f))) << f;
    for (const char *f : {"ID", "GUID", "Photo", "Password", "PersonnelID"})
        EXPECT_FALSE(queryable.contains(QLatin1String(f))) << f;
    // Depends on ORDER BY List above: Code must keep the lowest List value among the queryable
    // member fields.
    EXPECT_EQ(queryable.first(), QStringLiteral("Code")) << "catalogue order";
    // every table the customisation dialog offers has renameable fields; system tables have none
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_FieldInfo WHERE CanCustomize <> 0 AND List > 100 AND TableName LIKE 'S%'")).toInt(), 0);
    // A lower bound instead of an exact number, so adding a member field does not break the test.
    EXPECT_GT(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_FieldInfo WHERE CanCustomize <> 0 AND List > 100 AND TableName = 'U_Member'")).toInt(), 30);
}

// Statements alias columns by their display names, so two fields of one table must never share one.
TEST(CatalogueContent, DisplayNamesAreUniqueWithinATable)
{
    TestDatabase t;
    // Empty captions are left out of the grouping, since several internal fields of one table may
    // go without. The same caption in two different tables is allowed.
    const tyke::ResultSet rs = t.select(QStringLiteral(
        "SELECT TableName, SetName, COUNT(*) AS N FROM S_FieldInfo WHERE SetName <> '' GROUP BY TableName, SetName HAVING COUNT(*) > 1"));
    // Collects the offending table and caption pairs so that a failure names them instead of
    // giving a bare count.
    QStringList twice;
    for (int r = 0; r < rs.rowCount(); ++r)
        twice << rs.text(r, QStringLiteral("TableName")) + QLatin1Char('.') + rs.text(r, QStringLiteral("SetName"));
    EXPECT_EQ(rs.rowCount(), 0) << twice.join(QStringLiteral(", ")).toStdString();
}
