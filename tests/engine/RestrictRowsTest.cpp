// A connection can hide the rows of a table outside a set of values of one column
// from every statement it runs (a person's data scope on a reading connection).
#include "support/StudioEngines.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {

void addSales(test::TestDatabase &t)
{
    // The seller and the amount are kept as text because they are pasted into the statement
    // unquoted; that lets row 4 have a real NULL as its SalesID.
    const struct { int id; const char *sales; const char *pay; } rows[] = {
        {1, "5", "10.5"}, {2, "5", "20.25"}, {3, "7", "100"}, {4, "NULL", "1000"}};
    // The first arg() fills %1 in all three places, so row 3 gets ID 3, NameID 3 and the date
    // #2026-03-03#. The day is written as 0%1, which holds for IDs of one digit.
    for (const auto &r : rows)
        t.exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, SalesID, NameID, AccountPayable, CreateDate) "
                              "VALUES (%1, 0, %2, %1, %3, #2026-03-0%1#)")
                   .arg(r.id)
                   .arg(QLatin1String(r.sales), QLatin1String(r.pay)));
    // Members 1 to 4 match the NameID of the sales one to one, so a join yields as many rows as
    // there are visible sales.
    for (int id = 1; id <= 4; ++id)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, PersonnelID) VALUES (%1, 0, 'm%1', 9)").arg(id));
}

class RestrictRows : public test::OnEachEngine {};

} // namespace

TYKE_ON_EACH_ENGINE(RestrictRows);

TEST_P(RestrictRows, EveryStatementSeesOnlyTheAllowedRows)
{
    auto made = studio();
    ASSERT_TRUE(made);
    test::TestDatabase &t = *made;
    addSales(t);
    Connection &c = t.conn();
    // Of the four sales, rows 1 and 2 belong to seller 5 and stay visible. Row 3 belongs to 7 and
    // row 4 to nobody.
    ASSERT_TRUE(c.restrictRows(QStringLiteral("U_Sale"), QStringLiteral("SalesID"), {5}))
        << c.lastError().message.toStdString();
    EXPECT_EQ(c.restrictedTables(), QStringList{QStringLiteral("U_Sale")});

    // The table is reached directly, through a join, in a subquery and in a comma list, and must
    // shrink to two rows in each form. The visible amounts are 10.5 + 20.25 = 30.75; one hidden
    // row leaking in would add 100 or 1000.
    const struct { const char *sql; QVariant expected; } cases[] = {
        {"SELECT COUNT(*) FROM U_Sale", 2},
        {"SELECT SUM(AccountPayable) FROM U_Sale", 30.75},
        {"SELECT COUNT(*) FROM U_Member INNER JOIN U_Sale ON U_Member.ID = U_Sale.NameID", 2},
        {"SELECT COUNT(*) FROM U_Member WHERE ID IN (SELECT NameID FROM U_Sale)", 2},
        {"SELECT COUNT(*) FROM U_Member, U_Sale WHERE U_Member.ID = U_Sale.NameID", 2},
        // A table without a restriction is untouched.
        {"SELECT COUNT(*) FROM U_Member", 4},
    };
    // Comparing as doubles lets counts and amounts share one table of cases; 30.75 has an exact
    // binary form, so plain equality holds.
    for (const auto &k : cases)
        EXPECT_EQ(t.scalar(QString::fromLatin1(k.sql)).toDouble(), k.expected.toDouble()) << k.sql;

    // Column kinds are those of the table: dates read as dates, money as money.
    ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT CreateDate, AccountPayable FROM U_Sale ORDER BY ID"), rs));
    // The restriction must not cost the column its type: a date that came back as bare text would
    // fail here.
    EXPECT_EQ(rs.value(0, 0).typeId(), QMetaType::QDateTime);
    EXPECT_EQ(c.columnKind(QStringLiteral("U_Sale"), QStringLiteral("AccountPayable")), ColumnKind::Money);

    // Reading through a restricted table never writes through it.
    EXPECT_FALSE(c.execute(QStringLiteral("DELETE FROM U_Sale")));

    ASSERT_TRUE(c.liftRestriction(QStringLiteral("U_Sale")));
    EXPECT_TRUE(c.restrictedTables().isEmpty());
    // Four rows again also proves that the refused DELETE above took away neither the visible nor
    // the hidden ones.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale")).toInt(), 4);
}

TEST_P(RestrictRows, AnEmptySetHidesEverythingAndARestrictionCanBeReplaced)
{
    auto made = studio();
    ASSERT_TRUE(made);
    test::TestDatabase &t = *made;
    addSales(t);
    Connection &c = t.conn();
    ASSERT_TRUE(c.restrictRows(QStringLiteral("U_Sale"), QStringLiteral("SalesID"), {}));
    // An empty set means that no row is allowed, not that there is no restriction.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale")).toInt(), 0);
    // Set without lifting the earlier restriction first: the new set takes its place. Rows 1, 2
    // and 3 match 5 or 7, while the NULL of row 4 matches no value.
    ASSERT_TRUE(c.restrictRows(QStringLiteral("U_Sale"), QStringLiteral("SalesID"), {5, 7}));
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale")).toInt(), 3) << "NULL is nobody's";
}

TEST_P(RestrictRows, NamesThatAreNotPlainAreRefused)
{
    auto made = studio();
    ASSERT_TRUE(made);
    test::TestDatabase &t = *made;
    addSales(t);
    Connection &c = t.conn();
    // A second statement, a space, an empty name and a name already in quotes are each refused,
    // although the last one names a table that exists.
    for (const char *table : {"U_Sale; DROP TABLE U_Member", "U Sale", "", "\"U_Sale\""})
        EXPECT_FALSE(c.restrictRows(QString::fromLatin1(table), QStringLiteral("SalesID"), {5})) << table;
    // The column name is held to the same rule. Placed inside a condition, this text would close
    // the bracket and add a part that is true for every row.
    EXPECT_FALSE(c.restrictRows(QStringLiteral("U_Sale"), QStringLiteral("SalesID) OR (1=1"), {5}));
    EXPECT_TRUE(c.restrictedTables().isEmpty());
    // The member table still being there shows that the DROP in the first name was not carried
    // out.
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member")).toInt(), 4);
}
