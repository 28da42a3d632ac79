// A studio for the order tests: staff, a stock-kept product, a product without
// stock, a package with its lines and members, on a fresh database (in memory,
// or in a file that a second connection can open), and the order save's settings.
#pragma once
#include "engine/Database.h"
#include "orders/OrderCalc.h"
#include "orders/OrderLoad.h"
#include "orders/OrderSave.h"
#include "resources/StartingContent.h"
#include "engine/PgConnection.h"
#include "support/StudioEngines.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tyke::test {

// Every row of every table of the file, values with their stored type, to prove
// that a failed save left nothing behind.
inline QStringList everyTable(Connection &conn)
{
    // The SQLite API below needs a native handle, so a server connection is dumped through its own
    // queries and returns early.
    if (PgConnection *server = conn.serverConnection()) {
        // Each row as the server writes it, rows in a fixed order.
        QStringList out;
        for (const QString &t : server->tables()) {
            ResultSet rs;
            // Quoting keeps the case of the name, which PostgreSQL would otherwise fold to lower
            // case. A quote inside the name is doubled, so a"b becomes "a""b".
            const QString quoted = QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            // Casting the whole row to text makes one string of it, and ORDER BY 1 sorts by that
            // string. Without an order the server may return the same rows differently, and two
            // dumps of equal data would not compare equal.
            EXPECT_TRUE(server->selectNative(QStringLiteral("SELECT r::text FROM %1 AS r ORDER BY 1").arg(quoted), rs)) << t.toStdString();
            for (int i = 0; i < rs.rowCount(); ++i)
                out << t + QLatin1Char('|') + rs.value(i, 0).toString();
        }
        return out;
    }
    // The handle still belongs to the connection: it is not closed here, only the statements
    // prepared on it are finalized.
    sqlite3 *db = conn.nativeHandle();
    QStringList tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    // When preparing fails, SQLite sets the statement to null. The loop is then skipped, and
    // finalizing null does nothing.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    QStringList out;
    for (const QString &t : tables) {
        // Ordering by rowid makes two dumps comparable line by line.
        const QByteArray sql = QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(t).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type has to be read before the value: fetching a number as a blob converts
                // it, and the reported type is undefined after that.
                const int type = sqlite3_column_type(st, i);
                const QByteArray bytes(reinterpret_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                // The type code keeps equal-looking values apart: the integer 7 gives "1:7", the
                // text '7' gives "3:7" and NULL gives "5:". Blobs are written as hex because their
                // bytes need not be valid UTF-8.
                cells << QString::number(type) + QLatin1Char(':')
                        + (type == SQLITE_BLOB ? QString::fromLatin1(bytes.toHex()) : QString::fromUtf8(bytes));
            }
            out << t + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
    }
    return out;
}

// Turns a literal amount into Money for comparisons. A literal that does not parse is reported as
// a test failure, yet the call still returns, with a default Money.
inline Money money(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &out)) << text;
    return out;
}

// Owns one database with a known catalogue and offers helpers to read it, build orders, save them
// and load them again. The fixed IDs tie these together: the constructor stores the products that
// albumLine and printLine describe, so prices and codes must be changed in both places.
struct OrderStudio {
    static constexpr qint64 kStaff = 901;
    static constexpr qint64 kAlbum = 501;    // stock-kept, 10 in stock
    static constexpr qint64 kPrint = 502;    // not stock-kept
    static constexpr qint64 kPackage = 601;  // 3 shoots, two lines

    // Collects the messages of the database. Declared before it, so the list still exists while
    // the database is being destroyed.
    QStringList shown;
    std::unique_ptr<Database> database;
    QTemporaryDir dir;
    // Path for a second connection. Stays empty unless the studio was made on an SQLite file.
    QString file;

    // inFile: on a database file, so that a second connection can open it.
    explicit OrderStudio(bool inFile = false) : OrderStudio(Engine::Sqlite, inFile) {}
    // On the engine's studio (a server studio can always be opened again).
    explicit OrderStudio(Engine engine, bool inFile = false)
    {
        std::unique_ptr<Connection> c;
        // The engine is decided first, so inFile has no effect for a server studio.
        if (engine == Engine::Postgres) {
            QString why;
            c = serverStudio(&why);
            if (!c) {
                // A missing server is recorded as a failure, but an in-memory studio takes its
                // place. The inserts below then still have a connection to work on and the test
                // can end in an orderly way.
                ADD_FAILURE() << "no server studio: " << why.toStdString();
                c = freshMainConnection();
            }
        } else if (inFile) {
            file = dir.filePath(QStringLiteral("Tykeshot.db"));
            QString error;
            c = Connection::open(file, mainDatabaseDefinition(), nullptr, &error);
            EXPECT_TRUE(c) << error.toStdString();
        } else {
            c = freshMainConnection();
        }
        // The Database takes over the connection, so c is empty from here on and conn() is the way
        // to reach it. The callback holds this studio's address.
        database = std::make_unique<Database>(std::move(c), QStringLiteral("Tykeshot"), [this](const QString &m) { shown << m; });
        // With no members left, the first addMember gets ID 1, and the product tables hold just
        // the rows inserted below.
        exec(QStringLiteral("DELETE FROM U_Member"));
        exec(QStringLiteral("DELETE FROM U_Product"));
        exec(QStringLiteral("DELETE FROM U_ProductD"));
        exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (%1, 0, '王军')").arg(kStaff));
        // Stocks -1 means true: this album is kept in stock, with 10 pieces to start from.
        exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Code, Unit, Price, InPrice, Stocks, [Number], Package, TypeID) "
                            "VALUES (%1, 0, '杂志相册', 'CP01', '本', 880, 300, -1, 10, 0, 2)").arg(kAlbum));
        exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Code, Unit, Price, InPrice, Stocks, [Number], Package) "
                            "VALUES (%1, 0, '放大照片', 'CP02', '张', 30, 5, 0, 0, 0)").arg(kPrint));
        exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Price, InPrice, Package, Growing) "
                            "VALUES (%1, 0, '百天套系', 2000, 600, -1, 3)").arg(kPackage));
        // NameID links the line to its product. Together the two lines come to 880 + 20 × 30 =
        // 1480, which differs from the package's own price of 2000, so a test can tell the two
        // apart.
        exec(QStringLiteral("INSERT INTO U_ProductD (ID, Closed, MasterID, NameID, Code, Name, Unit, Price, [Number]) "
                            "VALUES (1, 0, %1, %2, 'CP01', '杂志相册', '本', 880, 1)").arg(kPackage).arg(kAlbum));
        exec(QStringLiteral("INSERT INTO U_ProductD (ID, Closed, MasterID, NameID, Code, Name, Unit, Price, [Number]) "
                            "VALUES (2, 0, %1, %2, 'CP02', '放大照片', '张', 30, 20)").arg(kPackage).arg(kPrint));
    }

    Database &db() { return *database; }
    Connection &conn() { return database->connection(); }
    // Kept as a void method because ASSERT_TRUE returns from the function it stands in and cannot
    // be used in a constructor. It leaves only exec: the caller goes on after a failed statement.
    void exec(const QString &sql)
    {
        ASSERT_TRUE(conn().execute(sql)) << sql.toStdString() << "\n  " << conn().lastError().message.toStdString();
    }
    QVariant scalar(const QString &sql)
    {
        ResultSet rs;
        EXPECT_TRUE(conn().select(sql, rs)) << sql.toStdString() << "\n  " << conn().lastError().message.toStdString();
        return rs.isEmpty() ? QVariant() : rs.value(0, 0);
    }
    // Takes what follows FROM, with or without a condition, for example "U_Sale WHERE ID = 1".
    qint64 count(const QString &fromWhere) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere).toLongLong(); }
    // The column name is put into the SQL as it stands, so callers pass a plain column name.
    Money memberMoney(qint64 id, const char *column)
    {
        return Money::fromVariant(scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id)));
    }
    double memberNumber(qint64 id, const char *column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id)).toDouble();
    }
    Money saleMoney(qint64 id, const char *column)
    {
        return Money::fromVariant(scalar(QStringLiteral("SELECT %1 FROM U_Sale WHERE ID = %2").arg(QLatin1String(column)).arg(id)));
    }
    double stock(qint64 product = kAlbum)
    {
        return scalar(QStringLiteral("SELECT [Number] FROM U_Product WHERE ID = %1").arg(product)).toDouble();
    }

    // A stored member; extra columns and values as "Col1, Col2" and "v1, v2".
    qint64 addMember(const QString &name, const QString &cols = {}, const QString &vals = {})
    {
        // MAX over an empty table is NULL, which reads as 0, so the first member gets ID 1.
        const qint64 id = scalar(QStringLiteral("SELECT MAX(ID) FROM U_Member")).toLongLong() + 1;
        // The mobile number is 139 followed by the ID padded to eight digits: member 1 gets
        // 13900000001, so two members do not share a number by accident. The name and the extra
        // values go in unescaped, so a name must not hold an apostrophe and text values must bring
        // their own quotes.
        exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile%1) VALUES (%2, 0, '%3', '139%4'%5)")
                 .arg(cols.isEmpty() ? QString() : QStringLiteral(", ") + cols)
                 .arg(id)
                 .arg(name)
                 .arg(id, 8, 10, QLatin1Char('0'))
                 .arg(vals.isEmpty() ? QString() : QStringLiteral(", ") + vals));
        return id;
    }

    // The settings a save runs under, returned by value so that a test can alter single fields.
    // The user is the stored staff member, and today is the date newOrder gives its orders.
    OrderSaveSettings settings(OrderStage stage = OrderStage::List)
    {
        OrderSaveSettings s;
        s.stage = stage;
        s.userId = kStaff;
        s.userName = QStringLiteral("王军");
        s.today = QDate(2026, 6, 15);
        s.accountShown = true;
        s.creditShown = true;
        s.captions = OrderCaptions{QStringLiteral("会员姓名"), QStringLiteral("单号"), QStringLiteral("消费明细")};
        return s;
    }

    // One line of the stored album, ready for an order. Its amount is not set here;
    // RecalcLineAmounts works it out once the line is in the model.
    static OrderLine albumLine(double number = 1)
    {
        OrderLine l;
        l.productId = kAlbum;
        l.typeId = 2;
        l.code = QStringLiteral("CP01");
        l.name = QStringLiteral("杂志相册");
        l.unit = QStringLiteral("本");
        l.stocks = true;
        l.number = number;
        // Money counts in ten-thousandths, so 880 is 8,800,000 units.
        l.price = Money::fromUnits(880 * 10000);
        l.unitInPrice = Money::fromUnits(300 * 10000);
        return l;
    }
    // The counterpart that is not stock-kept: stocks stays at its default, so saving this line can
    // be compared with saving albumLine.
    static OrderLine printLine(double number = 1)
    {
        OrderLine l;
        l.productId = kPrint;
        l.code = QStringLiteral("CP02");
        l.name = QStringLiteral("放大照片");
        l.unit = QStringLiteral("张");
        l.number = number;
        l.price = Money::fromUnits(30 * 10000);
        l.unitInPrice = Money::fromUnits(5 * 10000);
        return l;
    }

    // A new order of a free selection with one shoot and one album; memberId 0: a new member.
    OrderModel newOrder(qint64 memberId = 0, const QString &code = QStringLiteral("NO2026061501"))
    {
        OrderModel o;
        // Order ID 0 loads the member without an existing order. The load runs in the Reserve
        // stage, so the stage is set to List afterwards; save(o) takes its settings from that
        // field.
        if (memberId) {
            LoadOrder(conn(), OrderStage::Reserve, memberId, 0, &o);
            o.stage = OrderStage::List;
        } else {
            o.member.fields.name = QStringLiteral("张伟");
            o.member.fields.childName = QStringLiteral("张子涵");
            o.member.fields.mobile = QStringLiteral("13912345678");
            o.member.fields.createDate = QDate(2026, 6, 15);
        }
        o.header.code = code;
        o.header.package = freeSelectionName();
        o.header.salesId = kStaff;
        o.header.sales = QStringLiteral("王军");
        o.header.createDate = QDate(2026, 6, 15);
        o.shoots << OrderShoot{};
        o.lines << albumLine();
        // The order of these steps matters: the line amounts come first, then the standard money,
        // and only then can the payable amount copy it. A test that changes lines afterwards has
        // to run the steps again.
        RecalcLineAmounts(o);
        RecalcStandardMoney(o);
        o.header.accountPayable = o.header.standardMoney;
        return o;
    }

    // Works on the caller's model, which SaveOrder may change. Whether the save succeeds or is
    // refused, no transaction may be left open, otherwise later statements of the test would run
    // inside it.
    OrderSaveResult save(OrderModel &o, const OrderSaveSettings &s)
    {
        const OrderSaveResult r = SaveOrder(db(), o, s);
        EXPECT_EQ(conn().transactionDepth(), 0);
        return r;
    }
    // Uses the order's own stage, so settings and model agree.
    OrderSaveResult save(OrderModel &o) { return save(o, settings(o.stage)); }

    // The order loaded again, as the editor would find it after a save.
    OrderModel reload(qint64 memberId, qint64 orderId, OrderStage stage = OrderStage::List)
    {
        // Starts from an empty model, so a value that the save did not write cannot be hidden by
        // what the saved model still holds in memory.
        OrderModel o;
        const OrderLoadResult r = LoadOrder(conn(), stage, memberId, orderId, &o);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return o;
    }
};

} // namespace tyke::test
