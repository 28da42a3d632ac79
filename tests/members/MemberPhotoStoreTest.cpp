// A member's picture is kept byte for byte on either engine.
#include "members/MemberPhotoStore.h"
#include "support/StudioEngines.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {

class MemberPhotoStore : public test::OnEachEngine {};

// Every byte value, quotes and backslashes included, and a size past a page.
QByteArray awkwardBytes()
{
    QByteArray b;
    for (int i = 0; i < 9000; ++i)
        b.append(char((i * 7 + i / 256) & 0xFF));
    b.append("'\\\0x'", 5);
    return b;
}

} // namespace

TEST_P(MemberPhotoStore, APhotoIsKeptByteForByteAndClearedToNull)
{
    auto studio = this->studio();
    ASSERT_TRUE(studio);
    studio->exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (5, '李小花')"));
    studio->exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (6, '王大宝')"));
    const QByteArray photo = awkwardBytes();
    ASSERT_TRUE(writeMemberPhoto(studio->conn(), 5, photo)) << studio->conn().lastError().message.toStdString();
    EXPECT_EQ(studio->scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = 5")).toByteArray(), photo);
    EXPECT_TRUE(studio->scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = 6")).isNull());

    // Written inside a save that is rolled back, it leaves the stored one as it was.
    {
        Transaction t(studio->conn());
        ASSERT_TRUE(t.isActive());
        ASSERT_TRUE(writeMemberPhoto(studio->conn(), 5, QByteArray("other")));
    }
    EXPECT_EQ(studio->scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = 5")).toByteArray(), photo);

    ASSERT_TRUE(writeMemberPhoto(studio->conn(), 5, QByteArray()));
    EXPECT_TRUE(studio->scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = 5")).isNull());
}

TYKE_ON_EACH_ENGINE(MemberPhotoStore);
