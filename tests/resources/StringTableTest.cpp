/*
 * Pins that Str() returns the stored Chinese text for a key, and the key itself when none is
 * stored.
 */
#include "resources/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, ReadsChineseTextsAndFallsBackToKey)
{
    EXPECT_EQ(tyke::Str(QStringLiteral("WriteFailed")), QStringLiteral("更新数据失败。请关闭系统稍候再试。"));
    EXPECT_EQ(tyke::Str(QStringLiteral("Text/ReadFailed")), QStringLiteral("获取数据失败。请关闭系统稍候再试。"));
    EXPECT_EQ(tyke::Str(QStringLiteral("NoSuchKey")), QStringLiteral("NoSuchKey"));
}
