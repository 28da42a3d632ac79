// One front desk for the two-desk test: saves stored-value receipts and orders
// for the same members as the other desk, on one studio on a server, and
// writes what it applied, one line each, for the test to add up:
//   receipt <member> <ten-thousandths>
//   order <member> <payable> <stored> <cash> <points> <albums>
//   refused <member> <message>      (a balance was short: nothing applied)
//   fail <message>                  (anything else: the test fails)
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/PgConnection.h"
#include "members/LedgerSql.h"
#include "orders/OrderCalc.h"
#include "orders/OrderLoad.h"
#include "orders/OrderSave.h"
#include "resources/StartingContent.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <random>

using namespace tyke;

namespace {

// Flushed line by line: output to a pipe is otherwise held back in a buffer, and lines already
// reported would be lost if the process died.
void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Prices come in whole currency units and Money counts ten-thousandths, so 880 becomes 8800000.
// The cast comes before the multiplication to keep it in 64 bits. Amounts are not set here;
// RecalcLineAmounts fills them in later.
OrderLine line(qint64 product, const QString &code, const QString &name, bool stocks, double number, int price, int inPrice)
{
    OrderLine l;
    l.productId = product;
    l.code = code;
    l.name = name;
    l.unit = QStringLiteral("件");
    l.stocks = stocks;
    l.number = number;
    l.price = Money::fromUnits(std::int64_t(price) * 10000);
    l.unitInPrice = Money::fromUnits(std::int64_t(inPrice) * 10000);
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The list starts with the program's own name, so ten arguments make eleven entries and the
    // host is at index 1.
    const QStringList a = app.arguments();
    // host port database user desk rounds seed staff album print
    if (a.size() != 11) {
        say(QStringLiteral("fail usage: host port database user desk rounds seed staff album print"));
        return 2;
    }
    PgServer server;
    server.host = a[1];
    server.port = a[2].toInt();
    server.database = a[3];
    server.user = a[4];
    const int desk = a[5].toInt(), rounds = a[6].toInt();
    const qint64 staff = a[8].toLongLong(), album = a[9].toLongLong(), print = a[10].toLongLong();
    // The choices depend on the seed alone, so a run with the same seed draws the same sequence.
    // Adding or reordering a pick changes everything drawn after it. Both limits are included.
    std::mt19937 rng(a[7].toUInt());
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    QString error;
    Database db(Connection::openServer(server, mainDatabaseDefinition(), nullptr, &error), QStringLiteral("Tykeshot"));
    if (!error.isEmpty()) {
        say(QStringLiteral("fail ") + error);
        return 1;
    }
    QString shown;
    // Keeps the latest message the database raised, so that a failed receipt can print it beside
    // the engine's own error.
    db.setMessageHandler([&shown](const QString &m) { shown = m; });
    Connection &c = db.connection();

    for (int round = 0; round < rounds; ++round) {
        // With just three members to draw from, the two desks soon work on the same balances.
        const qint64 member = pick(1, 3);
        if (pick(0, 1) == 0) {
            // A stored-value receipt, saved as the receipt editor saves one.
            const Money amount = Money::fromUnits(std::int64_t(pick(1, 2000000)));
            // Opened before the id is drawn, so that number, receipt and balance change all fall
            // inside one transaction.
            Transaction tx(c, Transaction::Immediate);
            const int id = db.NextID(QStringLiteral("U_CashIn"));
            // The chain stops at the first link that fails, so commit is reached only after both
            // statements went through. GO separates the two statements in the text. The balance
            // change takes the negated amount: a receipt of 50 is passed as -50.
            const bool ok = tx.isActive() && id > 0
                            && db.ExecuteSql(QStringLiteral("INSERT INTO U_CashIn (ID, NameID, StandardMoney, Type, Inspected) "
                                                            "VALUES (%1, %2, %3, '充值', -1) GO ")
                                                 .arg(id).arg(member).arg(amount.toSqlText())
                                             + AccountChangeSql(member, Money() - amount))
                            && tx.commit();
            if (!ok) {
                // Both texts go into one arg call, so a percent sign inside the first message
                // cannot be taken for the second placeholder.
                say(QStringLiteral("fail receipt: %1 %2").arg(shown, c.lastError().message));
                continue;
            }
            // Whole ten-thousandths let the test add up the amounts without rounding.
            say(QStringLiteral("receipt %1 %2").arg(member).arg(amount.units()));
            continue;
        }
        // An order of this member, paid partly in cash and partly from stored value.
        OrderModel o;
        const OrderLoadResult loaded = LoadOrder(c, OrderStage::Reserve, member, 0, &o);
        if (!loaded.ok) {
            say(QStringLiteral("fail load: ") + loaded.message);
            continue;
        }
        o.stage = OrderStage::List;
        // The desk number keeps the codes of the two desks apart: desk 2 in round 7 writes D2-7.
        o.header.code = QStringLiteral("D%1-%2").arg(desk).arg(round);
        o.header.package = freeSelectionName();
        o.header.salesId = staff;
        o.header.createDate = QDate(2026, 6, 15);
        o.shoots << OrderShoot{};
        // With 0 there is no album line at all. Albums are the stocked goods here and prints are
        // not, which is why only the album count is reported at the end.
        const int albums = pick(0, 2);
        if (albums > 0)
            o.lines << line(album, QStringLiteral("CP01"), QStringLiteral("杂志相册"), true, albums, 880, 300);
        o.lines << line(print, QStringLiteral("CP02"), QStringLiteral("放大照片"), false, pick(1, 5), 30, 5);
        // The order of these steps matters: line amounts first, then their total, then the payable
        // amount copied from it, and payments last. Two albums and three prints come to 2 x 880 +
        // 3 x 30 = 1850.
        RecalcLineAmounts(o);
        RecalcStandardMoney(o);
        o.header.accountPayable = o.header.standardMoney;
        o.payment.cash = Money::fromUnits(std::int64_t(pick(0, 100)) * 10000);
        // Up to 300 may be asked for whatever the member holds, so some orders are expected to be
        // refused.
        o.payment.stored = Money::fromUnits(std::int64_t(pick(0, 300)) * 10000);
        RecalcPayments(o, OrderPointSettings{});
        OrderSaveSettings set;
        set.stage = OrderStage::List;
        set.userId = staff;
        set.userName = QStringLiteral("王军");
        set.today = QDate(2026, 6, 15);
        set.accountShown = true;
        set.creditShown = true;
        set.captions = OrderCaptions{QStringLiteral("会员姓名"), QStringLiteral("单号"), QStringLiteral("消费明细")};
        const OrderSaveResult r = SaveOrder(db, o, set);
        // Checked before ok(), so that a short balance is reported as a refusal and does not fail
        // the test.
        if (r.outcome == OrderSaveResult::Outcome::Refused) {
            say(QStringLiteral("refused %1 %2").arg(member).arg(r.message));
            continue;
        }
        if (!r.ok()) {
            say(QStringLiteral("fail order: %1 %2").arg(r.message, c.lastError().message));
            continue;
        }
        // Each arg call fills the lowest placeholder left, so the calls must stay in the order of
        // the output line.
        say(QStringLiteral("order %1 %2 %3 %4 %5 %6")
                .arg(member)
                .arg(o.header.accountPayable.units())
                .arg(o.payment.stored.units())
                .arg(o.payment.cash.units())
                .arg(o.payment.points, 0, 'f', 4)
                .arg(albums));
    }
    // Zero even after failed rounds; those are known from their fail lines.
    return 0;
}
