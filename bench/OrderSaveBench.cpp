// The order save as the order editor runs it (SaveOrder: checks, every read and
// ID inside one BEGIN IMMEDIATE transaction, rows, header and booking) for a new
// order of a stored member with 3 shoots, 8 lines and 300 photos, against the
// same reads and writes hand-written for SQLite; and loading an order of 50
// lines and 300 photos (LoadOrder) against the same selects read into the same
// model by hand.
#include "BenchCases.h"
#include "BenchStudio.h"

#include "orders/OrderLoad.h"
#include "orders/OrderSave.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace tyke::bench {

namespace {

// Fixed rather than read from the clock, so the engine (through saveSettings) and rawSave store
// the same day on every run and savedRows can compare the dates.
const QDate kToday(2026, 6, 15);
// Photos per order, for the saves and for the order that is loaded; verifyOrderSave also checks
// the loaded photo count against it.
constexpr int kPhotos = 300;

// What differs from one save to the next; everything else in modelFor is constant, which is what
// makes rows from two different rounds comparable.
struct SaveInput {
    long long member = 0;
    QString code;
    long long products[8] = {};
};

// Members and products the saves use, drawn the same way for both sides.
class SaveRounds {
public:
    // Reads the highest IDs once, so next() needs no query. Until it has run, both limits are 1
    // and next() yields member 1 and product 1 throughout. It leaves m_round alone, so codes do
    // not start over.
    void init()
    {
        BenchStudio &s = BenchStudio::instance();
        // At least 1, because next() takes a remainder by this number and an empty table would
        // otherwise divide by zero.
        m_members = std::max(1LL, s.maxId("U_Member"));
        m_lastProduct = s.maxId("U_Product");
    }
    SaveInput next()
    {
        SaveInput in;
        // Steps through the IDs 1 to m_members with a prime stride, so neighbouring rounds hit
        // members far apart. With 5000 members, rounds 0, 1 and 2 give 1, 2920 (7919 % 5000 + 1)
        // and 839. No member repeats before all have been drawn, unless the count is a multiple of
        // 7919.
        in.member = 1 + (m_round * 7919) % m_members;
        // The round padded to eight digits, so round 12 gives BS00000012. Each draw in a process
        // gets its own code, which the saves need because they refuse a code that is already
        // taken.
        in.code = QStringLiteral("BS%1").arg(m_round, 8, 10, QLatin1Char('0'));
        // Picks from the last 18 products, three apart, clamped to 1 when there are fewer. With a
        // highest ID of 100, round 0 gives 83, 86, 89, 92, 95, 98 and then 83 and 86 again, since
        // 6 * 3 % 18 is back at 0. One product may therefore appear on two lines of an order.
        for (int i = 0; i < 8; ++i)
            in.products[i] = std::max(1LL, m_lastProduct - 17 + (m_round + i * 3) % 18);
        ++m_round;
        return in;
    }

private:
    // m_round only grows, in next(); it is shared by the checks and all save cases through
    // rounds().
    long long m_members = 1, m_lastProduct = 1, m_round = 0;
};

SaveRounds &rounds()
{
    // One sequence for the whole process. Engine and raw side draw from it in turn, so they never
    // save under the same code.
    static SaveRounds r;
    return r;
}

// Code, name, specification, unit and price of each line, in the order modelFor reads the columns.
// The texts are UTF-8, and the price stays text until moneyOf parses it.
const char *const kLines[8][5] = {
    {"CP0007", "杂志相册", "12寸", "本", "880"}, {"CP0008", "皮质相册", "14寸", "本", "1280"},
    {"CP0010", "水晶摆台", "7寸", "个", "198"},  {"CP0012", "实木框画", "16寸", "幅", "398"},
    {"CP0014", "精修入册照片", "", "张", "30"}, {"CP0015", "放大照片", "10寸", "张", "68"},
    {"CP0020", "台历", "A5", "本", "168"},      {"CP0023", "马克杯", "", "个", "58"},
};

Money moneyOf(const char *text) { Money m; Money::parse(QString::fromLatin1(text), &m); return m; }

// The editor's model of a new order for a stored member (nothing of the member changed).
OrderModel modelFor(const SaveInput &in, int photos)
{
    // Builds everything in memory without touching the database, so the benchmark cases can do it
    // while the timer is paused.
    OrderModel o;
    o.member.id = in.member;
    o.member.fields.name = QStringLiteral("张伟");
    // Copied after the last field is set, so the two copies agree; RawLoader::load does the same
    // once it has read a member.
    o.member.loaded = o.member.fields;
    OrderHeader &h = o.header;
    h.code = in.code;
    h.package = QStringLiteral("自选");
    h.salesId = 3;
    h.sales = QStringLiteral("王军");
    h.createDate = kToday;
    h.remark = QStringLiteral("周末拍摄");
    const char *times[3] = {"2026-06-20 14:30", "2026-09-20 10:00", "2026-12-20 15:30"};
    for (const char *t : times) {
        OrderShoot sh;
        sh.operatorId = 3;
        sh.operatorName = QStringLiteral("王军");
        sh.cameristId = 5;
        sh.camerist = QStringLiteral("李娜");
        // The pattern has to match the texts above exactly. A mismatch gives an invalid QDateTime,
        // which rawSave would store as NULL.
        sh.reserveDate = QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm"));
        o.shoots << sh;
    }
    for (int i = 0; i < 8; ++i) {
        OrderLine l;
        l.productId = in.products[i];
        l.typeId = 2;
        l.code = QString::fromUtf8(kLines[i][0]);
        l.name = QString::fromUtf8(kLines[i][1]);
        l.spec = QString::fromUtf8(kLines[i][2]);
        l.unit = QString::fromUtf8(kLines[i][3]);
        // Only the last two lines are stock goods, so an order triggers the stock update in
        // rawSave twice.
        l.stocks = i >= 6;
        l.number = i == 4 ? 20 : 1;
        l.price = moneyOf(kLines[i][4]);
        l.discount = 95;
        // Unit cost is three tenths of the price, so 880 gives 264.
        l.unitInPrice = Money::fromUnits(l.price.units() * 3 / 10);
        o.lines << l;
    }
    // Names run from IMG_0001 to IMG_0300 for 300 photos. Every fifth photo is selected (60 of
    // them) and every seventh has a remark (43, counting photo 0). The leading 0 is the ID, which
    // a photo has only once it is stored.
    for (int i = 0; i < photos; ++i)
        o.photos << OrderPhoto{0, QStringLiteral("D:/Photos/2026/06/15/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')),
                               i % 5 == 0, false, i % 7 == 0 ? QStringLiteral("精修") : QString()};
    // The recalculations come before the payable amount, which is derived from the standardMoney
    // they leave in the header.
    RecalcLineAmounts(o);
    RecalcStandardMoney(o);
    h.accountPayable = h.standardMoney - Money::fromUnits(1000000);
    // Cash is the only money paid. rawSave relies on that: it takes the cash as the whole amount
    // paid and writes Account and Credited as an empty Money.
    o.payment.cash = moneyOf("3000");
    o.payment.points = 300;
    return o;
}

OrderSaveSettings saveSettings()
{
    // The user and day must agree with rawSave, which writes operator 3, the same operator name
    // and kToday directly. savedRows compares the Operator text and the dates, so a change here
    // needs the same change there.
    OrderSaveSettings s;
    s.userId = 3;
    s.userName = QStringLiteral("王军");
    s.today = kToday;
    s.captions = OrderCaptions{QStringLiteral("会员姓名"), QStringLiteral("单号"), QStringLiteral("消费明细")};
    return s;
}

// ---- the hand-written side ----------------------------------------------

// Statements prepared once per save and reused for repeated rows, values bound.
class RawSave {
public:
    // Borrows the connection and does not close it; only the prepared statements belong to this
    // object.
    explicit RawSave(sqlite3 *db) : m_db(db) {}
    // Finalizing also ends the SELECTs that integer() and real() leave standing on their first
    // row. SQLite refuses to close a connection that still has unfinalized statements.
    ~RawSave()
    {
        for (auto &[sql, st] : m_statements)
            sqlite3_finalize(st);
    }
    // SQLite's message with the SQL in brackets, set by prepare() and run(). rawSave's fail()
    // copies it out to the caller.
    QString error;

    // Returns the statement for this SQL text, or null with error set. The object keeps ownership,
    // and two calls with equal text share one statement, so a caller must be done with its row
    // before the text is used again.
    sqlite3_stmt *prepare(const char *sql)
    {
        // The key is the text itself and not the pointer, so the same SELECT written in two places
        // of rawSave is prepared once.
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            // A statement that has been stepped must be reset before SQLite accepts new bindings.
            // Clearing sets every parameter back to NULL, so no value of the previous row can
            // carry over.
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" [") + QString::fromUtf8(sql) + QLatin1Char(']');
            return nullptr;
        }
        // Reached only after a successful prepare, so the map holds no null statements and the
        // destructor can finalize every entry.
        m_statements.emplace(sql, st);
        return st;
    }
    // Binds a value as its literal would have been: NULL, an integer, a real or text.
    struct V {
        // The constructors are implicit on purpose of use: a call can list IDs, Money, text and
        // doubles in one pair of braces. The int overload keeps plain literals such as -1 from
        // being ambiguous between long long and double.
        enum Kind { Null, Int, Real, Text } kind;
        long long i = 0;
        double d = 0;
        QByteArray t;
        // The default value is NULL; rawSave uses it for dates that are not set and for IDs of 0.
        V() : kind(Null) {}
        V(long long v) : kind(Int), i(v) {}
        V(int v) : kind(Int), i(v) {}
        V(double v) : kind(Real), d(v) {}
        V(Money m) : kind(Real), d(m.toDouble()) {}
        // An empty string is bound as empty text and not as NULL, because constData() of an empty
        // QByteArray still points to a terminator.
        V(const QString &s) : kind(Text), t(s.toUtf8()) {}
        V(const char *s) : kind(Text), t(s) {}
    };
    // The first value goes to ?1, the second to ?2 and so on, so the order in the braces must
    // follow the numbering in the SQL.
    bool bind(sqlite3_stmt *st, std::initializer_list<V> values)
    {
        // SQLite counts parameters from 1, while column indexes start at 0.
        int n = 1;
        for (const V &v : values) {
            switch (v.kind) {
            case V::Null: sqlite3_bind_null(st, n); break;
            case V::Int: sqlite3_bind_int64(st, n, v.i); break;
            case V::Real: sqlite3_bind_double(st, n, v.d); break;
            // SQLITE_TRANSIENT makes SQLite copy the text. The statement is cached and outlives
            // the list of values, so a borrowed pointer would dangle.
            case V::Text: sqlite3_bind_text(st, n, v.t.constData(), int(v.t.size()), SQLITE_TRANSIENT); break;
            }
            ++n;
        }
        return true;
    }
    // One step is enough for the INSERT and UPDATE statements it is given, since SQLite does all
    // their work in the first sqlite3_step. On failure error holds the message and the caller has
    // to roll back.
    bool run(const char *sql, std::initializer_list<V> values = {}, int *changed = nullptr)
    {
        sqlite3_stmt *st = prepare(sql);
        if (!st)
            return false;
        bind(st, values);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" [") + QString::fromUtf8(sql) + QLatin1Char(']');
            return false;
        }
        if (changed)
            *changed = sqlite3_changes(m_db);
        return true;
    }
    // The first column of the first row as an integer / a real; NULL as 0.
    bool integer(const char *sql, std::initializer_list<V> values, long long *out)
    {
        // MAX(ID) of an empty table returns one row holding NULL, which reads as 0, so the first
        // ID handed out is 1. A query without a row also gives 0 and counts as success.
        sqlite3_stmt *st = prepare(sql);
        if (!st)
            return false;
        bind(st, values);
        const int rc = sqlite3_step(st);
        *out = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
    bool real(const char *sql, std::initializer_list<V> values, double *out)
    {
        sqlite3_stmt *st = prepare(sql);
        if (!st)
            return false;
        bind(st, values);
        const int rc = sqlite3_step(st);
        *out = rc == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

private:
    sqlite3 *m_db;
    // Owns the statements; each stays prepared until the save is over.
    std::map<std::string, sqlite3_stmt *> m_statements;
};

// The engine's own generator, so both sides spend the same effort on a GUID.
QString guidText() { return Database::NewGuid(); }
// Midnight of the day as text: 15 June 2026 becomes 2026-06-15 00:00:00. In this form text order
// equals date order, which the FirstBuyDate and LatestBuyDate comparisons in rawSave depend on.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

// The same save by hand: the same checks, reads, IDs and rows, in one BEGIN IMMEDIATE.
bool rawSave(sqlite3 *db, const OrderModel &order, long long *orderId, QString *error)
{
    // A copy, because the recalculations write into the model and the caller's order is const. The
    // copy is part of the measured time.
    OrderModel o = order;
    RecalcLineAmounts(o);
    RecalcStandardMoney(o);
    const OrderHeader &h = o.header;
    // Taken after the recalculations, so cost and gross profit rest on the same figures as the
    // stored lines.
    const Money cost = OrderCost(o);
    RawSave r(db);
    // The way out for every failure once the transaction is open; without the ROLLBACK the
    // connection would stay inside it and the next BEGIN would fail.
    auto fail = [&] {
        *error = r.error;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock now and not at the first INSERT. No other connection can then
    // add rows between a MAX(ID) read and the insert that uses the next number. If the lock is not
    // granted, no transaction is open, so this path returns without a rollback.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    const long long m = o.member.id;
    const QString today = dayText(kToday);
    long long taken = 0, id = 0, first = 0;
    double allPayment = 0;
    // The 0 stands for the order's own ID: a new order has none yet, and IDs start at 1, so no row
    // is excluded. Any sale with the same code stops the save.
    if (!r.integer("SELECT COUNT(*) FROM U_Sale WHERE Code = ?1 AND ID <> ?2", {h.code.trimmed(), 0LL}, &taken) || taken > 0)
        return fail();
    if (!r.real("SELECT AllPayment FROM U_Member WHERE ID = ?1", {m}, &allPayment))
        return fail();
    if (!r.integer("SELECT MAX(ID) FROM U_Sale", {}, &id))
        return fail();
    // The ID is fixed before the header row exists, so shoots, lines and photos can refer to it
    // and go in first. With a highest ID of 41 the sale becomes 42.
    const long long sale = id + 1;
    // Holds the highest ID in use and is raised before each insert, so with 120 the three shoots
    // get 121, 122 and 123. It is read anew for the lines and for the photos, as each table counts
    // on its own.
    if (!r.integer("SELECT MAX(ID) FROM U_SaleD", {}, &first))
        return fail();
    for (const OrderShoot &sh : o.shoots) {
        // An unset date becomes NULL. A set one is written with :00 for the seconds, which
        // momentCol needs, since its pattern includes them.
        auto t = [](const QDateTime &d) { return d.isValid() ? RawSave::V(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:00"))) : RawSave::V(); };
        // 0 means nobody is assigned and is stored as NULL; RawLoader gets 0 back, because SQLite
        // reads a NULL column as integer 0.
        auto idOrNull = [](qint64 v) { return v ? RawSave::V(static_cast<long long>(v)) : RawSave::V(); };
        if (!r.run("INSERT INTO U_SaleD (MasterID, OperatorID, SelectionID, DesignerID, GetterID, CameristID, GUID, ID, Operator, "
                   "Selection, Designer, Getter, Camerist, ReserveDate, TakeDate, SelectDate, DesignDate, PublishedDate, GetDate, Remark) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)",
                   {sale, idOrNull(sh.operatorId), idOrNull(sh.selectionId), idOrNull(sh.designerId), idOrNull(sh.getterId),
                    idOrNull(sh.cameristId), guidText(), ++first, sh.operatorName, sh.selection, sh.designer, sh.getter,
                    sh.camerist, t(sh.reserveDate), t(sh.takeDate), t(sh.selectDate), t(sh.designDate), t(sh.publishedDate),
                    t(sh.getDate), sh.remark}))
            return fail();
    }
    if (!r.integer("SELECT MAX(ID) FROM U_SaleP", {}, &first))
        return fail();
    // Flags are stored as -1 and 0, and flagOf takes any non-zero value as true. InPrice holds the
    // figure for the whole line, which RawLoader divides by Number to get the unit cost.
    for (const OrderLine &l : o.lines)
        if (!r.run("INSERT INTO U_SaleP (MasterID, NameID, TypeID, Stocks, InPrice, IsPackage, GUID, ID, Code, Name, Spec, Unit, "
                   "Number, Price, Discount, Amount, Remark) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                   "?15, ?16, ?17)",
                   {sale, static_cast<long long>(l.productId), static_cast<long long>(l.typeId), l.stocks ? -1 : 0,
                    l.inPriceTotal(), l.isPackage ? -1 : 0, guidText(), ++first, l.code, l.name, l.spec, l.unit, l.number,
                    l.price, l.discount, l.amount, l.remark}))
            return fail();
    if (!r.integer("SELECT MAX(ID) FROM U_Photo", {}, &first))
        return fail();
    // Both the extension and the full name are stored; the extension comes from the photo's
    // fileExt().
    for (const OrderPhoto &p : o.photos)
        if (!r.run("INSERT INTO U_Photo (SaleID, FileExt, GUID, ID, Selected, Got, Name, Remark) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                   "?7, ?8)",
                   {sale, p.fileExt(), guidText(), ++first, p.selected ? -1 : 0, p.got ? -1 : 0, p.name, p.remark}))
            return fail();
    // Points on the member (the threshold read again, as the booking does).
    const double points = o.payment.points;
    if (!r.real("SELECT AllPayment FROM U_Member WHERE ID = ?1", {m}, &allPayment))
        return fail();
    // In SQL, NULL plus a number is NULL, so a member without points would gain nothing from the
    // second statement. The first one turns NULL into 0.
    if (!r.run("UPDATE U_Member SET Point = 0 WHERE ID = ?1 AND Point IS NULL", {m})
        || !r.run("UPDATE U_Member SET Point = Point + ?1 WHERE ID = ?2", {points, m}))
        return fail();
    const Money paid = o.payment.cash;
    // The header is written already approved, with today as submit and inspection date.
    // GrossProfit is payable minus cost, and NonPayment is payable minus paid: 5000 payable with
    // 3000 in cash leaves 2000. The 34 values must stay in the order of the column list.
    if (!r.run("INSERT INTO U_Sale (InspectorID, Inspected, PackageID, NameID, OperatorID, SalesID, Cost, GrossProfit, GUID, ID, "
               "Name, ChildName, Sex, Mobile, Tel, Code, Package, Operator, Sales, CreateDate, StandardMoney, AccountPayable, "
               "AccountPaid, NonPayment, Cashin, Account, Credited, Point, Inspector, InspectingState, SubmitDate, InspectedDate, "
               "Got, Remark) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
               "?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34)",
               {static_cast<long long>(h.salesId), -1, static_cast<long long>(h.packageId), m, 3LL,
                static_cast<long long>(h.salesId), cost, h.accountPayable - cost, guidText(), sale, o.member.fields.name,
                o.member.fields.childName, o.member.fields.sex, o.member.fields.mobile, o.member.fields.tel, h.code, h.package,
                "王军", h.sales, dayText(h.createDate), h.standardMoney, h.accountPayable, paid, h.accountPayable - paid,
                o.payment.cash, Money(), Money(), points, h.sales, "已审核通过", today, today, h.got ? -1 : 0, h.remark}))
        return fail();
    long long cashIn = 0, point = 0;
    if (!r.integer("SELECT MAX(ID) FROM U_CashIn", {}, &cashIn))
        return fail();
    ++cashIn;
    // The receipt for the cash, tied to the sale by an R_Point row. That row carries PointID 0, so
    // savedRows can tell it from the row that links the points.
    if (!r.run("INSERT INTO U_CashIn (Closed, SalesID, OperatorID, InspectorID, Inspected, NameID, GUID, ID, Name, Sales, Operator, "
               "StandardMoney, Type, CashInDate, Inspector, InspectingState, SubmitDate, InspectedDate) VALUES (0, ?1, ?2, ?3, "
               "-1, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
               {static_cast<long long>(h.salesId), 3LL, static_cast<long long>(h.salesId), m, guidText(), cashIn,
                o.member.fields.name, h.sales, "王军", o.payment.cash, "消费收款", today, h.sales, "已审核通过", today, today})
        || !r.run("INSERT INTO R_Point (PointID, CashInID, SaleID) VALUES (0, ?1, ?2)", {cashIn, sale}))
        return fail();
    if (!r.integer("SELECT MAX(ID) FROM U_Point", {}, &point))
        return fail();
    ++point;
    // The record of the points granted, matching the amount added to the member above. Its R_Point
    // row names a PointID and no CashInID, the counterpart of the receipt's row.
    if (!r.run("INSERT INTO U_Point (Closed, InspectorID, Inspected, MemberID, SalesID, OperatorID, GUID, ID, Name, Member, "
               "CreateDate, Point, Type, Sales, Operator, Inspector, InspectingState, SubmitDate, InspectedDate) VALUES (0, ?1, "
               "-1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
               {static_cast<long long>(h.salesId), m, static_cast<long long>(h.salesId), 3LL, guidText(), point,
                "会员消费奖励积分", o.member.fields.name, today, points, "消费奖励", h.sales, "王军", h.sales, "已审核通过",
                today, today})
        || !r.run("INSERT INTO R_Point (PointID, SaleID) VALUES (?1, ?2)", {point, sale}))
        return fail();
    // The first purchase changes only if this order is earlier, the latest only if it is later; an
    // equal date changes neither. With first 2026-01-10 and latest 2026-03-01, an order of
    // 2026-06-15 moves only the latest. All CASE expressions of an UPDATE see the row as it was
    // before, so setting the date does not disturb the amount beside it.
    const QString day = dayText(h.createDate);
    // IFNULL lets the first order of a member count from 0. Rounding to four places keeps binary
    // fractions from piling up over many orders: 0.1 + 0.2 is stored as 0.3.
    if (!r.run("UPDATE U_Member SET AllPayment = round(IFNULL(AllPayment, 0) + ?1, 4), SaleNumber = IFNULL(SaleNumber, 0) + 1 "
               "WHERE ID = ?2",
               {h.accountPayable, m})
        || !r.run("UPDATE U_Member SET FirstPayment = CASE WHEN FirstBuyDate IS NULL OR FirstBuyDate > ?1 THEN ?2 ELSE FirstPayment END, "
                  "FirstBuyDate = CASE WHEN FirstBuyDate IS NULL OR FirstBuyDate > ?1 THEN ?1 ELSE FirstBuyDate END, "
                  "LatestPayment = CASE WHEN LatestBuyDate IS NULL OR LatestBuyDate < ?1 THEN ?2 ELSE LatestPayment END, "
                  "LatestBuyDate = CASE WHEN LatestBuyDate IS NULL OR LatestBuyDate < ?1 THEN ?1 ELSE LatestBuyDate END WHERE ID = ?3",
                  {day, h.accountPayable, m}))
        return fail();
    // Only stock goods with a quantity move the stock. As with the points, NULL is made 0 first; a
    // product without a number then ends at -1 after one piece. Two lines with the same product
    // each subtract their own quantity.
    for (const OrderLine &l : o.lines)
        if (l.stocks && l.number != 0)
            if (!r.run("UPDATE U_Product SET Number = 0 WHERE ID = ?1 AND Number IS NULL", {static_cast<long long>(l.productId)})
                || !r.run("UPDATE U_Product SET Number = Number - ?1 WHERE ID = ?2", {l.number, static_cast<long long>(l.productId)}))
                return fail();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // fail() reports r.error, so the message is stored there before the call; the ROLLBACK
        // would replace SQLite's own.
        r.error = QString::fromUtf8(sqlite3_errmsg(db));
        return fail();
    }
    *orderId = sale;
    return true;
}

// ---- loading -----------------------------------------------------------

struct LoadTarget {
    // An order of 0 means that nothing has been saved for loading yet; ensureLoadTarget tests for
    // it.
    long long member = 0, order = 0;
};
LoadTarget &loadTarget()
{
    // Shared by the checks and both load cases, so all of them read the same order.
    static LoadTarget t;
    return t;
}

QString col(sqlite3_stmt *st, int i)
{
    // The text is fetched before its length, because sqlite3_column_text may convert the value and
    // the byte count has to be that of the converted text. NULL gives a null QString.
    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString();
}
// NULL and 0 are false, anything else is true, including the -1 that the saves write.
bool flagOf(sqlite3_stmt *st, int i) { return sqlite3_column_type(st, i) != SQLITE_NULL && sqlite3_column_double(st, i) != 0; }
// NULL comes out as 0; where the difference matters, load() uses optMoney instead.
Money moneyCol(sqlite3_stmt *st, int i) { return Money::fromDouble(sqlite3_column_double(st, i)); }
QDate dateCol(sqlite3_stmt *st, int i)
{
    // Only the first ten characters are parsed, so the stored 2026-06-15 00:00:00 gives the day
    // and the time part is dropped.
    return sqlite3_column_type(st, i) == SQLITE_NULL ? QDate() : QDate::fromString(col(st, i).left(10), QStringLiteral("yyyy-MM-dd"));
}
QDateTime momentCol(sqlite3_stmt *st, int i)
{
    // The whole text must fit the pattern, seconds included; anything else gives an invalid
    // QDateTime.
    return sqlite3_column_type(st, i) == SQLITE_NULL ? QDateTime()
                                                     : QDateTime::fromString(col(st, i), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// LoadOrder's selects, read into the same model by hand.
class RawLoader {
public:
    explicit RawLoader(sqlite3 *db) : m_db(db) {}
    ~RawLoader()
    {
        // Slots that were never prepared are null, and sqlite3_finalize does nothing for those.
        for (sqlite3_stmt *st : m_st)
            sqlite3_finalize(st);
    }
    // Empties *out first: shoots, lines and photos are appended, so repeated loads into one model
    // would otherwise pile up. Returns false if the member or the order has no row, and *out may
    // then be partly filled.
    bool load(long long member, long long order, OrderModel *out)
    {
        *out = OrderModel();
        // The fields below are read by position, so a column added in the middle shifts all later
        // indexes.
        sqlite3_stmt *st = statement(0, "SELECT IntroducerID, IntroducerIDs, Introducer, VIPTypeID, ID, Name, ChildName, PetName, Sex, "
                                        "Birthday, LunarBirthday, Horoscope, Mobile, Tel, Address, CreateDate, VIPType, VIPNO, VIPDate, "
                                        "VIPUse, Account, Times, Discount, Credited, AvailableCredited, Point, IntroPoint, Intro, "
                                        "Password FROM U_Member WHERE ID = ?1");
        sqlite3_bind_int64(st, 1, member);
        if (sqlite3_step(st) != SQLITE_ROW)
            return false;
        OrderMember &m = out->member;
        OrderMemberFields &f = m.fields;
        // Keeps NULL apart from a stored 0. It captures st by value and so stays on the member
        // statement, even though st itself is pointed at other statements further down.
        auto optMoney = [st](int i) { return sqlite3_column_type(st, i) == SQLITE_NULL ? std::nullopt : std::optional<Money>(moneyCol(st, i)); };
        f.introducerId = sqlite3_column_int64(st, 0);
        f.introducerIds = col(st, 1);
        f.introducer = col(st, 2);
        f.vipTypeId = sqlite3_column_int64(st, 3);
        m.id = sqlite3_column_int64(st, 4);
        f.name = col(st, 5);
        f.childName = col(st, 6);
        f.petName = col(st, 7);
        f.sex = col(st, 8);
        f.birthday = dateCol(st, 9);
        f.lunarBirthday = col(st, 10);
        f.horoscope = col(st, 11);
        f.mobile = col(st, 12);
        f.tel = col(st, 13);
        f.address = col(st, 14);
        f.createDate = dateCol(st, 15);
        f.vipType = col(st, 16);
        f.vipNo = col(st, 17);
        f.vipDate = dateCol(st, 18);
        f.vipUse = flagOf(st, 19);
        f.account = optMoney(20);
        f.times = sqlite3_column_type(st, 21) == SQLITE_NULL ? std::nullopt : std::optional<qint64>(sqlite3_column_int64(st, 21));
        f.discount = sqlite3_column_type(st, 22) == SQLITE_NULL ? std::nullopt : std::optional<double>(sqlite3_column_double(st, 22));
        f.credited = optMoney(23);
        f.availableCredited = optMoney(24);
        m.point = sqlite3_column_double(st, 25);
        m.introPoint = sqlite3_column_double(st, 26);
        f.intro = col(st, 27);
        f.password = col(st, 28);
        // The snapshot is taken when all fields are in, so it equals what is stored.
        m.loaded = f;
        m.openingIntroducerId = f.introducerId;

        st = statement(1, "SELECT Photo FROM U_Member WHERE ID = ?1");
        sqlite3_bind_int64(st, 1, member);
        // A NULL photo yields a null pointer with length 0 and thus an empty QByteArray.
        if (sqlite3_step(st) == SQLITE_ROW)
            m.photo = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));

        // NameID at position 1 is not read, so the indexes below go from 0 to 2.
        st = statement(2, "SELECT ID, NameID, Code, PackageID, Package, SalesID, Sales, CreateDate, StandardMoney, AccountPayable, "
                          "AccountPaid, Cost, Got, Remark, Name, ChildName, Sex, Mobile, Tel FROM U_Sale WHERE ID = ?1");
        sqlite3_bind_int64(st, 1, order);
        if (sqlite3_step(st) != SQLITE_ROW)
            return false;
        OrderHeader &h = out->header;
        out->id = sqlite3_column_int64(st, 0);
        h.code = col(st, 2);
        h.packageId = sqlite3_column_int64(st, 3);
        h.package = col(st, 4);
        h.salesId = sqlite3_column_int64(st, 5);
        h.sales = col(st, 6);
        h.createDate = dateCol(st, 7);
        h.standardMoney = moneyCol(st, 8);
        h.accountPayable = moneyCol(st, 9);
        out->previouslyPaid = moneyCol(st, 10);
        h.cost = moneyCol(st, 11);
        h.got = flagOf(st, 12);
        h.remark = col(st, 13);
        h.name = col(st, 14);
        h.childName = col(st, 15);
        h.sex = col(st, 16);
        h.mobile = col(st, 17);
        h.tel = col(st, 18);
        // Keeps the payable amount as stored, beside the copy in the header.
        out->loadedPayable = h.accountPayable;

        // IDs rise in the order of insertion, so sorting by ID restores the order of entry.
        // modelText needs a fixed order too, as the two loads are compared by position.
        st = statement(3, "SELECT ID, OperatorID, Operator, SelectionID, Selection, DesignerID, Designer, GetterID, Getter, CameristID, "
                          "Camerist, ReserveDate, TakeDate, SelectDate, DesignDate, PublishedDate, GetDate, Remark FROM U_SaleD "
                          "WHERE MasterID = ?1 ORDER BY ID");
        sqlite3_bind_int64(st, 1, order);
        while (sqlite3_step(st) == SQLITE_ROW) {
            OrderShoot s;
            s.id = sqlite3_column_int64(st, 0);
            s.operatorId = sqlite3_column_int64(st, 1);
            s.operatorName = col(st, 2);
            s.selectionId = sqlite3_column_int64(st, 3);
            s.selection = col(st, 4);
            s.designerId = sqlite3_column_int64(st, 5);
            s.designer = col(st, 6);
            s.getterId = sqlite3_column_int64(st, 7);
            s.getter = col(st, 8);
            s.cameristId = sqlite3_column_int64(st, 9);
            s.camerist = col(st, 10);
            s.reserveDate = momentCol(st, 11);
            s.takeDate = momentCol(st, 12);
            s.selectDate = momentCol(st, 13);
            s.designDate = momentCol(st, 14);
            s.publishedDate = momentCol(st, 15);
            s.getDate = momentCol(st, 16);
            s.remark = col(st, 17);
            out->shoots << s;
        }
        st = statement(4, "SELECT InPrice, IsPackage, Stocks, TypeID, NameID, Code, Name, Spec, Unit, Number, Price, Discount, Amount, "
                          "Remark FROM U_SaleP WHERE MasterID = ?1 ORDER BY ID");
        sqlite3_bind_int64(st, 1, order);
        // Sums of amount and cost over the lines outside the package; they serve to work out the
        // package's share when its product no longer exists.
        Money extras, extrasCost;
        while (sqlite3_step(st) == SQLITE_ROW) {
            OrderLine l;
            l.storedInPrice = moneyCol(st, 0);
            l.isPackage = flagOf(st, 1);
            l.stocks = flagOf(st, 2);
            l.typeId = sqlite3_column_int64(st, 3);
            l.productId = sqlite3_column_int64(st, 4);
            l.code = col(st, 5);
            l.name = col(st, 6);
            l.spec = col(st, 7);
            l.unit = col(st, 8);
            l.number = sqlite3_column_double(st, 9);
            l.price = moneyCol(st, 10);
            // NULL is taken as 100, so a line without a stored discount is not read as one of 0.
            l.discount = sqlite3_column_type(st, 11) == SQLITE_NULL ? 100.0 : sqlite3_column_double(st, 11);
            l.amount = moneyCol(st, 12);
            l.remark = col(st, 13);
            // Turns the line's cost back into a unit cost: 180 for 20 pieces gives 9. A quantity
            // of 0 gives an empty Money and avoids the division.
            l.unitInPrice = l.number != 0 ? Money::fromDouble(l.storedInPrice.toDouble() / l.number) : Money();
            l.stored = true;
            // The values as stored, kept next to those that may be changed afterwards.
            l.loadedNumber = l.number;
            l.loadedUnitInPrice = l.unitInPrice;
            if (!l.isPackage) {
                extras += l.amount;
                extrasCost += l.storedInPrice;
            }
            out->lines << l;
        }
        // The fields of OrderPhoto come in another order than the columns, hence the indexes 1, 3,
        // 2, 4, 5; the extension at 0 has no place in the model.
        st = statement(5, "SELECT FileExt, ID, Selected, Name, Got, Remark FROM U_Photo WHERE SaleID = ?1 ORDER BY ID");
        sqlite3_bind_int64(st, 1, order);
        while (sqlite3_step(st) == SQLITE_ROW)
            out->photos << OrderPhoto{sqlite3_column_int64(st, 1), col(st, 3), flagOf(st, 2), flagOf(st, 4), col(st, 5)};
        // A starting value from the shoots on file, at least 1: three shoots give 3. It stands if
        // there is no package or its product is gone.
        h.growing = std::max(1, int(out->shoots.size()));
        if (h.packageId != 0) {
            st = statement(6, "SELECT Name, Growing, Price, InPrice FROM U_Product WHERE ID = ?1");
            sqlite3_bind_int64(st, 1, h.packageId);
            if (sqlite3_step(st) == SQLITE_ROW) {
                h.packagePrice = moneyCol(st, 2);
                h.packageInPrice = moneyCol(st, 3);
                // NULL counts as 1, and a negative number is raised to 0.
                h.growing = sqlite3_column_type(st, 1) == SQLITE_NULL ? 1 : std::max(0, sqlite3_column_int(st, 1));
            } else {
                // The package's product is missing, so its price is what the other lines leave
                // over: a standard amount of 5000 with extras of 1200 gives 3800. The cost is
                // worked out the same way.
                h.packagePrice = h.standardMoney - extras;
                h.packageInPrice = h.cost - extrasCost;
            }
        }
        // Comes after the package block, so the snapshot includes the package prices and growing.
        out->loaded = h;
        out->accountPaid = out->previouslyPaid;
        // What is still open: 5000 payable with 3000 paid leaves 2000.
        out->nonPayment = h.accountPayable - out->accountPaid;
        return true;
    }

private:
    // Prepares a slot on first use and ignores sql from then on, so an index must always go with
    // the same text.
    sqlite3_stmt *statement(int i, const char *sql)
    {
        if (!m_st[i])
            sqlite3_prepare_v2(m_db, sql, -1, &m_st[i], nullptr);
        // load() leaves its single-row queries on their row, and SQLite rejects new bindings until
        // the statement is reset.
        sqlite3_reset(m_st[i]);
        return m_st[i];
    }
    sqlite3 *m_db;
    // One slot for each of the indexes 0 to 6 used in load(); another query needs a larger array.
    sqlite3_stmt *m_st[7] = {};
};

// The order to load: 50 lines and 300 photos, saved once by the engine.
bool ensureLoadTarget()
{
    // Makes repeated calls cheap, so the checks and both load cases can each call it without
    // saving a second order.
    if (loadTarget().order != 0)
        return true;
    OrderModel big = modelFor(rounds().next(), kPhotos);
    // A copy, since the model's own list is cleared next and refilled from these eight.
    const QList<OrderLine> eight = big.lines;
    big.lines.clear();
    for (int i = 0; i < 50; ++i) {
        // Goes through the eight lines six times and takes the first two once more, which makes
        // 50. The numbered remark makes each line distinct, so a wrong order would show in the
        // comparison.
        OrderLine l = eight[i % 8];
        l.remark = QStringLiteral("第%1行").arg(i + 1);
        big.lines << l;
    }
    if (!SaveOrder(BenchStudio::instance().db(), big, saveSettings()).ok()) {
        std::fprintf(stderr, "order_load: the order to load could not be saved\n");
        return false;
    }
    // Set only after the save has succeeded; SaveOrder has put the new ID into the model by then.
    loadTarget() = LoadTarget{big.member.id, big.id};
    return true;
}

// Every value of what a load gave, as text, to compare the two sides.
QStringList modelText(const OrderModel &o)
{
    // The texts are compared by position, so the order here is free but must not depend on the
    // data. A field left out, such as the got flags, takes no part in the comparison.
    QStringList out;
    const OrderMemberFields &f = o.member.fields;
    // A missing account is written as a dash, so it differs from an account of 0.
    out << QString::number(o.member.id) << f.name << f.mobile << f.vipNo << f.birthday.toString() << f.createDate.toString()
        << (f.account ? f.account->toSqlText() : QStringLiteral("-")) << QString::number(o.member.point);
    const OrderHeader &h = o.header;
    out << QString::number(o.id) << h.code << h.package << h.createDate.toString() << h.standardMoney.toSqlText()
        << h.accountPayable.toSqlText() << h.cost.toSqlText() << o.previouslyPaid.toSqlText() << h.remark
        << h.packagePrice.toSqlText() << QString::number(h.growing);
    for (const OrderShoot &s : o.shoots)
        out << QString::number(s.id) << s.operatorName << s.camerist << s.reserveDate.toString(Qt::ISODate) << s.remark;
    for (const OrderLine &l : o.lines)
        out << QString::number(l.productId) << l.name << QString::number(l.number) << l.price.toSqlText() << l.amount.toSqlText()
            << l.unitInPrice.toSqlText() << QString::number(l.discount) << QString::number(l.stocks);
    for (const OrderPhoto &p : o.photos)
        out << QString::number(p.id) << p.name << QString::number(p.selected) << p.remark;
    return out;
}

// Every value of the rows a save wrote (IDs, GUIDs and the number aside).
QStringList savedRows(long long order)
{
    sqlite3 *db = BenchStudio::instance().raw();
    // Receipt and points record do not name the sale themselves; they are found through R_Point,
    // where the > 0 conditions pick the right one of its two rows.
    const QString queries[] = {
        QStringLiteral("SELECT * FROM U_Sale WHERE ID = %1").arg(order),
        QStringLiteral("SELECT * FROM U_SaleD WHERE MasterID = %1 ORDER BY ID").arg(order),
        QStringLiteral("SELECT * FROM U_SaleP WHERE MasterID = %1 ORDER BY ID").arg(order),
        QStringLiteral("SELECT * FROM U_Photo WHERE SaleID = %1 ORDER BY ID").arg(order),
        QStringLiteral("SELECT * FROM U_CashIn WHERE ID = (SELECT CashInID FROM R_Point WHERE SaleID = %1 AND CashInID > 0)").arg(order),
        QStringLiteral("SELECT * FROM U_Point WHERE ID = (SELECT PointID FROM R_Point WHERE SaleID = %1 AND PointID > 0)").arg(order),
    };
    QStringList out;
    for (const QString &q : queries) {
        sqlite3_stmt *st = nullptr;
        const QByteArray b = q.toUtf8();
        sqlite3_prepare_v2(db, b.constData(), -1, &st, nullptr);
        // If the prepare failed, st is null, the loop is skipped and finalizing null does nothing.
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const QString c = QString::fromUtf8(sqlite3_column_name(st, i));
                // These differ between two saves by nature. The test is case-sensitive, so
                // MasterID is dropped while AccountPaid is still compared.
                if (c.endsWith(QLatin1String("ID")) || c == QLatin1String("GUID") || c == QLatin1String("Code"))
                    continue;
                // The type code is part of the text, so values that look alike but are stored
                // differently do not match: an empty remark gives Remark=3: and a NULL one
                // Remark=5:.
                out << c + QLatin1Char('=') + QString::number(sqlite3_column_type(st, i)) + QLatin1Char(':') + col(st, i);
            }
        }
        sqlite3_finalize(st);
    }
    return out;
}

} // namespace

bool verifyOrderSave()
{
    // Saves one order with each side and compares the stored rows, then loads one order with each
    // side and compares the models. A failed save ends the check at once, while differing rows are
    // reported and the loads are still compared.
    BenchStudio &s = BenchStudio::instance();
    const OrderSaveSettings set = saveSettings();
    // Not const, because SaveOrder writes the new order's ID into it, which savedRows needs below.
    OrderModel a = modelFor(rounds().next(), kPhotos);
    const OrderSaveResult r = SaveOrder(s.db(), a, set);
    if (!r.ok()) {
        std::fprintf(stderr, "order_save: engine fails: %s (%s)\n", qPrintable(r.message), qPrintable(s.engine().lastError().message));
        return false;
    }
    long long rawId = 0;
    QString error;
    if (!rawSave(s.raw(), modelFor(rounds().next(), kPhotos), &rawId, &error)) {
        std::fprintf(stderr, "order_save: raw fails: %s\n", qPrintable(error));
        return false;
    }
    const QStringList e = savedRows(a.id), w = savedRows(rawId);
    // Two empty lists would be equal, so at least one value is required.
    bool same = e.size() == w.size() && !e.isEmpty();
    for (int i = 0; same && i < e.size(); ++i)
        if (e[i] != w[i]) {
            std::fprintf(stderr, "order_save: engine stored %s, raw stored %s\n", qPrintable(e[i]), qPrintable(w[i]));
            same = false;
        }
    if (e.size() != w.size())
        std::fprintf(stderr, "order_save: engine stored %lld values, raw %lld\n", static_cast<long long>(e.size()),
                     static_cast<long long>(w.size()));
    if (same)
        std::fprintf(stderr, "order_save: both sides store the same %lld values\n", static_cast<long long>(e.size()));

    if (!ensureLoadTarget())
        return false;
    const LoadTarget big = loadTarget();
    OrderModel viaEngine, viaRaw;
    const bool loaded = LoadOrder(s.engine(), OrderStage::List, big.member, big.order, &viaEngine).ok;
    RawLoader raw(s.raw());
    const bool rawLoaded = raw.load(big.member, big.order, &viaRaw);
    const QStringList le = modelText(viaEngine), lr = modelText(viaRaw);
    // The counts are checked as well, so two loads that agree but are both incomplete do not pass.
    const bool loadSame = loaded && rawLoaded && le == lr && viaEngine.lines.size() == 50 && viaEngine.photos.size() == kPhotos;
    if (!loadSame) {
        std::fprintf(stderr, "order_load: the two loads differ (engine %d lines %d photos, raw %d lines %d photos)\n",
                     int(viaEngine.lines.size()), int(viaEngine.photos.size()), int(viaRaw.lines.size()), int(viaRaw.photos.size()));
        for (int i = 0; i < std::min(le.size(), lr.size()); ++i)
            if (le[i] != lr[i]) {
                std::fprintf(stderr, "  first difference: engine %s, raw %s\n", qPrintable(le[i]), qPrintable(lr[i]));
                break;
            }
    } else {
        std::fprintf(stderr, "order_load: both sides load the same %lld values\n", static_cast<long long>(le.size()));
    }
    return same && loadSame;
}

void registerOrderSaveCases()
{
    // Done at registration, before any case runs, as the lambdas below draw from rounds() later.
    // The studio database must therefore be ready by now.
    rounds().init();
    benchmark::RegisterBenchmark("order_save/engine", [](benchmark::State &state) {
        Database &db = BenchStudio::instance().db();
        const OrderSaveSettings set = saveSettings();
        for (auto _ : state) {
            // Building the model is kept out of the measured time.
            state.PauseTiming();
            // A fresh model for each iteration, since a code can be saved only once.
            OrderModel o = modelFor(rounds().next(), kPhotos);
            state.ResumeTiming();
            const OrderSaveResult r = SaveOrder(db, o, set);
            if (!r.ok()) {
                // SkipWithError marks the run as failed but does not leave the loop, hence the
                // break.
                state.SkipWithError(r.message.toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("order_save/raw", [](benchmark::State &state) {
        sqlite3 *db = BenchStudio::instance().raw();
        QString error;
        long long id = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Drawn from the same sequence as the engine's orders, with the same contents apart
            // from member, code and products.
            const OrderModel o = modelFor(rounds().next(), kPhotos);
            state.ResumeTiming();
            if (!rawSave(db, o, &id, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("order_load/engine", [](benchmark::State &state) {
        Connection &conn = BenchStudio::instance().engine();
        // Outside the loop and so not timed; the order is saved here only if nothing has saved it
        // before.
        ensureLoadTarget();
        const LoadTarget t = loadTarget();
        OrderModel o;
        for (auto _ : state)
            if (!LoadOrder(conn, OrderStage::List, t.member, t.order, &o).ok) {
                state.SkipWithError("load failed");
                break;
            }
        // 50 lines, 300 photos and 3 shoots, so 353 for a complete load.
        state.counters["rows"] = double(o.lines.size() + o.photos.size() + o.shoots.size());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("order_load/raw", [](benchmark::State &state) {
        // Lives across all iterations, so its seven statements are prepared in the first load and
        // only reset and bound again afterwards.
        RawLoader raw(BenchStudio::instance().raw());
        ensureLoadTarget();
        const LoadTarget t = loadTarget();
        OrderModel o;
        for (auto _ : state)
            if (!raw.load(t.member, t.order, &o)) {
                state.SkipWithError("load failed");
                break;
            }
        state.counters["rows"] = double(o.lines.size() + o.photos.size() + o.shoots.size());
    })->Unit(benchmark::kMillisecond);
}

} // namespace tyke::bench
