/*
 * Reads two member rows from a real engine twice, once into a ResultSet and once row by row into a
 * GridRowBlock, and requires both to agree in nullness, type and value. The ResultSet is the
 * reference for every later copy, reorder, append or drop, so the tests compare a block row with
 * the result row it came from. Each test builds its own database and block, and nothing is shared
 * but the SELECT text.
 */
#include "framework/GridRowBlock.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Two members whose columns cover every stored form: text (with CJK), money,
// integer, date, blob with zero bytes inside, and NULLs.
void addMembers(test::TestDatabase &t)
{
    // ASSERT leaves only this helper, not the calling test; after a failed insert the size checks
    // there fail next.
    ASSERT_TRUE(t.conn().executeNative(QStringLiteral(
        "INSERT INTO U_Member (ID, Name, Mobile, Account, Age, Birthday, Photo, Closed) VALUES "
        "(1, '王小丫', '13800000001', 12.5, 4, '2021-03-09 00:00:00', X'00FF0041', 0), "
        "(2, 'Tom', NULL, NULL, NULL, '2019-12-31 18:45:00', NULL, 0)")))
        << t.conn().lastError().message.toStdString();
}

const QString kSelect = QStringLiteral("SELECT ID, Name, Mobile, Account, Age, Birthday, Photo FROM U_Member ORDER BY ID");

// Uses EXPECT because ASSERT needs a void function; a failed read therefore still returns the rows
// gathered so far. Returning true from the callback asks for the next row.
GridRowBlock readBlock(Connection &c, const QString &sql)
{
    GridRowBlock b;
    EXPECT_TRUE(c.forEachRowView(sql, [&](const RowView &row) {
        b.append(row);
        return true;
    })) << c.lastError().message.toStdString();
    return b;
}

// Type is checked apart from value because QVariant calls an int and a long long of the same
// number equal. The two row numbers differ once a block has been reordered.
void expectSameValues(const GridRowBlock &b, int blockRow, const ResultSet &rs, int rsRow)
{
    for (int c = 0; c < rs.columnCount(); ++c) {
        const QVariant want = rs.value(rsRow, c);
        const QVariant got = b.value(blockRow, c);
        EXPECT_EQ(got.isNull(), want.isNull()) << "column " << c;
        EXPECT_EQ(got.typeId(), want.typeId()) << "column " << c;
        EXPECT_EQ(got, want) << "column " << c << ": " << got.toString().toStdString();
    }
}

} // namespace

TEST(GridRowBlock, HoldsEveryStoredFormAndGivesTheValuesTheEngineGives)
{
    test::TestDatabase t;
    addMembers(t);
    const ResultSet rs = t.select(kSelect);
    const GridRowBlock b = readBlock(t.conn(), kSelect);
    ASSERT_EQ(b.size(), 2);
    ASSERT_EQ(b.columnCount(), 7);
    for (int r = 0; r < 2; ++r)
        expectSameValues(b, r, rs, r);
    EXPECT_EQ(b.value(0, 5).typeId(), QMetaType::QDateTime);
    // The length 4 is needed: without it the literal would end at its first zero byte and give an
    // empty array.
    EXPECT_EQ(b.value(0, 6).toByteArray(), QByteArray("\x00\xff\x00\x41", 4));
    EXPECT_EQ(b.value(0, 1).toString(), QStringLiteral("王小丫"));
    EXPECT_TRUE(b.isNull(1, 2));
    EXPECT_EQ(b.integer(1, 0), 2);
    EXPECT_EQ(b.kind(5), ColumnKind::Date);
}

TEST(GridRowBlock, RowsCopiedBetweenBlocksKeepTheirOwnTexts)
{
    test::TestDatabase t;
    addMembers(t);
    const ResultSet rs = t.select(kSelect);
    const GridRowBlock source = readBlock(t.conn(), kSelect);

    // Reordered with a gap, as a page is put in list order.
    GridRowBlock ordered;
    ordered.appendRow(source, 1);
    ordered.appendEmpty();
    ordered.appendRow(source, 0);
    ASSERT_EQ(ordered.size(), 3);
    expectSameValues(ordered, 0, rs, 1);
    for (int c = 0; c < ordered.columnCount(); ++c)
        EXPECT_TRUE(ordered.isNull(1, c)) << c;
    expectSameValues(ordered, 2, rs, 0);

    // Whole blocks appended: texts of the second land after those of the first.
    GridRowBlock all = source;
    // The block now holds source rows 0, 1, 0, 1, so row 2 is compared with result row 0 and row 3
    // with result row 1.
    all.appendBlock(source);
    ASSERT_EQ(all.size(), 4);
    expectSameValues(all, 2, rs, 0);
    expectSameValues(all, 3, rs, 1);

    // Only the last row stays, and its texts must still be found after those stored before them
    // are dropped.
    all.dropFront(3);
    ASSERT_EQ(all.size(), 1);
    expectSameValues(all, 0, rs, 1);
}

TEST(GridRowBlock, EmptyRowsBeforeTheFirstRealOneTakeItsColumns)
{
    test::TestDatabase t;
    addMembers(t);
    const ResultSet rs = t.select(kSelect);
    const GridRowBlock source = readBlock(t.conn(), kSelect);
    GridRowBlock b;
    // No columns are known yet; the appendRow that follows brings seven, and the empty row must
    // then read as NULL in them.
    b.appendEmpty();
    b.appendRow(source, 0);
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b.columnCount(), 7);
    EXPECT_TRUE(b.isNull(0, 1));
    expectSameValues(b, 1, rs, 0);
    // Out of range reads are empty, never a crash.
    EXPECT_FALSE(b.value(5, 0).isValid());
    EXPECT_FALSE(b.value(0, 99).isValid());
}
