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

// Each test gets a pcscd of its own. SetUp() tells two empty results apart: text in failure fails
// the test, while a null reader without it skips the test with the reason from whyNot, so failure
// has to be checked first.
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

// Looks straight into the emulated memory, past pcscd and the reader code under test, so a fault
// shared by writing and reading cannot hide.
QByteArray stored(const Sle4442Card &card)
{
    return card.memory(card::kNumberAddress, card::kNumberLength);
}

} // namespace

// The blanks around the number are dropped and the code is taken in lower case. Ten digits and 22
// zero bytes fill the 32-byte field.
TEST_F(CardReaderTest, WrittenTenDigitNumberReadsBackExactly)
{
    Sle4442Card card;
    ASSERT_TRUE(reader->insert(&card));
    EXPECT_TRUE(CardReaderPresent(100));
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("ffffff"), QStringLiteral(" 1234567890 ")), CardWriteOutcome::Written);
    EXPECT_EQ(stored(card), QByteArray("1234567890") + QByteArray(22, '\0'));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("1234567890"));
    EXPECT_EQ(card.triesLeft(), 3);
    // The calls must not leave the program's shared reader open once they return.
    EXPECT_FALSE(programCardReader().isOpen());
}

// A reader without a card still counts as present; only the card calls come back empty or with
// NoCard.
TEST_F(CardReaderTest, NoCardGivesEmptyNumberAndWritesNothing)
{
    EXPECT_TRUE(CardReaderPresent(100));
    EXPECT_EQ(ReadCardNumber(100), QString());
    EXPECT_EQ(writeCardNumber(100, card::kFactoryCode, QStringLiteral("1")), CardWriteOutcome::NoCard);
}

TEST_F(CardReaderTest, PortsNameReadersInPcscdOrder)
{
    // The virtual reader brings two slots: ports 1 and 2; USB is the first one.
    Sle4442Card card;
    // Two bytes are enough here: the rest of the field is still zero from the constructor, and the
    // number ends there.
    card.setMemory(card::kNumberAddress, QByteArray("31"));
    ASSERT_TRUE(reader->insert(&card));
    EXPECT_EQ(ReadCardNumber(1), QStringLiteral("31"));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("31"));
    EXPECT_EQ(ReadCardNumber(-1), QStringLiteral("31"));
    EXPECT_TRUE(CardReaderPresent(2));
    // The second slot exists but holds no card, so the port is present and its number empty.
    EXPECT_EQ(ReadCardNumber(2), QString());
    EXPECT_FALSE(CardReaderPresent(3));
    EXPECT_FALSE(CardReaderPresent(0));
    EXPECT_FALSE(CardReaderPresent(7));
    EXPECT_FALSE(programCardReader().isOpen());
}

TEST_F(CardReaderTest, WrongCodeNeverLocksTheCard)
{
    Sle4442Card card(QByteArray::fromHex("123456"));
    card.setMemory(card::kNumberAddress, QByteArray("8800"));
    ASSERT_TRUE(reader->insert(&card));
    // The card's code is 123456, so each refused call costs a try: the counter goes 0x07, 0x06,
    // 0x04, which is 3, 2 and 1 tries.
    EXPECT_EQ(writeCardNumber(100, card::kFactoryCode, QStringLiteral("1")), CardWriteOutcome::CodeRefused);
    EXPECT_EQ(card.triesLeft(), 2);
    EXPECT_EQ(writeCardNumber(100, card::kFactoryCode, QStringLiteral("1")), CardWriteOutcome::CodeRefused);
    EXPECT_EQ(card.triesLeft(), 1);
    // One try left: the code is not presented again, even the right one.
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("123456"), QStringLiteral("1")), CardWriteOutcome::TooFewTries);
    // Still two: the third call stopped before it sent the code.
    EXPECT_EQ(card.codePresentations(), 2);
    EXPECT_FALSE(card.locked());
    // Reading needs no code, so the old number is still readable and unchanged.
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("8800"));
}

TEST_F(CardReaderTest, RightCodeRestoresTriesAndRefusesWhatDoesNotFit)
{
    Sle4442Card card(QByteArray::fromHex("A1B2C3"));
    card.setTriesLeft(2);
    ASSERT_TRUE(reader->insert(&card));
    // Starts from two tries (0x03). Presenting spends one (0x02), then the right code sets the
    // counter back to 0x07.
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("a1b2c3"), QStringLiteral("6200001")), CardWriteOutcome::Written);
    EXPECT_EQ(card.triesLeft(), 3);
    // One character more than the 32-byte field holds.
    const QString tooLong(33, QLatin1Char('9'));
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("A1B2C3"), tooLong), CardWriteOutcome::BadNumber);
    // Four hex digits make two bytes, but the card's code has three.
    EXPECT_EQ(writeCardNumber(100, QStringLiteral("A1B2"), QStringLiteral("1")), CardWriteOutcome::BadCode);
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("6200001"));
}

TEST_F(CardReaderTest, CardTakenOutBetweenCalls)
{
    Sle4442Card card;
    card.setMemory(card::kNumberAddress, QByteArray("4455"));
    ASSERT_TRUE(reader->insert(&card));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("4455"));
    ASSERT_TRUE(reader->remove());
    EXPECT_EQ(ReadCardNumber(100), QString());
    // The same card object goes back in with its memory kept, so the second read has to reach the
    // card afresh after the empty one.
    ASSERT_TRUE(reader->insert(&card));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("4455"));
}
