// Data lists, regions, saved queries, analyses and SMS settings of a new studio database.
#include "engine/SqlText.h"
#include "resources/StartingContent.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using tyke::ResultSet;
using tyke::test::TestDatabase;

TEST(StartingDataLists, EveryListKeyInUseHasShippedEntries)
{
    TestDatabase t;
    // ByUser holds the field a list belongs to, in Table.Field form. Some of these keys, such as
    // U_Touch.NextGoal, are used by name, so the catalogue check at the end of this test need not
    // reach them.
    for (const char *key : {"U_Member.Area", "U_CashIn.Type", "U_Point.Type", "U_Touch.Type", "U_Product.Spec", "U_Product.Unit",
                            "U_Touch.Touch", "U_Touch.NextGoal", "U_Member.Likes", "U_Member.Taboo"}) {
        const ResultSet rs = t.select(QStringLiteral("SELECT Name FROM S_CustomizeData WHERE ByUser = %1 ORDER BY List, Name ")
                                          .arg(tyke::sql::quote(QString::fromLatin1(key))));
        EXPECT_GE(rs.rowCount(), 3) << key;
    }
    // Shipped entries are marked so that the data-list dialog leaves them alone.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_CustomizeData WHERE System = 0")).toInt(), 0);
    // Looks for the same name twice within one list. Grouping by ByUser as well lets two different
    // lists share a name.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Name FROM S_CustomizeData GROUP BY ByUser, Name "
                                      "HAVING COUNT(*) > 1) AS Twice")).toInt(),
              0);
    // Every data-list field of the catalogue has its list.
    const ResultSet fields = t.select(QStringLiteral("SELECT TableName, FieldName FROM S_FieldInfo WHERE FieldType = 10"));
    // Without any such field the loop below would check nothing and still pass.
    ASSERT_GT(fields.rowCount(), 0);
    for (int r = 0; r < fields.rowCount(); ++r) {
        // Builds the list key from the catalogue row, so a field newly given type 10 fails here
        // until it gets entries of its own.
        const QString key = fields.text(r, QStringLiteral("TableName")) + QLatin1Char('.') + fields.text(r, QStringLiteral("FieldName"));
        EXPECT_GT(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_CustomizeData WHERE ByUser = ") + tyke::sql::quote(key)).toInt(), 0)
            << key.toStdString();
    }
}

TEST(StartingRegions, ProvincesAndCitiesOfChinaUnderBothColumnSets)
{
    TestDatabase t;
    // Takes the first row in display order, so China has to be the first country offered and not
    // merely be present.
    EXPECT_EQ(t.select(QStringLiteral("SELECT Name FROM S_Country ORDER BY List, Name ")).text(0, QStringLiteral("Name")),
              QStringLiteral("中国"));
    // the member editor's province list of a country
    const ResultSet provinces = t.select(QStringLiteral(
        "SELECT S_Province.Name FROM S_Country INNER JOIN S_Province ON S_Country.ID = S_Province.CountryID WHERE "
        "S_Country.Name = '中国' ORDER BY S_Province.List, S_Province.Name "));
    EXPECT_EQ(provinces.rowCount(), 34) << "31 provinces, regions and municipalities, Taiwan, Hong Kong and Macao";
    EXPECT_EQ(provinces.text(0, QStringLiteral("Name")), QStringLiteral("北京市"));

    // Includes places that do not fit the plain province and city pattern: municipalities listed
    // as their own city, a city administered directly by its province, Hong Kong and Taiwan.
    const struct { const char *province; const char *city; } cases[] = {
        {"广东省", "广州市"}, {"广东省", "深圳市"}, {"北京市", "北京市"}, {"重庆市", "重庆市"},
        {"湖北省", "仙桃市"}, {"新疆维吾尔自治区", "乌鲁木齐市"}, {"香港特别行政区", "九龙"}, {"台湾省", "台北市"},
    };
    for (const auto &c : cases) {
        // The first join stands in parentheses because Jet needs nested joins written that way.
        // The province is matched by name within its country, so the chain of ids from country to
        // city is tested too.
        const ResultSet cities = t.select(
            QStringLiteral("SELECT S_City.Name FROM (S_Country INNER JOIN S_Province ON S_Country.ID = S_Province.CountryID) "
                           "INNER JOIN S_City ON S_Province.ID = S_City.ProvinceID WHERE S_Province.Name = %1 AND "
                           "S_Country.Name = '中国' ORDER BY S_City.List, S_City.Name ")
                .arg(tyke::sql::quote(QString::fromUtf8(c.province))));
        QStringList names;
        for (int r = 0; r < cities.rowCount(); ++r)
            names << cities.text(r, QStringLiteral("Name"));
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.city))) << c.province << " / " << c.city;
        // These are grouping labels from administrative tables, not cities anyone would choose in
        // an address.
        EXPECT_FALSE(names.contains(QStringLiteral("市辖区"))) << c.province;
        // Joining the names first allows a search for part of a name; contains on the list itself
        // would match whole entries only.
        EXPECT_FALSE(names.join(QString()).contains(QStringLiteral("直辖县级"))) << c.province;
    }
    // the fast query reads the value columns under their own names
    for (const char *table : {"S_Country", "S_Province", "S_City"}) {
        // Drops the two leading characters S_, so S_City gives the column City, which has to
        // repeat what Name holds.
        const QString value = QString::fromLatin1(table).mid(2);
        // NULL needs its own condition, since a comparison of NULL with Name is not true and such
        // rows would go uncounted.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR %2 <> Name").arg(QLatin1String(table), value)).toInt(), 0)
            << table;
    }
    // A city without its province would be missing from the joined lists above without any error.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_City WHERE ProvinceID NOT IN (SELECT ID FROM S_Province)")).toInt(), 0);
    EXPECT_GT(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_City")).toInt(), 330);
}

// Two saved conditions use Jet date functions (MONTH, DATEDIFF, NOW): they run once the translator handles them.
TEST(StartingTreeView, TreeFilterRootAndSavedQueriesThatRun)
{
    TestDatabase t;
    // Saved queries hang under the node with id 2, so leaving out that parent finds the root
    // caption of the type tree alone.
    EXPECT_EQ(t.select(QStringLiteral("SELECT Name FROM S_TreeView WHERE TableName = 'U_ProductType' AND ParentID <> 2")).rowCount(), 1)
        << "the product list's type tree has its root caption";
    // Module stands in brackets so that it is read as a column name and not as a reserved word.
    const ResultSet saved = t.select(QStringLiteral("SELECT ID, Name, QuerySql, [Module], TableName FROM S_TreeView WHERE ParentID = 2"));
    ASSERT_GT(saved.rowCount(), 0);
    for (int r = 0; r < saved.rowCount(); ++r) {
        const QString sql = saved.text(r, QStringLiteral("QuerySql"));
        // The condition is pasted behind an existing WHERE clause. Without the leading AND it
        // would not join on, and without the final blank it would run into whatever follows.
        EXPECT_TRUE(sql.startsWith(QLatin1String("AND ")) && sql.endsWith(QLatin1Char(' '))) << sql.toStdString();
        EXPECT_FALSE(saved.text(r, QStringLiteral("Module")).isEmpty());
        // appended unchanged to the WHERE clause of a page on its table
        t.select(QStringLiteral("SELECT * FROM %1 WHERE (1 = 1) %2").arg(saved.text(r, QStringLiteral("TableName")), sql));
    }
}

TEST(StartingAnalyses, BuiltInIdsSitOnTheirPages)
{
    TestDatabase t;
    // Both ends of each range are included, so 100 to 112 means 13 analyses. The ids must have no
    // gaps.
    const struct { const char *module; int from; int to; } pages[] = {
        {"MemberAnalysis", 100, 112}, {"SaleAnalysis", 200, 209}, {"ListAnalysis", 1, 2}};
    for (const auto &p : pages) {
        for (int id = p.from; id <= p.to; ++id) {
            // Asks for module and id together, so an analysis filed under the wrong page returns
            // no row even if its id exists.
            const ResultSet rs = t.select(QStringLiteral(
                "SELECT Name, ID, ParentID, TableName, Visable, ChartType, ChartXY, DateQuery, FastQuery, MyQuery, SqlScript "
                "FROM S_Analysis WHERE (ParentID = 0) AND ([Module] = %1) AND ID = %2 ORDER BY List, ID ")
                                              .arg(tyke::sql::quote(QLatin1String(p.module)))
                                              .arg(id));
            ASSERT_EQ(rs.rowCount(), 1) << p.module << " " << id;
            EXPECT_FALSE(rs.text(0, QStringLiteral("Name")).isEmpty()) << id;
            EXPECT_FALSE(rs.text(0, QStringLiteral("TableName")).isEmpty()) << id << ": an empty table list gives WHERE (1 = 0)";
            EXPECT_TRUE(rs.text(0, QStringLiteral("SqlScript")).trimmed().isEmpty()) << id << ": the page composes it";
            const int chart = int(rs.integer(0, QStringLiteral("ChartType")));
            // ChartXY must be two entries parted by a comma unless Visable is 1;
            // StoredStatementsRunAsTheyStand uses the second as a column index.
            if (rs.integer(0, QStringLiteral("Visable")) != 1) {
                EXPECT_EQ(rs.text(0, QStringLiteral("ChartXY")).split(QLatin1Char(',')).size(), 2) << id;
            }
            // Both limits are allowed values, so -1 is accepted as well as the chart types from 0
            // up.
            EXPECT_TRUE(chart >= -1 && chart <= 7) << id;
        }
    }
}

TEST(StartingAnalyses, FilterListsNameCataloguedDateFieldsAndTables)
{
    TestDatabase t;
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, DateQuery, FastQuery, TableName FROM S_Analysis"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString id = rs.text(r, QStringLiteral("ID"));
        // Empty parts are skipped, so an analysis without date fields contributes no entries and
        // passes.
        for (const QString &entry : rs.text(r, QStringLiteral("DateQuery")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // An entry names either one field or a whole table. U_Member.CreateDate would need
            // exactly that field to be a listed date field, while U_Member alone needs at least
            // one such field in the table.
            const QString where = entry.contains(QLatin1Char('.'))
                ? QStringLiteral("TableName = %1 AND FieldName = %2")
                      .arg(tyke::sql::quote(entry.section(QLatin1Char('.'), 0, 0)), tyke::sql::quote(entry.section(QLatin1Char('.'), 1)))
                : QStringLiteral("TableName = ") + tyke::sql::quote(entry);
            EXPECT_GT(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_FieldInfo WHERE FieldType = 26 AND List > 100 AND ") + where).toInt(), 0)
                << "analysis " << id.toStdString() << " date entry " << entry.toStdString();
        }
        // Both columns hold comma-separated table names. A misspelt one would lead to a filter on
        // a table that does not exist.
        for (const QString &column : {QStringLiteral("FastQuery"), QStringLiteral("TableName")})
            for (const QString &table : rs.text(r, column).split(QLatin1Char(','), Qt::SkipEmptyParts))
                EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM S_TableInfo WHERE TableName = ") + tyke::sql::quote(table)).toInt(), 1)
                    << "analysis " << id.toStdString() << " " << column.toStdString() << " " << table.toStdString();
    }
}

TEST(StartingAnalyses, WhereClauseOfEachBuiltInAnalysisFitsTheTablesItsStatementReads)
{
    // the FROM part of each built-in statement that the page puts W after
    const struct { int id; const char *from; } cases[] = {
        {100, "U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID"},
        {101, "U_Member"}, {105, "U_Member, U_Sale"}, {110, "U_Member"},
        {200, "U_Sale"},
        {201, "U_Sale INNER JOIN U_SaleP ON U_Sale.ID = U_SaleP.MasterID"},
        {202, "U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID"},
        {203, "U_Personnel INNER JOIN U_Sale ON U_Personnel.ID = U_Sale.SalesID"},
        {205, "U_Personnel INNER JOIN U_SaleD ON U_Personnel.ID = U_SaleD.CameristID INNER JOIN U_Sale ON U_SaleD.MasterID = U_Sale.ID"},
        {206, "U_Sale INNER JOIN (U_SaleP INNER JOIN U_Product ON U_SaleP.NameID = U_Product.ID)  ON U_Sale.ID = U_SaleP.MasterID"},
        {207, "U_Sale INNER JOIN U_Product ON U_Sale.PackageID = U_Product.ID"},
        {208, "U_Product"}, {209, "U_Sale"},
        {1, "U_Sale INNER JOIN U_SaleP ON U_Sale.ID = U_SaleP.MasterID"},
        {2, "U_Exchange INNER JOIN U_ExchangeD ON U_Exchange.ID = U_ExchangeD.MasterID"},
    };
    TestDatabase t;
    for (const auto &c : cases) {
        const QString tables = t.scalar(QStringLiteral("SELECT TableName FROM S_Analysis WHERE ID = %1").arg(c.id)).toString();
        // The clause starts with a condition that is always true so each table can add its part
        // with AND. A list of U_Sale,U_SaleP gives WHERE (1 = 1) AND (U_Sale.Closed = 0) AND
        // (U_SaleP.Closed = 0).
        QString where = QStringLiteral("WHERE (1 = 1) ");
        for (const QString &table : tables.split(QLatin1Char(','), Qt::SkipEmptyParts))
            where += QStringLiteral("AND (") + table + QStringLiteral(".Closed = 0) ");
        // Running it is the test, and the count is ignored: a table in the list but not in the
        // FROM part leaves an unknown column and the statement cannot run.
        t.select(QStringLiteral("SELECT COUNT(*) AS N FROM ") + QLatin1String(c.from) + QLatin1Char(' ') + where);
    }
}

// Some stored statements use Jet date functions (MONTH, DATEDIFF, NOW): those run once the translator handles them.
TEST(StartingAnalyses, StoredStatementsRunAsTheyStand)
{
    TestDatabase t;
    // Gives the statements one open member with a birthday, an account and points, so that they do
    // not run on an empty member table alone.
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Birthday, Account, Point, Closed) VALUES (1, '张三', #2020-05-06#, 100, 5, 0)"));
    const ResultSet rs = t.select(QStringLiteral("SELECT ID, Name, SqlScript, ChartXY, Visable FROM S_Analysis WHERE SqlScript <> ''"));
    ASSERT_GE(rs.rowCount(), 3);
    for (int r = 0; r < rs.rowCount(); ++r) {
        tyke::ResultSet out;
        // Goes through the connection directly to get a success flag, so a failure is reported
        // with the analysis name and engine message and the loop continues.
        EXPECT_TRUE(t.conn().select(rs.text(r, QStringLiteral("SqlScript")), out))
            << rs.text(r, QStringLiteral("Name")).toStdString() << ": " << t.conn().lastError().message.toStdString();
        if (rs.integer(r, QStringLiteral("Visable")) != 1) {
            const QStringList xy = rs.text(r, QStringLiteral("ChartXY")).split(QLatin1Char(','));
            ASSERT_EQ(xy.size(), 2);
            if (out.columnCount() > 0) {
                // Column indexes count from 0, so the second entry has to be below the column
                // count: "0,1" needs at least two columns.
                EXPECT_LT(xy[1].toInt(), out.columnCount()) << rs.text(r, QStringLiteral("Name")).toStdString();
            }
        }
    }
}

TEST(StartingTrees, CardLevelsAndProductTypesAreWellFormedTreeNodes)
{
    TestDatabase t;
    for (const char *table : {"U_VIPType", "U_ProductType", "U_Department"}) {
        const ResultSet rs = t.select(QStringLiteral("SELECT ID, ParentID, Pedigree, Name, GUID FROM %1").arg(QLatin1String(table)));
        ASSERT_GT(rs.rowCount(), 0) << table;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const qint64 id = rs.integer(r, QStringLiteral("ID"));
            const qint64 parent = rs.integer(r, QStringLiteral("ParentID"));
            // A pedigree is the path of ids from the root with commas on both sides. A root with
            // id 5 has ",5,", and its child 7 has ",5,7,". For a child, the path of the parent is
            // read from the table, so a ParentID that points nowhere fails as well.
            const QString parentPedigree = parent == 0
                ? QStringLiteral(",")
                : t.scalar(QStringLiteral("SELECT Pedigree FROM %1 WHERE ID = %2").arg(QLatin1String(table)).arg(parent)).toString();
            EXPECT_EQ(rs.text(r, QStringLiteral("Pedigree")), parentPedigree + QString::number(id) + QLatin1Char(','))
                << table << " " << id;
            // 36 characters of a GUID and the two braces around it.
            EXPECT_EQ(rs.text(r, QStringLiteral("GUID")).size(), 38) << table << " " << id;
            EXPECT_FALSE(rs.text(r, QStringLiteral("Name")).isEmpty());
        }
    }
    // the member editor's card-level tree, top level
    const ResultSet levels = t.select(QStringLiteral(
        "SELECT Name, ID, ParentID, Pedigree, Discount, Times, Account, Credited, Exchange, Remark FROM U_VIPType WHERE (ParentID = 0) "));
    // The tree starts from nodes with ParentID 0, so without one it would show nothing even though
    // the table has rows.
    ASSERT_GT(levels.rowCount(), 0);
    for (int r = 0; r < levels.rowCount(); ++r) {
        const double discount = levels.number(r, QStringLiteral("Discount"));
        // 100 is allowed and 0 is not, so a level whose discount was left unset fails.
        EXPECT_TRUE(discount > 0 && discount <= 100) << levels.text(r, QStringLiteral("Name")).toStdString();
    }
}

TEST(StartingSms, SettingsOfTheMessageDatabase)
{
    QString error;
    // The message database has its own definition and is separate from the studio database, so it
    // is opened here directly instead of through TestDatabase.
    auto c = tyke::Connection::openInMemory(tyke::smsDatabaseDefinition(), &error);
    ASSERT_TRUE(c) << error.toStdString();
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT ID, PersonnelID, Relation, SetValue FROM S_OptionInfo WHERE (PersonnelID = 0) OR "
                                         "(PersonnelID = 1) ORDER BY PersonnelID "),
                          rs));
    // Rows come ordered by PersonnelID and insert replaces an earlier entry, so a setting of
    // person 1 overrides the common one stored under 0. Without the ORDER BY, either could win.
    QMap<QString, QString> settings;
    for (int r = 0; r < rs.rowCount(); ++r)
        settings.insert(rs.text(r, QStringLiteral("Relation")), rs.text(r, QStringLiteral("SetValue")));
    EXPECT_EQ(settings.value(QStringLiteral("AutoSendTime")), QStringLiteral("5"));
    EXPECT_EQ(settings.value(QStringLiteral("UseSendBirthday")), QStringLiteral("False"));
    // The word NULL is stored as text here; it is not a database NULL, which would read as
    // something else.
    EXPECT_EQ(settings.value(QStringLiteral("SendSaleTimes")), QStringLiteral("NULL")) << "immediately";
    // The placeholder has to match the display name of the member's name field, since it is filled
    // in by that caption.
    EXPECT_TRUE(settings.value(QStringLiteral("SendBirthdayMessage")).contains(QStringLiteral("[会员姓名]")));
    // no account exists yet, so no greeting account may be named
    EXPECT_FALSE(settings.contains(QStringLiteral("SendBirthdayAccount")));
    ResultSet accounts;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT ID FROM U_Account"), accounts));
    EXPECT_EQ(accounts.rowCount(), 0);
}
