// Reading the rows a list puts out: in list order, by statement or by keys,
// shown columns only, and nothing kept once cancelled.
#include "engine/ReadControl.h"
#include "framework/GridOutputRead.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {

void addMembers(test::TestDatabase &t, int n)
{
    for (int i = 1; i <= n; ++i)
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Mobile, Closed) VALUES (%1, 'm%1', '139%1', 0)").arg(i));
}

// A read counts as current while its own number equals the shared one. Both are 1 here and nothing
// else holds the counter, so this read cannot be cancelled.
ReadControl liveControl()
{
    return ReadControl(1, std::make_shared<std::atomic<quint64>>(1));
}

QStringList names(const GridOutputRead::Result &r)
{
    QStringList out;
    for (const auto &row : r.rows)
        out << row.value(0).toString();
    return out;
}

} // namespace

TEST(GridOutputRead, AStatementGivesItsRowsInOrderWithTheShownColumns)
{
    test::TestDatabase t;
    // Emptied first, so that the rows read are exactly those added next and their IDs cannot clash
    // with existing ones.
    t.exec(QStringLiteral("DELETE FROM U_Member"));
    addMembers(t, 2500);
    GridOutputRead plan;
    plan.statement = QStringLiteral("SELECT * FROM U_Member WHERE ID > 2495 ORDER BY ID DESC");
    // The values come in the order of this list, not of the table, and "name" finds the column
    // Name despite its case. SELECT * returns more columns, but each row keeps just these two.
    plan.fields = {QStringLiteral("name"), QStringLiteral("Mobile")};
    const auto r = plan.run(t.conn(), liveControl());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(names(r), (QStringList{"m2500", "m2499", "m2498", "m2497", "m2496"}));
    EXPECT_EQ(r.rows.front().size(), 2);
    EXPECT_EQ(r.rows.front().value(1).toString(), QStringLiteral("1392500"));
}

TEST(GridOutputRead, KeysAreReadInBatchesAndComeOutInTheirOrder)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Member"));
    addMembers(t, 1200);
    GridOutputRead plan;
    plan.fields = {QStringLiteral("Name")};
    // Three batches, keys out of ID order, one key whose row is gone.
    for (int k = 1200; k >= 1; k -= 1)
        plan.keys << k;
    plan.keys.insert(7, 99999);
    // The statements must cut the keys at the same places as the read does, kKeyBatch at a time
    // with a shorter last batch. IN promises no order, so the rows have to be put back into key
    // order afterwards.
    for (int from = 0; from < plan.keys.size(); from += GridOutputRead::kKeyBatch) {
        QStringList ids;
        for (int i = from; i < std::min<int>(from + GridOutputRead::kKeyBatch, int(plan.keys.size())); ++i)
            ids << QString::number(plan.keys[i]);
        plan.batchStatements << QStringLiteral("SELECT * FROM U_Member WHERE ID IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    const auto r = plan.run(t.conn(), liveControl());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.rows.size(), 1200);
    EXPECT_EQ(r.rows.front().value(0).toString(), QStringLiteral("m1200"));
    // Keys 0 to 6 are 1200 to 1194 and key 7 has no row. It leaves no gap: key 8, which is 1193,
    // moves up to row 7.
    EXPECT_EQ(r.rows[7].value(0).toString(), QStringLiteral("m1193"));
    EXPECT_EQ(r.rows.back().value(0).toString(), QStringLiteral("m1"));
}

TEST(GridOutputRead, ASinkTakesTheRowsAndACancelledReadKeepsNothing)
{
    test::TestDatabase t;
    t.exec(QStringLiteral("DELETE FROM U_Member"));
    addMembers(t, 5000);
    GridOutputRead plan;
    plan.statement = QStringLiteral("SELECT Name FROM U_Member ORDER BY ID");
    plan.fields = {QStringLiteral("Name")};
    int taken = 0;
    plan.sink = [&](const QVector<QVariant> &) {
        ++taken;
        return true;
    };
    auto r = plan.run(t.conn(), liveControl());
    ASSERT_TRUE(r.ok);
    // Rows given to a sink are not collected as well; the result keeps only their count.
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_EQ(r.count, 5000);
    EXPECT_EQ(taken, 5000);

    // Cancelled after the first chunk: stops there and hands nothing back.
    auto current = std::make_shared<std::atomic<quint64>>(1);
    plan.sink = {};
    int reports = 0;
    // The first progress report sets the shared number to 2, so this read, numbered 1, is out of
    // date from then on, as if a newer one had started.
    ReadControl counting(1, current, [&](qint64, qint64) {
        if (++reports == 1)
            current->store(2);
    });
    r = plan.run(t.conn(), counting);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_LT(r.count, 5000);
    // A cancelled read is not ok but carries no error text, so callers tell it from a failure by
    // the cancelled flag.
    EXPECT_TRUE(r.error.isEmpty());
}
