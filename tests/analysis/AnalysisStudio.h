// A small studio whose analyses are worked out by hand: five members (one closed),
// three staff, five orders with product lines and shoots, products and packages,
// one exchange voucher. The clock stands at 2026-06-15 10:30.
#pragma once
#include "engine/Database.h"
#include "engine/JetDate.h"
#include "catalogue/TCatalogue.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Readable Chinese in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tyke::test {

// Builds a database, its catalogue and its rights, then fills in the rows. Each part refers to the
// ones declared before it, and C++ destroys members in reverse order, so the database is closed
// before its temporary folder is removed. Tests quote sums and counts of these rows, so a changed
// row changes expected values in several test files.
struct AnalysisStudio {
    QTemporaryDir dir;
    // What the database reports through its callback. Declared before db, so it is still there
    // while db is being destroyed.
    QStringList messages;
    std::unique_ptr<Database> db;
    std::unique_ptr<TCatalogue> catalogue;
    std::unique_ptr<TRightControl> rights;

    // onFile: a database file (readers on other threads open it too); else in memory.
    explicit AnalysisStudio(bool onFile = false)
    {
        QString error;
        std::unique_ptr<Connection> c = onFile
            ? Connection::open(dir.filePath(QStringLiteral("Tykeshot.db")), mainDatabaseDefinition(), nullptr, &error)
            : Connection::openInMemory(mainDatabaseDefinition(), &error);
        // A constructor cannot use ASSERT, so the failure is recorded and db, catalogue and rights
        // stay null.
        if (!c) {
            ADD_FAILURE() << "cannot build the studio: " << error.toStdString();
            return;
        }
        // Day counts and filters such as "this year" depend on the present date. With the clock
        // fixed, a last purchase on 2026-05-01 is 45 days back on whatever day the tests run.
        c->clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        // The connection belongs to the database from here on and is reached through
        // db->connection().
        db = std::make_unique<Database>(std::move(c), QStringLiteral("Tykeshot"), [this](const QString &m) { messages << m; });
        catalogue = std::make_unique<TCatalogue>(*db);
        EXPECT_TRUE(catalogue->LoadTableCatalogue());
        EXPECT_TRUE(catalogue->LoadRelationCatalogue());
        EXPECT_TRUE(catalogue->LoadFieldCatalogue());
        rights = std::make_unique<TRightControl>(*db, *catalogue);
        // Comes last because the inserts go through exec(), which needs db.
        fill();
    }

    // A failing statement marks the test as failed, with the SQL and the engine's message, but
    // does not stop it. Later failures may follow from the first one reported.
    void exec(const QString &sql)
    {
        if (!db->connection().execute(sql))
            ADD_FAILURE() << "statement failed: " << sql.toStdString() << "\n  " << db->connection().lastError().message.toStdString();
    }

    // Signs the person in with a query group of the given scope ("0", "-3", ...), rights on.
    void signInWithScope(qint64 person, const QString &scope)
    {
        // Query group 4 is rewritten for the purpose, so calling this twice gives both persons the
        // second scope. The scope goes into the SQL between quotes and must not contain one
        // itself.
        exec(QStringLiteral("UPDATE S_QueryGroup SET QueryGroup = '%1' WHERE ID = 4").arg(scope));
        exec(QStringLiteral("UPDATE U_Personnel SET WorkID = 1, QueryID = 4, ViewID = 1 WHERE ID = %1").arg(person));
        // Rights are read from the tables, so this has to follow the two updates.
        EXPECT_TRUE(rights->LoadRights(person, true));
    }

private:
    void fill()
    {
        // Staff: 1 admin (shipped), 2 小王 and 3 小李 of the first department.
        exec(QStringLiteral("UPDATE U_Personnel SET Royalty = NULL WHERE ID = 1"));
        // These ids return as SalesID, PersonnelID, DresserID and CameristID in the rows below.
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name, Sex, CardNo, Royalty, DepartmentID, Department) "
                            "VALUES (2, 0, '小王', '女', 'C002', 0.05, 1, '总店')"));
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name, Sex, CardNo, Royalty, DepartmentID, Department) "
                            "VALUES (3, 0, '小李', '男', 'C003', 0.1, 1, '总店')"));
        // Members (VIP types 1 普通, 2 银卡, 3 金卡, 4 钻石 are shipped).
        const char *members[] = {
            "1, 0, '张一', '张小一', 3, '金卡会员', 2, '小王', '女', 3, '虎', '天河区', 0, #2026-01-10#, 365, #2026-01-10#, "
            "#2026-01-01#, #2026-05-01#, 2",
            "2, 0, '李二', '李小二', 3, '金卡会员', 3, '小李', '男', 5, '龙', '越秀区', 1, #2025-01-20#, 365, #2025-01-20#, "
            "#2025-03-02#, #2026-03-02#, 5",
            "3, 0, '王三', '王小三', 2, '银卡会员', 2, '小王', '女', 3, '虎', '天河区', 1, #2026-03-05#, 100, #2026-03-05#, "
            "#2025-12-31#, #2025-12-31#, 1",
            "4, -1, '赵四', '赵小四', 2, '银卡会员', 2, '小王', '男', 4, '兔', '海珠区', 0, #2024-05-05#, 365, #2024-05-05#, "
            "NULL, NULL, 0",
            "5, 0, '钱五', '钱小五', 1, '普通会员', 3, '小李', '男', 2, '蛇', NULL, 2, #2026-06-01#, 18, #2026-06-01#, "
            "NULL, NULL, 0",
        };
        // The values stand in the order of the columns named here, so the two must be changed
        // together. In Jet's manner -1 is true, which makes 赵四 the closed member, and dates stand
        // between # signs. Purchase dates and SaleNumber are written by hand and not derived from
        // the orders: 李二 has 5 there but one order.
        for (const char *m : members)
            exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, ChildName, VIPTypeID, VIPType, PersonnelID, Personnel, "
                                "Sex, Age, Horoscope, Area, IntroducerID, VIPDate, Times, CreateDate, FirstBuyDate, "
                                "LatestBuyDate, SaleNumber) VALUES (")
                 + QString::fromUtf8(m) + QLatin1Char(')'));
        // Products: packages 10 and 11, album 20 and frame 21 in stock, disc 22 not kept in stock.
        const char *products[] = {
            "10, 0, '豪华套系', '套系', 1, -1, 0, 0, 1000, 300",
            "11, 0, '经典套系', '套系', 1, -1, 0, 0, 2500, 800",
            "20, 0, '水晶相册', '相册', 2, 0, -1, 3, 600, 200",
            "21, 0, '实木相框', '相框摆台', 3, 0, -1, 10, 2500, 1000",
            "22, 0, '数码光盘', '数码光盘', 5, 0, 0, 0, 50, 5",
        };
        // [Number] is in brackets because it is a reserved word in Jet SQL. Package and Stocks are
        // yes/no values with -1 for yes.
        for (const char *p : products)
            exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Type, TypeID, Package, Stocks, [Number], Price, InPrice) "
                                "VALUES (")
                 + QString::fromUtf8(p) + QLatin1Char(')'));
        // Orders: 5 is the closed member's; seller, dresser, package, money to the cent.
        const char *sales[] = {
            "1, 0, 1, '张一', 2, '小王', 3, 10, '豪华套系', #2026-01-15 11:00:00#, 1000.5, 800, 300.25, 700.25",
            "2, 0, 1, '张一', 3, '小李', NULL, NULL, NULL, #2026-03-20 15:00:00#, 199.99, 199.99, 50, 149.99",
            "3, 0, 2, '李二', 2, '小王', 2, 11, '经典套系', #2026-03-02 09:00:00#, 2500, 2000, 1000, 1500",
            "4, 0, 3, '王三', 3, '小李', NULL, NULL, NULL, #2025-12-31 18:00:00#, 88.88, 88.88, 10, 78.88",
            "5, 0, 4, '赵四', 2, '小王', NULL, 10, '豪华套系', #2026-02-10 10:00:00#, 5000, 5000, 1000, 4000",
        };
        // In each row GrossProfit is AccountPayable less Cost: order 1 has 1000.5 - 300.25 =
        // 700.25. AccountPaid is lower than AccountPayable in orders 1 and 3, so an analysis that
        // takes the wrong one of the two gives a different sum.
        for (const char *s : sales)
            exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, NameID, Name, SalesID, Sales, DresserID, PackageID, Package, "
                                "CreateDate, AccountPayable, AccountPaid, Cost, GrossProfit) VALUES (")
                 + QString::fromUtf8(s) + QLatin1Char(')'));
        // The lines agree with their orders: those of order 1 come to 600.5 + 400 = 1000.5, with
        // costs of 200 + 100.25 = 300.25. Orders 4 and 5 have none, so sums over lines give
        // 3700.49 and sums over orders 8789.37.
        const char *lines[] = {
            "1, 0, 1, 20, 2, 0, '水晶相册', 1, 600, 600.5, 200",
            "2, 0, 1, 10, 1, -1, '豪华套系', 1, 400, 400, 100.25",
            "3, 0, 2, 20, 2, 0, '水晶相册', 1, 199.99, 199.99, 50",
            "4, 0, 3, 21, 3, 0, '实木相框', 1, 2500, 2500, 1000",
        };
        for (const char *l : lines)
            exec(QStringLiteral("INSERT INTO U_SaleP (ID, Closed, MasterID, NameID, TypeID, IsPackage, Name, [Number], Price, "
                                "Amount, InPrice) VALUES (")
                 + QString::fromUtf8(l) + QLatin1Char(')'));
        // Shoots: order 1 by two photographers, order 3 by one.
        exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist) VALUES (1, 0, 1, 2, '小王')"));
        // The second shoot of order 1: a statement joining orders to shoots meets this order twice
        // and would count its money double.
        exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist) VALUES (2, 0, 1, 3, '小李')"));
        exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist) VALUES (3, 0, 3, 2, '小王')"));
        // One exchange voucher with two lines.
        exec(QStringLiteral("INSERT INTO U_Exchange (ID, Closed, NameID, Name, SalesID, Sales, CreateDate, Point) "
                            "VALUES (1, 0, 1, '张一', 2, '小王', #2026-06-10 10:00:00#, 150)"));
        exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, Closed, MasterID, Name, [Number], Point, Amount) "
                            "VALUES (1, 0, 1, '相框', 1, 100, 100)"));
        // Two pieces at 25 points make 50, which with the 100 of the first line gives the
        // voucher's 150.
        exec(QStringLiteral("INSERT INTO U_ExchangeD (ID, Closed, MasterID, Name, [Number], Point, Amount) "
                            "VALUES (2, 0, 1, '钥匙扣', 2, 25, 50)"));
    }
};

// A result row as "a|b|c": NULL empty, numbers without trailing zeros, dates as yyyy-MM-dd.
inline QString rowText(const ResultSet &rs, int r, int firstColumn = 0)
{
    QStringList cells;
    for (int c = firstColumn; c < rs.columnCount(); ++c) {
        // NULL is tested first, because a NULL value can still carry a type and would otherwise be
        // printed as a number or a date.
        const QVariant v = rs.value(r, c);
        if (!v.isValid() || v.isNull())
            cells << QString();
        else if (v.typeId() == QMetaType::QDateTime)
            cells << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        else if (v.typeId() == QMetaType::Double) {
            // Four decimals hide the rounding noise of doubles. 8500.5 becomes "8500.5000" and is
            // cut to "8500.5".
            QString n = QString::number(v.toDouble(), 'f', 4);
            // Cutting stops once the point is gone: "100.0000" shrinks to "100." and then to
            // "100", whose own zeros must stay.
            while (n.contains(QLatin1Char('.')) && (n.endsWith(QLatin1Char('0')) || n.endsWith(QLatin1Char('.'))))
                n.chop(1);
            cells << n;
        } else
            cells << v.toString();
    }
    return cells.join(QLatin1Char('|'));
}

// One text per row in the order of the result, so a whole result compares with a QStringList in
// one check. Columns before firstColumn are left out; a result without rows gives an empty list.
inline QStringList rowTexts(const ResultSet &rs, int firstColumn = 0)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rowText(rs, r, firstColumn);
    return out;
}

} // namespace tyke::test
