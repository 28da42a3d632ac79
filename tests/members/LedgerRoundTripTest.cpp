// Property: whatever vouchers are saved through the ledger builders, deleting them
// all again from the lists returns every member total and every stock count to its start.
#include "members/LedgerDelete.h"
#include "members/LedgerSql.h"
#include "members/LedgerText.h"
#include "support/StudioEngines.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {

// The member columns that totals() compares. A total missing from this list could drift without
// the test noticing.
const char *const kTotals[] = {"Account", "AvailableCredited", "Credited", "Point", "AllPayment"};

// One product line of an order or exchange. stocks decides whether saving it takes from the
// product's count; number may be a fraction.
struct Line {
    qint64 product;
    bool stocks;
    double number;
};

// Saves vouchers the way the order, exchange, point and cash-in editors build their
// batches, using the ledger builders where those editors do.
class Studio {
public:
    // Both references are kept, so the database and the generator must outlive the Studio. Each
    // random choice comes from this one generator, which makes a run repeatable from its seed.
    Studio(TestDatabase &t, std::mt19937 &rng) : m_t(t), m_rng(rng) {}

    void build()
    {
        // One value is drawn per member and used for all five totals. Member 3 gets NULL in each
        // of them.
        for (qint64 id = 1; id <= 3; ++id) {
            // Some totals start NULL: the repair statements must cope.
            const QString v = id == 3 ? QStringLiteral("NULL") : QString::number(int(pick(0, 500)));
            m_t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, AvailableCredited, Credited, Point, AllPayment) "
                                    "VALUES (%1, '会员%1', %2, %2, %2, %2, %2)").arg(id).arg(v));
        }
        // Products 1 and 2 start with 50, product 3 is stock-kept with a NULL count, and product 4
        // is not stock-kept.
        for (qint64 id = 1; id <= 4; ++id)
            m_t.exec(QStringLiteral("INSERT INTO U_Product (ID, Name, Stocks, [Number]) VALUES (%1, '商品', %2, %3)")
                         .arg(id).arg(id == 4 ? 0 : -1).arg(id == 3 ? QStringLiteral("NULL") : QStringLiteral("50")));
    }

    void step()
    {
        // Eight equally likely values: 0 to 5 save or edit something, 6 and 7 delete. With more
        // saves than deletes, vouchers tend to pile up for the later edits to work on.
        switch (int(pick(0, 7))) {
        case 0: newOrder(); break;
        // With nothing to edit yet, the step creates a voucher instead, because any() can't choose
        // from an empty map.
        case 1: if (!m_orders.empty()) editOrder(any(m_orders)); else newOrder(); break;
        case 2: newExchange(); break;
        case 3: if (!m_exchanges.empty()) editExchange(any(m_exchanges)); else newExchange(); break;
        case 4: newPointVoucher(); break;
        case 5: newReceipt(); break;
        default: deleteOne(); break;
        }
    }

    // Every voucher still listed, deleted one by one from its list in random order.
    void deleteAll()
    {
        // deleteOne() may draw a kind that has run out and do nothing, so the loop goes by what is
        // left and not by a number of rounds. Point vouchers of orders and exchanges aren't in
        // m_points; the list refuses to delete those.
        while (!m_orders.empty() || !m_exchanges.empty() || !m_points.empty() || !receipts().empty())
            deleteOne();
    }

private:
    // Both ends are included. The result is a double so that callers can scale it, and they cast
    // it where they need an ID or an index.
    double pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    Money amount() { return Money::fromUnits(std::int64_t(pick(0, 3000000))); } // up to 300 with four decimals
    qint64 member() { return qint64(pick(1, 3)); }
    template <class Map>
    qint64 any(const Map &m)
    {
        // The map must not be empty: the upper bound would be -1, below the lower one.
        auto it = m.begin();
        std::advance(it, int(pick(0, int(m.size()) - 1)));
        return it->first;
    }
    // Receipts are read from the table instead of being tracked in a map, because orders write
    // cash-ins too and deleting an order removes them.
    std::vector<qint64> receipts()
    {
        std::vector<qint64> out;
        const ResultSet rs = m_t.select(QStringLiteral("SELECT ID FROM U_CashIn"));
        for (const ResultSet::Row &r : rs.rows())
            out.push_back(r[0].toLongLong());
        return out;
    }

    std::vector<Line> lines()
    {
        std::vector<Line> out;
        const int n = int(pick(1, 3));
        for (int i = 0; i < n; ++i) {
            const qint64 p = qint64(pick(1, 4));
            // Quantities run from 0.5 to 3 in steps of a half, which a double holds exactly. The
            // same product may appear on two lines, so its stock must be taken and returned once
            // for each.
            out.push_back({p, p != 4, pick(1, 6) / 2.0});
        }
        return out;
    }

    QString takeStock(const std::vector<Line> &ls)
    {
        QString out;
        for (const Line &l : ls)
            if (l.stocks)
                out += StockTakeSql(l.product, l.number);
        return out;
    }

    QString writeLines(const QString &table, qint64 master, const std::vector<Line> &ls)
    {
        QString out;
        // Asked once and then counted up: the batch hasn't run yet, so a second NextID() wouldn't
        // know of the rows already planned. GO separates the statements of a batch.
        int id = m_t.db().NextID(table);
        for (const Line &l : ls)
            out += QStringLiteral("INSERT INTO %1 (ID, MasterID, NameID, Stocks, [Number]) VALUES (%2, %3, %4, %5, %6) GO ")
                       .arg(table).arg(id++).arg(master).arg(l.product).arg(l.stocks ? -1 : 0).arg(ledger::quantityText(l.number));
        return out;
    }

    Money allPayment(qint64 m) { return Money::fromVariant(m_t.scalar(QStringLiteral("SELECT AllPayment FROM U_Member WHERE ID = %1").arg(m))); }

    // Cash-in and point voucher of one order save, linked to the order.
    QString orderVouchers(qint64 m, qint64 sale, Money cash, double points)
    {
        QString out;
        // A save without cash writes neither a cash-in nor its link, just as zero points write no
        // point voucher below.
        if (!cash.isZero()) {
            const int id = m_t.db().NextID(QStringLiteral("U_CashIn"));
            out += QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (%1, %2, %3, '消费收款') GO "
                                  "INSERT INTO R_Point (ID, PointID, CashInID, SaleID) VALUES (%4, 0, %1, %5) GO ")
                       .arg(id).arg(m).arg(cash.toSqlText()).arg(m_t.db().NextID(QStringLiteral("R_Point"))).arg(sale);
        }
        if (points != 0) {
            const int id = m_t.db().NextID(QStringLiteral("U_Point"));
            // The link row is allocated after a possible cash-in link of the same save.
            const int link = m_t.db().NextID(QStringLiteral("R_Point")) + (cash.isZero() ? 0 : 1);
            out += QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (%1, %2, %3, '消费奖励') GO "
                                  "INSERT INTO R_Point (ID, PointID, SaleID) VALUES (%4, %1, %5) GO ")
                       .arg(id).arg(m).arg(ledger::quantityText(points)).arg(link).arg(sale);
        }
        return out;
    }

    void run(const QString &batch)
    {
        // A failed ASSERT returns from this function only, and the caller goes on. The test
        // therefore checks HasFatalFailure() after each step.
        ASSERT_TRUE(m_t.db().ExecuteSql(batch)) << m_t.db().lastError().message.toStdString() << "\n"
                                                << batch.toStdString();
    }

    void newOrder()
    {
        const qint64 m = member();
        const qint64 id = m_t.db().NextID(QStringLiteral("U_Sale"));
        // The amounts are drawn independently and needn't add up, so a delete that takes one
        // column for another is likely to show.
        const Money standard = amount(), payable = amount(), a = amount(), r = amount(), c = amount();
        const double p = pick(-2, 40);
        const std::vector<Line> ls = lines();
        QString batch = writeLines(QStringLiteral("U_SaleP"), id, ls);
        // Booked at once (approved), as orders are while they need no approval.
        batch += QStringLiteral("INSERT INTO U_Sale (ID, NameID, StandardMoney, AccountPayable, CashIn, Account, Credited, Point, Inspected) "
                                "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, -1) GO ")
                     .arg(id).arg(m).arg(standard.toSqlText(), payable.toSqlText(), c.toSqlText(), a.toSqlText(), r.toSqlText())
                     .arg(ledger::quantityText(p));
        // The payment total passed on already includes this order's standard amount, because the
        // batch raises AllPayment only further down.
        if (p != 0)
            batch += PointChangeSql(m, allPayment(m) + standard, p, m_options) + QStringLiteral(" GO ");
        batch += orderVouchers(m, id, c, p);
        // A new order writes the member's totals as values computed from those read.
        const ResultSet now = m_t.select(QStringLiteral("SELECT AllPayment, Account, AvailableCredited FROM U_Member WHERE ID = %1").arg(m));
        // The totals are written as finished values, e.g. 400 read and 120 payable gives 520. That
        // holds as long as nothing else changes the member between the read above and running the
        // batch.
        batch += QStringLiteral("UPDATE U_Member SET AllPayment = %1, Account = %2, AvailableCredited = %3 WHERE ID = %4 GO ")
                     .arg((Money::fromVariant(now.value(0, 0)) + payable).toSqlText(),
                          (Money::fromVariant(now.value(0, 1)) - a).toSqlText(),
                          (Money::fromVariant(now.value(0, 2)) - r).toSqlText())
                     .arg(m);
        batch += takeStock(ls);
        run(batch);
        // Recorded with its member, since an edit must book its changes on the same one.
        m_orders[id] = m;
    }

    void editOrder(qint64 id)
    {
        const qint64 m = m_orders[id];
        const Money a = amount(), r = amount(), c = amount();
        const double p = pick(-3, 20);
        const std::vector<Line> ls = lines();
        bool ok = false;
        // Old lines give their stock back before they are replaced.
        QString batch = SaleStockRestoreSql(m_t.db(), id, &ok);
        ASSERT_TRUE(ok);
        batch += QStringLiteral(" DELETE FROM U_SaleP WHERE MasterID = %1 GO ").arg(id) + writeLines(QStringLiteral("U_SaleP"), id, ls);
        // An edit adds to the order's columns instead of replacing them: an Account of 40 edited
        // by 25 becomes 65, and a later delete has to give back all 65.
        batch += QStringLiteral("UPDATE U_Sale SET CashIn = CashIn + %1, Account = Account + %2, Credited = Credited + %3, "
                                "Point = Point + %4 WHERE ID = %5 GO ")
                     .arg(c.toSqlText(), a.toSqlText(), r.toSqlText(), ledger::quantityText(p)).arg(id);
        if (p != 0)
            batch += PointChangeSql(m, allPayment(m), p, m_options) + QStringLiteral(" GO ");
        // Each edit adds its own cash-in and point voucher, so one order can have several of both
        // linked to it when it is deleted.
        batch += orderVouchers(m, id, c, p);
        // The member's balances are changed by the same amounts that were added to the order,
        // which keeps the two in step.
        if (!a.isZero())
            batch += AccountChangeSql(m, a) + QStringLiteral(" GO ");
        if (!r.isZero())
            batch += AvailableCreditedChangeSql(m, r) + QStringLiteral(" GO ");
        batch += takeStock(ls);
        run(batch);
    }

    // Ten points per unit, so a line of 2.5 costs 25.
    double exchangeTotal(const std::vector<Line> &ls) { double s = 0; for (const Line &l : ls) s += l.number * 10; return s; }

    void newExchange()
    {
        const qint64 m = member();
        const qint64 id = m_t.db().NextID(QStringLiteral("U_Exchange"));
        const std::vector<Line> ls = lines();
        const double total = exchangeTotal(ls);
        QString batch = writeLines(QStringLiteral("U_ExchangeD"), id, ls);
        // The exchange is saved without setting Inspected. Its linked point voucher is what shows
        // the delete that points and stock were taken.
        batch += QStringLiteral("INSERT INTO U_Exchange (ID, NameID, Point) VALUES (%1, %2, %3) GO ").arg(id).arg(m).arg(ledger::quantityText(total));
        const int point = m_t.db().NextID(QStringLiteral("U_Point"));
        batch += QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type) VALUES (%1, %2, %3, '积分兑换') GO "
                                "INSERT INTO R_Point (ID, PointID, ExchangeID) VALUES (%4, %1, %5) GO ")
                     .arg(point).arg(m).arg(ledger::quantityText(total)).arg(m_t.db().NextID(QStringLiteral("R_Point"))).arg(id);
        batch += PointSpendSql(m, total);
        batch += takeStock(ls);
        run(batch);
        m_exchanges[id] = m;
    }

    void editExchange(qint64 id)
    {
        const qint64 m = m_exchanges[id];
        // The old total must be read before the batch runs, because the batch overwrites it.
        const double old = m_t.scalar(QStringLiteral("SELECT Point FROM U_Exchange WHERE ID = %1").arg(id)).toDouble();
        const std::vector<Line> ls = lines();
        const double total = exchangeTotal(ls);
        bool ok = false;
        QString batch = ExchangeStockRestoreSql(m_t.db(), id, &ok);
        ASSERT_TRUE(ok);
        batch += QStringLiteral("DELETE FROM U_ExchangeD WHERE MasterID = %1 GO ").arg(id) + writeLines(QStringLiteral("U_ExchangeD"), id, ls);
        batch += QStringLiteral("UPDATE U_Exchange SET Point = %1 WHERE ID = %2 GO ").arg(ledger::quantityText(total)).arg(id);
        // Just the difference is spent: from 30 to 45 takes 15 more, from 30 to 10 gives 20 back.
        // The linked point voucher keeps its first amount, so the delete can balance only by the
        // exchange's current Point.
        batch += PointSpendSql(m, total - old);
        batch += takeStock(ls);
        run(batch);
    }

    void newPointVoucher()
    {
        const qint64 m = member();
        const qint64 id = m_t.db().NextID(QStringLiteral("U_Point"));
        // From -5 to 15 in quarters, so negative, zero and fractional vouchers all occur.
        const double p = pick(-20, 60) / 4.0;
        // Approved as it is saved (no point approval), so its points are applied.
        run(QStringLiteral("INSERT INTO U_Point (ID, MemberID, Point, Type, Inspected) VALUES (%1, %2, %3, '手工积分', -1) GO ")
                .arg(id).arg(m).arg(ledger::quantityText(p))
            + PointChangeSql(m, allPayment(m), p, m_options));
        m_points[id] = m;
    }

    void newReceipt()
    {
        const qint64 id = m_t.db().NextID(QStringLiteral("U_CashIn"));
        // A receipt changes no member total, which matches its delete leaving the totals alone.
        run(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type) VALUES (%1, %2, %3, '充值')")
                .arg(id).arg(member()).arg(amount().toSqlText()));
    }

    void deleteOne()
    {
        const std::vector<qint64> cash = receipts();
        const int kind = int(pick(0, 3));
        QString table;
        qint64 id = 0;
        // The voucher leaves the map before it is deleted. A failed delete is fatal to the test,
        // so the entry isn't needed again.
        if (kind == 0 && !m_orders.empty()) {
            table = QStringLiteral("U_Sale"), id = any(m_orders), m_orders.erase(id);
        } else if (kind == 1 && !m_exchanges.empty()) {
            table = QStringLiteral("U_Exchange"), id = any(m_exchanges), m_exchanges.erase(id);
        } else if (kind == 2 && !m_points.empty()) {
            table = QStringLiteral("U_Point"), id = any(m_points), m_points.erase(id);
        } else if (kind == 3 && !cash.empty()) {
            // May also pick a cash-in that an order wrote. The order must then still be deletable
            // without it.
            table = QStringLiteral("U_CashIn"), id = cash[size_t(pick(0, int(cash.size()) - 1))];
        } else {
            // The drawn kind has no voucher left; deleteAll() simply tries again.
            return;
        }
        QStringList shown;
        const DeletePrompts prompts{[](const QString &) { return true; }, [&shown](const QString &s) { shown << s; }};
        ASSERT_EQ(DeleteGridRecord(m_t.db(), table, {id}, prompts), DeleteOutcome::Deleted)
            << table.toStdString() << " " << id << " " << m_t.db().lastError().message.toStdString();
        // A delete that succeeds must not show any message either.
        EXPECT_TRUE(shown.isEmpty());
    }

    TestDatabase &m_t;
    std::mt19937 &m_rng;
    LedgerOptions m_options; // points move at once: no start threshold, no approval
    std::map<qint64, qint64> m_orders, m_exchanges, m_points; // voucher -> member
};

// Each total gets a readable key such as "member 2 Point", which is printed when it differs.
std::map<QString, double> totals(TestDatabase &t)
{
    std::map<QString, double> out;
    for (const char *column : kTotals) {
        const ResultSet members = t.select(QStringLiteral("SELECT ID, %1 FROM U_Member").arg(QLatin1String(column)));
        for (const ResultSet::Row &r : members.rows())
            out[QStringLiteral("member %1 %2").arg(r[0].toLongLong()).arg(QLatin1String(column))] = r[1].toDouble(); // NULL reads 0
    }
    // NULL counts read as 0 here too, so product 3 matches whether it ends as NULL or as 0.
    const ResultSet products = t.select(QStringLiteral("SELECT ID, [Number] FROM U_Product"));
    for (const ResultSet::Row &r : products.rows())
        out[QStringLiteral("stock of %1").arg(r[0].toLongLong())] = r[1].toDouble();
    return out;
}

class LedgerRoundTrip : public test::OnEachEngine {};

} // namespace

TYKE_ON_EACH_ENGINE(LedgerRoundTrip);

TEST_P(LedgerRoundTrip, SavedAndDeletedVouchersLeaveTotalsAndStockAsTheyWere)
{
    // Each seed gets its own database and generator, and the trace names the seed, so a failing
    // sequence can be run again alone.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        auto made = studio();
        ASSERT_TRUE(made);
        TestDatabase &t = *made;
        std::mt19937 rng(seed);
        Studio s(t, rng);
        s.build();
        const std::map<QString, double> before = totals(t);
        for (int i = 0; i < 30; ++i) {
            s.step();
            // Stops at the first broken step, since later ones would build on a batch that wasn't
            // saved.
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
        s.deleteAll();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const std::map<QString, double> after = totals(t);
        // The totals went through doubles, so a small tolerance is allowed. At 1e-6 it is still
        // far below the smallest money step of 0.0001.
        for (const auto &[key, value] : before)
            EXPECT_NEAR(after.at(key), value, 1e-6) << key.toStdString();
        // With each order and exchange deleted, no lines may be left behind; matching totals alone
        // wouldn't show orphaned rows.
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_SaleP")).toInt(), 0);
        EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_ExchangeD")).toInt(), 0);
        EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join(QLatin1Char(' ')).toStdString();
    }
}
