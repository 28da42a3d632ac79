/*
 * Pins the stored texts of right groups: ParseOperations and ParseIdList read them, FrameIds and
 * JoinIds write id lists. The two parsers treat bad input differently, the first skipping the
 * item, the second refusing the whole list. Both tests run a table of cases through a loop, so a
 * new case is a new row.
 */
#include "rights/RightGroupText.h"

#include <gtest/gtest.h>

namespace tyke {
namespace {

// The last item is dropped: ",0,1,7," gives 0 and 1, while ",0,1,7,50," gives 7 as well.
TEST(RightGroupText, OperationsAreTakenAtTheirClosingComma)
{
    struct Case { const char *name; QString text; QList<int> expected; };
    const Case cases[] = {
        {"usual list, closing 50 not granted", QStringLiteral(",0,1,7,50,"), {0, 1, 7}},
        {"only the always-granted 0", QStringLiteral(",0,50,"), {0}},
        {"without the closing 50 the last item is lost", QStringLiteral(",0,1,7,"), {0, 1}},
        {"out of order comes back ascending", QStringLiteral(",0,9,3,50,"), {0, 3, 9}},
        {"empty text", QString(), {}},
        {"a single item has no closing comma", QStringLiteral(",0,"), {}},
        {"non-numbers are skipped", QStringLiteral(",0,x,2,50,"), {0, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RightGroupText::ParseOperations(c.text), c.expected) << c.name;
}

TEST(RightGroupText, IdListsMustBeCommaFramedIntegers)
{
    struct Case { const char *name; QString text; QList<qint64> expected; };
    const Case cases[] = {
        {"two ids", QStringLiteral(",7,13,"), {7, 13}},
        {"one id", QStringLiteral(",7,"), {7}},
        {"empty framed list", QStringLiteral(","), {}},
        {"empty text", QString(), {}},
        {"no outer commas", QStringLiteral("7,13"), {}},
        {"SQL pasted in", QStringLiteral(",7) OR (1=1,"), {}},
        {"blank inside", QStringLiteral(",7, 13,"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RightGroupText::ParseIdList(c.text), c.expected) << c.name;
    EXPECT_EQ(RightGroupText::FrameIds({4, 9}).toStdString(), ",4,9,");
    // No ids are written as an empty text, not as a single comma; ParseIdList reads both as an
    // empty list.
    EXPECT_TRUE(RightGroupText::FrameIds({}).isEmpty());
    EXPECT_EQ(RightGroupText::JoinIds({4, 9}).toStdString(), "4,9");
}

} // namespace
} // namespace tyke
