// The outermost write transaction that takes the lock at once.
#include "engine/Connection.h"
#include "engine/StudioSchema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;

namespace {
std::unique_ptr<Connection> openFile(const QString &path)
{
    QString error;
    auto c = Connection::open(path, studioMainSchema(), nullptr, &error);
    EXPECT_TRUE(c) << error.toStdString();
    return c;
}
} // namespace

TEST(ImmediateTransaction, HoldsTheWriteLockAndCommitsOrRollsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tykeshot.db"));
    auto a = openFile(file);
    auto b = openFile(file);
    ASSERT_TRUE(a && b);
    sqlite3_busy_timeout(b->nativeHandle(), 0);

    {
        Transaction tx(*a, Transaction::Immediate);
        ASSERT_TRUE(tx.isActive());
        // Nested savepoints still work inside it.
        Transaction inner(*a);
        ASSERT_TRUE(inner.isActive());
        ASSERT_TRUE(a->execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (1, 'A')")));
        ASSERT_TRUE(inner.commit());
        // Another writer is kept out before this one has written anything else.
        EXPECT_FALSE(b->execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (2, 'B')")));
        // Not committed: the destructor rolls back.
    }
    ResultSet rs;
    ASSERT_TRUE(b->select(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member"), rs));
    EXPECT_EQ(rs.integer(0, QStringLiteral("N")), 0);
    EXPECT_EQ(a->transactionDepth(), 0);

    Transaction tx(*a, Transaction::Immediate);
    ASSERT_TRUE(tx.isActive());
    EXPECT_FALSE(a->beginImmediate()) << "only at the outermost level";
    ASSERT_TRUE(a->execute(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (1, 'A')")));
    ASSERT_TRUE(tx.commit());
    ASSERT_TRUE(b->select(QStringLiteral("SELECT COUNT(*) AS N FROM U_Member"), rs));
    EXPECT_EQ(rs.integer(0, QStringLiteral("N")), 1);
}
