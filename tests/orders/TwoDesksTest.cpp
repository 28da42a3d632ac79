// Two front desks, each a process of its own, saving stored-value receipts and
// orders for the same members on one studio on a server at the same time:
// every save is whole or absent, no two saves share an ID, and every balance
// ends as the sum of what each desk applied.
#include "OrderStudio.h"

#include <QProcess>
#include <map>

using namespace tyke;
using namespace tyke::test;

namespace {

// Starts two worker processes that save receipts and orders for the same three members of one
// PostgreSQL database, then checks the database against what they printed. The output of both
// desks is added into one Applied tally, and the balances, totals, counts and stock must equal it.
// Money is tallied as whole ten-thousandths so that it can be compared exactly. Without a server
// the test is skipped.
struct Applied {
    std::map<qint64, qint64> stored;     // member -> ten-thousandths in minus out
    std::map<qint64, qint64> payable;    // member -> ten-thousandths
    std::map<qint64, double> points;
    qint64 receipts = 0, receiptUnits = 0, orders = 0, albums = 0, refused = 0;
    // Output lines that fit no known form; one such line fails the test.
    QStringList failures;
};

// Adds one desk's output to the tally, so calling it for both desks gives the joint sum. For an
// order, field 2 is the payable amount, 3 what came off the stored balance, 5 the points and 6 the
// albums: "order 2 5000000 1000000 0 500 1" adds 500 to member 2's payable and takes 100 from the
// stored value.
void add(Applied &to, const QString &output)
{
    for (const QString &l : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = l.split(QLatin1Char(' '));
        // The field count is checked before the fields are read, so a cut-off line lands in
        // `failures` instead of being read past its end.
        if (f[0] == QLatin1String("receipt") && f.size() == 3) {
            ++to.receipts;
            to.receiptUnits += f[2].toLongLong();
            to.stored[f[1].toLongLong()] += f[2].toLongLong();
        } else if (f[0] == QLatin1String("order") && f.size() == 7) {
            const qint64 m = f[1].toLongLong();
            ++to.orders;
            to.payable[m] += f[2].toLongLong();
            to.stored[m] -= f[3].toLongLong();
            to.points[m] += f[5].toDouble();
            to.albums += f[6].toLongLong();
        } else if (f[0] == QLatin1String("refused")) {
            ++to.refused;
        } else {
            to.failures << l;
        }
    }
}

} // namespace

TEST(TwoDesks, ReceiptsAndOrdersSavedAtOnceOnOneServerAddUpExactly)
{
    QString why;
    if (!PgTestServer::instance(&why))
        GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
    OrderStudio s(Engine::Postgres);
    // Balances start at zero, so at the end they must equal the applied sums with nothing to
    // subtract.
    for (int i = 0; i < 3; ++i)
        s.addMember(QStringLiteral("会员%1").arg(i + 1), QStringLiteral("Account, Point, AllPayment"), QStringLiteral("0, 0, 0"));
    s.exec(QStringLiteral("UPDATE U_Product SET [Number] = 1000 WHERE ID = %1").arg(OrderStudio::kAlbum));
    ASSERT_TRUE(s.conn().server());
    const PgServer at = *s.conn().server();

    constexpr int kRounds = 40;
    QProcess desks[2];
    for (int d = 0; d < 2; ++d) {
        // Both desks are started before either is waited for; waiting inside this loop would run
        // them one after the other.
        desks[d].start(QStringLiteral(TYKE_DESK_WORKER),
                       {at.host, QString::number(at.port), at.database, at.user, QString::number(d + 1),
                        QString::number(kRounds), QString::number(17 + d), QString::number(OrderStudio::kStaff),
                        QString::number(OrderStudio::kAlbum), QString::number(OrderStudio::kPrint)});
    }
    Applied applied;
    for (QProcess &p : desks) {
        ASSERT_TRUE(p.waitForFinished(300000)) << p.errorString().toStdString();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        add(applied, QString::fromUtf8(p.readAllStandardOutput()));
    }
    EXPECT_TRUE(applied.failures.isEmpty()) << applied.failures.join(QLatin1Char('\n')).toStdString();
    // A round ends as one receipt, one order or one refusal, so two desks of 40 rounds must
    // account for 80.
    EXPECT_EQ(applied.receipts + applied.orders + applied.refused, 2 * kRounds);
    // Without at least one order and one receipt, the sums below could agree on nothing at all.
    ASSERT_GT(applied.orders, 0);
    ASSERT_GT(applied.receipts, 0);

    // Every save there once, none twice.
    EXPECT_EQ(s.count(QStringLiteral("U_Sale")), applied.orders);
    EXPECT_EQ(s.count(QStringLiteral("U_CashIn WHERE Type = '充值'")), applied.receipts);
    // As many distinct codes as orders means no two saves got the same code.
    EXPECT_EQ(s.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT Code FROM U_Sale)")).toLongLong(), applied.orders);
    EXPECT_EQ(Money::fromVariant(s.scalar(QStringLiteral("SELECT SUM(StandardMoney) FROM U_CashIn WHERE Type = '充值'"))).units(),
              applied.receiptUnits);
    for (qint64 m = 1; m <= 3; ++m) {
        SCOPED_TRACE(::testing::Message() << "member " << m);
        // A member missing from the map reads as 0, so the balance must then still be zero.
        EXPECT_EQ(s.memberMoney(m, "Account").units(), applied.stored[m]);
        EXPECT_GE(s.memberMoney(m, "Account").units(), 0);
        EXPECT_EQ(s.memberMoney(m, "AllPayment").units(), applied.payable[m]);
        // Points are doubles added in different orders here and in the database, so rounding may
        // differ slightly.
        EXPECT_NEAR(s.memberNumber(m, "Point"), applied.points[m], 1e-6);
        EXPECT_EQ(Money::fromVariant(s.scalar(QStringLiteral("SELECT SUM(AccountPayable) FROM U_Sale WHERE NameID = %1").arg(m))).units(),
                  applied.payable[m]);
        EXPECT_EQ(s.memberNumber(m, "SaleNumber"), double(s.count(QStringLiteral("U_Sale WHERE NameID = %1").arg(m))));
    }
    EXPECT_DOUBLE_EQ(s.stock(), 1000 - double(applied.albums));
}
