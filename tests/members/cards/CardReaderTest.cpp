// The reader layer on the real PC/SC path: a private pcscd, the vpcd virtual
// reader and an emulated SLE4442 card.
#include "members/CardReader.h"
#include "members/MemoryCardCommands.h"
#include "members/cards/VirtualCardReader.h"

#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::Sle4442Card;
using tyke::test::VirtualCardReader;

namespace {

class CardReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString whyNot, failure;
        reader = VirtualCardReader::start(&whyNot, &failure);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        if (!reader)
            GTEST_SKIP() << whyNot.toStdString();
    }

    std::unique_ptr<VirtualCardReader> reader;
};

QByteArray stored(const Sle4442Card &card)
{
    return card.memory(card::kNumberAddress, card::kNumberLength);
}

} // namespace

TEST_F(CardReaderTest, WrittenTenDigitNumberReadsBackExactly)
{
    Sle4442Card card;
    ASSERT_TRUE(reader->insert(&card));
    EXPECT_TRUE(CardReaderPresent(100));
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("ffffff"), QStringLiteral(" 1234567890 ")), CardWriteOutcome::Written);
    EXPECT_EQ(stored(card), QByteArray("1234567890") + QByteArray(22, '\0'));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("1234567890"));
    EXPECT_EQ(card.triesLeft(), 3);
    EXPECT_FALSE(programCardReader().isOpen());
}
