// Saving a new order: the 30 statements the order editor and the booking step
// put into one batch (member, shoots, lines, order, cash-in and point vouchers
// with their links, member totals and balances, stock), through ExecuteSql,
// against raw SQLite running the same 30 native statements in one transaction.
#include "BenchCases.h"
#include "BenchStudio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace tyke::bench {

namespace {

// The IDs one save uses. sale, cashIn and point are single new IDs; shoot and line are the first
// of 3 and 8 consecutive new ones; member and products pick from the ID ranges of existing rows.
struct BatchIds {
    long long member, sale, shoot, line, cashIn, point;
    long long products[8];
};

// Allocates the IDs of one save; both sides draw from the same counters since
// they write into the same file.
class IdSource {
public:
    // Has to run before next(), and again whenever the tables change other than through these
    // counters; otherwise next() could hand out IDs that are already taken. m_round is not reset,
    // so the walk over members and products carries on.
    void init()
    {
        BenchStudio &s = BenchStudio::instance();
        m_members = std::max(1LL, s.maxId("U_Member"));
        // Start of the last 24 product IDs: with a highest ID of 24 this is 1. next() raises it to
        // at least 1 when there are fewer products.
        m_firstProduct = s.maxId("U_Product") - 23;
        m_sale = s.maxId("U_Sale");
        m_shoot = s.maxId("U_SaleD");
        m_line = s.maxId("U_SaleP");
        m_cash = s.maxId("U_CashIn");
        m_point = s.maxId("U_Point");
    }
    // Advances every counter, so each call describes a new order whether or not its batch is ever
    // run.
    BatchIds next()
    {
        BatchIds ids{};
        // 7919 is prime, so the steps reach every member before repeating unless the member count
        // is a multiple of it. With 50,000 members the first rounds pick 1, 7920 and 15839.
        ids.member = 1 + (m_round * 7919) % m_members;
        ids.sale = ++m_sale;
        // Reserves three IDs in a row: if the last one used was 10, the shoots get 11, 12 and 13
        // and the counter moves to 13. Lines do the same with eight.
        ids.shoot = m_shoot + 1;
        m_shoot += 3;
        ids.line = m_line + 1;
        m_line += 8;
        ids.cashIn = ++m_cash;
        ids.point = ++m_point;
        // Picks from offsets 6 to 23 above the first product. With that at 1, round 0 gives 7, 10,
        // 13, 16, 19, 22, 7, 10: the first six always differ, and the last two repeat the first
        // two.
        for (int i = 0; i < 8; ++i)
            ids.products[i] = std::max(1LL, m_firstProduct) + 6 + (m_round + i * 3) % 18;
        ++m_round;
        return ids;
    }

private:
    // The ID counters hold the last value handed out, not the next free one.
    long long m_members = 1, m_firstProduct = 1, m_sale = 0, m_shoot = 0, m_line = 0, m_cash = 0, m_point = 0, m_round = 0;
};

// One source for both benchmarks, verifyOrderBatch and nextOrderBatch, so their orders never share
// a sale ID within one run of the counters.
IdSource &ids()
{
    static IdSource s;
    return s;
}

QString n(long long v) { return QString::number(v); }

// The program writes dates as 'yyyy-MM-dd' (and stage times as 'yyyy-MM-dd HH:mm');
// the hand-written native side writes the stored form directly.
struct Dialect {
    // Selects the hand-written SQLite form when true and the program's own form when false.
    bool native;
    // For 2026-06-15 the program side gets '2026-06-15' and the native side '2026-06-15 00:00:00',
    // quotes included.
    QString day(const char *d) const { return QLatin1Char('\'') + QLatin1String(d) + (native ? QStringLiteral(" 00:00:00'") : QStringLiteral("'")); }
    QString minute(const char *t) const { return QLatin1Char('\'') + QLatin1String(t) + (native ? QStringLiteral(":00'") : QStringLiteral("'")); }
    // Relative currency updates: the engine keeps them exact; by hand that is a round to four places.
    QString moneyDelta(const QString &col, const QString &delta) const
    {
        // The delta carries its own sign. Account with " - 1002" becomes a plain subtraction for
        // the engine and round(Account - 1002, 4) for raw SQLite.
        return native ? QStringLiteral("round(%1 %2, 4)").arg(col, delta) : col + QLatin1Char(' ') + delta;
    }
};

// Builds the statements in the order they must run. Both dialects get the same list and differ
// only in date text and money arithmetic, so a change made here reaches both sides. The count is 1
// member update, 3 shoots, 8 lines, 5 inserts for order, vouchers and links, 7 member updates and
// 6 stock updates: 30.
std::vector<QString> orderBatch(const BatchIds &id, const Dialect &d)
{
    std::vector<QString> out;
    const QString today = d.day("2026-06-15");
    const QString m = n(id.member), s = n(id.sale);
    // Makes a new GUID on every call, so two batches never have identical text; savedRows leaves
    // that column out for this reason.
    auto guid = [] { return QLatin1Char('\'') + Database::NewGuid() + QLatin1Char('\''); };
    // Puts the member into a known state: Account becomes 1000 and AvailableCredited NULL,
    // whatever earlier orders left there. The balance updates further down build on this.
    out.push_back(QStringLiteral(" UPDATE U_Member SET   InspectorID = 3, Inspected = -1, IntroducerID = NULL, IntroducerIDs = NULL, "
                                 "Introducer = NULL, VIPTypeID = 2, [Password] = NULL, Name = '张伟', ChildName = '张子涵', "
                                 "PetName = '豆豆', PYCode = 'ZW', Sex = '男', Birthday = %1, LunarBirthday = '二〇二二年二月初三', "
                                 "Horoscope = '虎', Age = 4, Mobile = '13912345678', Tel = NULL, Address = '南山区科技园路12号', "
                                 "VIPType = '银卡', VIPNO = '8000123', Intro = NULL, VIPDate = %2, VIPUse = -1, Account = 1000, "
                                 "Times = NULL, Discount = 95, Credited = NULL, AvailableCredited = NULL, Inspector = '王军', "
                                 "InspectingState = '已审核通过', SubmitDate = %3, InspectedDate = %3 WHERE ID = %4")
                      .arg(d.day("2022-03-05"), d.day("2021-01-01"), today, m));
    // The three shoots take consecutive IDs from id.shoot and differ only in ID, GUID and
    // reservation time.
    for (int i = 0; i < 3; ++i)
        out.push_back(QStringLiteral(" INSERT INTO U_SaleD (MasterID, OperatorID, SelectionID, DesignerID, GetterID, CameristID, "
                                     "[GUID], ID, Operator, Selection, Designer, Getter, Camerist, ReserveDate, TakeDate, SelectDate, "
                                     "DesignDate, PublishedDate, GetDate, Remark) VALUES (%1, 3, NULL, NULL, NULL, 5, %2, %3, '王军', "
                                     "'', '', '', '李娜', %4, NULL, NULL, NULL, NULL, NULL, '')")
                          .arg(s, guid(), n(id.shoot + i), d.minute(i == 0 ? "2026-06-20 14:30" : i == 1 ? "2026-09-20 10:00" : "2026-12-20 15:30")));
    // Columns are code, name, specification, unit and unit price. The price is kept as text and
    // parsed below.
    static const char *const kLines[8][5] = {
        {"CP0007", "杂志相册", "12寸", "本", "880"}, {"CP0008", "皮质相册", "14寸", "本", "1280"},
        {"CP0010", "水晶摆台", "7寸", "个", "198"},  {"CP0012", "实木框画", "16寸", "幅", "398"},
        {"CP0014", "精修入册照片", "", "张", "30"}, {"CP0015", "放大照片", "10寸", "张", "68"},
        {"CP0020", "台历", "A5", "本", "168"},      {"CP0023", "马克杯", "", "个", "58"},
    };
    for (int i = 0; i < 8; ++i) {
        const double price = QString::fromLatin1(kLines[i][4]).toDouble();
        // Only the fifth line, the retouched photos, has a quantity above one. At price 30 and
        // quantity 20 its InPrice is 30 * 0.3 * 20 = 180 and its Amount 30 * 20 * 0.95 = 570.
        const int qty = i == 4 ? 20 : 1;
        // QString::arg takes at most nine strings in one call, so the first call fills %1 to %9
        // and the second %10 to %13. Keep the placeholders in this order when adding a column.
        out.push_back(QStringLiteral(" INSERT INTO U_SaleP (MasterID, NameID, TypeID, Stocks, InPrice, IsPackage, [GUID], ID, Code, "
                                     "Name, Spec, Unit, [Number], Price, Discount, Amount, Remark) VALUES (%1, %2, 2, %3, %4, 0, %5, "
                                     "%6, '%7', '%8', '%9', '%10', %11, %12, 95, %13, '')")
                          .arg(s, n(id.products[i]), i >= 6 ? QStringLiteral("-1") : QStringLiteral("0"), QString::number(price * 0.3 * qty),
                               guid(), n(id.line + i), QString::fromUtf8(kLines[i][0]), QString::fromUtf8(kLines[i][1]),
                               QString::fromUtf8(kLines[i][2]))
                          .arg(QString::fromUtf8(kLines[i][3]), QString::number(qty), QString::number(price), QString::number(price * qty * 0.95)));
    }
    // The order code ends in the sale ID modulo 100 without padding: sale 1234 gives
    // NO202606150034. Codes therefore repeat, and they differ between the two sides of a
    // comparison.
    out.push_back(QStringLiteral(" INSERT INTO U_Sale (InspectorID, Inspected, PackageID, NameID, OperatorID, SalesID, Cost, GrossProfit, "
                                 "[GUID], ID, Name, ChildName, Sex, Mobile, Tel, Code, Package, Operator, Sales, CreateDate, "
                                 "StandardMoney, AccountPayable, AccountPaid, NonPayment, Cashin, Account, Credited, Point, Inspector, "
                                 "InspectingState, SubmitDate, InspectedDate, Got, Remark) VALUES (3, -1, 0, %1, 3, 3, 1200.6, 2801.4, "
                                 "%2, %3, '张伟', '张子涵', '男', '13912345678', '', 'NO2026061500%4', '自选', '王军', '王军', %5, "
                                 "4200, 4002, 3000, 1002, 3000, 0, 0, 400, '王军', '已审核通过', %5, %5, 0, '')")
                      .arg(m, guid(), s, n(id.sale % 100), today));
    out.push_back(QStringLiteral("INSERT INTO U_CashIn (Closed, SalesID, OperatorID, InspectorID, Inspected, NameID, [GUID], ID, Name, "
                                 "Sales, Operator, StandardMoney, Type, CashInDate, Inspector, InspectingState, SubmitDate, "
                                 "InspectedDate) VALUES (0, 3, 3, 3, -1, %1, %2, %3, '张伟', '王军', '王军', 3000, '消费收款', %4, "
                                 "'王军', '已审核通过', %4, %4)")
                      .arg(m, guid(), n(id.cashIn), today));
    // Links the cash-in voucher to the order, with PointID 0; the point voucher gets its own link
    // row after it has been inserted.
    out.push_back(QStringLiteral(" INSERT INTO R_Point (PointID, CashInID, SaleID) VALUES (0, %1, %2)").arg(n(id.cashIn), s));
    out.push_back(QStringLiteral(" INSERT INTO U_Point (Closed, InspectorID, Inspected, MemberID, SalesID, OperatorID, [GUID], ID, Name, "
                                 "Member, CreateDate, Point, Type, Sales, Operator, Inspector, InspectingState, SubmitDate, "
                                 "InspectedDate) VALUES (0, 3, -1, %1, 3, 3, %2, %3, '会员消费奖励积分', '张伟', %4, 400, '消费奖励', "
                                 "'王军', '王军', '王军', '已审核通过', %4, %4)")
                      .arg(m, guid(), n(id.point), today));
    out.push_back(QStringLiteral(" INSERT INTO R_Point (PointID, SaleID) VALUES (%1, %2)").arg(n(id.point), s));
    // Sets Account to 1000 again just before the relative update, so the deduction of 1002 leaves
    // -2 after each batch.
    out.push_back(QStringLiteral(" UPDATE U_Member SET AllPayment = 12345.6, SaleNumber = 6, LatestBuyDate = %1, LatestPayment = 4002, "
                                 "Account = 1000 WHERE ID = %2")
                      .arg(today, m));
    // Arithmetic on NULL stays NULL in SQL, so each balance is first turned from NULL into 0.
    // Account was just set and matches no row here, while AvailableCredited was cleared by the
    // first statement and does need it.
    out.push_back(QStringLiteral("UPDATE U_Member SET Account = 0 WHERE ID = %1 AND Account IS NULL").arg(m));
    out.push_back(QStringLiteral("UPDATE U_Member SET Account = %1 WHERE ID = %2 ").arg(d.moneyDelta(QStringLiteral("Account"), QStringLiteral(" - 1002")), m));
    out.push_back(QStringLiteral("UPDATE U_Member SET AvailableCredited = 0 WHERE ID = %1 AND AvailableCredited IS NULL").arg(m));
    // Starts from the 0 set one statement earlier, so the result is -0.5.
    out.push_back(QStringLiteral("UPDATE U_Member SET AvailableCredited = %1 WHERE ID = %2 ")
                      .arg(d.moneyDelta(QStringLiteral("AvailableCredited"), QStringLiteral(" - 0.5")), m));
    out.push_back(QStringLiteral("UPDATE U_Member SET Point = 0 WHERE ID = %1 AND Point IS NULL").arg(m));
    // Nothing in the batch resets Point to a fixed value, so it grows by 400 each time the same
    // member comes up.
    out.push_back(QStringLiteral("UPDATE U_Member SET Point = Point  + 400 WHERE ID = %1 ").arg(m));
    // Covers the first six products, which next() keeps distinct, so each of six stock rows is
    // changed once.
    for (int i = 0; i < 6; ++i)
        out.push_back(QStringLiteral(" UPDATE U_Product SET [Number] = [Number]  - 1 WHERE ID = %1").arg(n(id.products[i])));
    return out;
}

// Puts the GO separator after every statement, the last one included, to form the single string
// that ExecuteSql receives.
QString joinBatch(const std::vector<QString> &statements)
{
    QString s;
    for (const QString &st : statements)
        s += st + QStringLiteral(" GO ");
    return s;
}

// Runs the statements in one transaction and stops at the first failure. On false, error holds the
// message and the SQL that caused it, if the caller passed a pointer.
bool runNative(sqlite3 *db, const std::vector<QByteArray> &statements, QString *error)
{
    // One step completes a statement that returns no rows, which holds for everything in the
    // batch. Finalizing comes before the result check so the statement is released on both paths;
    // finalizing a null statement after a failed prepare does nothing.
    auto exec = [&](const char *sql) {
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" [") + QString::fromUtf8(sql) + QLatin1Char(']');
            return false;
        }
        return true;
    };
    if (!exec("BEGIN"))
        return false;
    for (const QByteArray &s : statements) {
        if (!exec(s.constData())) {
            // Undoes the statements that already ran, so a failed batch leaves no partial order. A
            // rollback that succeeds does not touch error, which still names the failing
            // statement.
            exec("ROLLBACK");
            return false;
        }
    }
    return exec("COMMIT");
}

// Kept apart from runNative so that the conversion to UTF-8 can happen while the timer is paused.
std::vector<QByteArray> nativeBytes(const std::vector<QString> &statements)
{
    std::vector<QByteArray> out;
    for (const QString &s : statements)
        out.push_back(s.toUtf8());
    return out;
}

// Every value of the rows an order save wrote, IDs and GUIDs aside, as text.
QStringList savedRows(const BatchIds &id)
{
    // Rows from both sides are read over the same raw connection, so any difference comes from
    // what was stored and not from how it was read.
    sqlite3 *db = BenchStudio::instance().raw();
    // verifyOrderBatch compares the results by position, so the order of these queries matters, as
    // does ORDER BY ID where an order has several rows.
    const QString queries[] = {
        QStringLiteral("SELECT * FROM U_Sale WHERE ID = %1").arg(id.sale),
        QStringLiteral("SELECT * FROM U_SaleD WHERE MasterID = %1 ORDER BY ID").arg(id.sale),
        QStringLiteral("SELECT * FROM U_SaleP WHERE MasterID = %1 ORDER BY ID").arg(id.sale),
        QStringLiteral("SELECT * FROM U_CashIn WHERE ID = %1").arg(id.cashIn),
        QStringLiteral("SELECT * FROM U_Point WHERE ID = %1").arg(id.point),
        QStringLiteral("SELECT * FROM U_Member WHERE ID = %1").arg(id.member),
    };
    QStringList out;
    for (const QString &q : queries) {
        sqlite3_stmt *st = nullptr;
        const QByteArray b = q.toUtf8();
        sqlite3_prepare_v2(db, b.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const QString col = QString::fromUtf8(sqlite3_column_name(st, i));
                // The suffix test also drops references such as MasterID and NameID, which differ
                // between two saves. Code is skipped because an order's code contains digits of
                // its sale ID.
                if (col == QLatin1String("ID") || col == QLatin1String("GUID") || col.endsWith(QLatin1String("ID")) || col == QLatin1String("Code"))
                    continue;
                const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                out << col + QLatin1Char('=') + QString::number(sqlite3_column_type(st, i)) + QLatin1Char(':') + QString::fromUtf8(t ? t : "NULL");
            }
        }
        sqlite3_finalize(st);
    }
    return out;
}

} // namespace

// Saves one order each way and compares every stored value (a check that the
// native statements are a true equivalent, and that the engine stores what
// hand-written SQL stores).
bool verifyOrderBatch()
{
    BenchStudio &s = BenchStudio::instance();
    const BatchIds a = ids().next();
    BatchIds b = ids().next();
    // Both saves update the same member so that row can be compared; the other IDs stay separate,
    // so the second set of inserts does not collide with the first.
    b.member = a.member;
    if (!s.db().ExecuteSql(joinBatch(orderBatch(a, Dialect{false})))) {
        std::fprintf(stderr, "order_batch: engine fails: %s [%s]\n", qPrintable(s.db().lastError().message),
                     qPrintable(s.db().lastError().jetSql));
        return false;
    }
    // Has to be read before the raw save, which overwrites the same member row.
    const QStringList engineRows = savedRows(a);
    QString error;
    if (!runNative(s.raw(), nativeBytes(orderBatch(b, Dialect{true})), &error)) {
        std::fprintf(stderr, "order_batch: raw fails: %s\n", qPrintable(error));
        return false;
    }
    // The member row is shared; read the engine's view of it again after the raw save.
    QStringList rawRows = savedRows(b);
    // Equal lengths are checked first because the loop indexes both lists with the same i. The
    // loop ends at the first difference.
    bool same = engineRows.size() == rawRows.size();
    for (int i = 0; same && i < engineRows.size(); ++i) {
        // Balances moved twice by now; compare the member's fixed columns only.
        if (engineRows[i].startsWith(QLatin1String("Account=")) || engineRows[i].startsWith(QLatin1String("AvailableCredited="))
            || engineRows[i].startsWith(QLatin1String("Point=")))
            continue;
        if (engineRows[i] != rawRows[i]) {
            std::fprintf(stderr, "order_batch: engine stored %s, raw stored %s\n", qPrintable(engineRows[i]), qPrintable(rawRows[i]));
            same = false;
        }
    }
    if (same)
        std::fprintf(stderr, "order_batch: both sides store the same %lld values\n", static_cast<long long>(engineRows.size()));
    return same;
}

// For callers that have replaced the studio's data or added rows to it: the counters are read
// again from the tables.
void restartOrderBatchIds()
{
    ids().init();
}

// Returns the statements one by one rather than joined. The IDs are used up by the call, even if
// the batch is never run.
std::vector<QString> nextOrderBatch(bool native)
{
    return orderBatch(ids().next(), Dialect{native});
}

void registerOrderBatchCases()
{
    // Runs at registration, before either benchmark body can draw an ID.
    ids().init();
    benchmark::RegisterBenchmark("order_batch/engine", [](benchmark::State &state) {
        Database &db = BenchStudio::instance().db();
        for (auto _ : state) {
            // Building the text, including eight product lines and all the GUIDs, is not measured;
            // the timer covers ExecuteSql alone.
            state.PauseTiming();
            const QString batch = joinBatch(orderBatch(ids().next(), Dialect{false}));
            state.ResumeTiming();
            if (!db.ExecuteSql(batch)) {
                // The byte array behind constData is a temporary that lives until the end of this
                // statement, long enough for the call.
                state.SkipWithError((db.lastError().message + QStringLiteral(" [") + db.lastError().jetSql + QLatin1Char(']')).toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("order_batch/raw", [](benchmark::State &state) {
        sqlite3 *db = BenchStudio::instance().raw();
        QString error;
        for (auto _ : state) {
            state.PauseTiming();
            // Draws from the same counters as the engine case, since both write to the same
            // tables.
            const std::vector<QByteArray> batch = nativeBytes(orderBatch(ids().next(), Dialect{true}));
            state.ResumeTiming();
            // The measured time covers BEGIN, preparing and running each statement, and COMMIT; no
            // prepared statement is reused between orders.
            if (!runNative(db, batch, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
    })->Unit(benchmark::kMicrosecond);
}

} // namespace tyke::bench
