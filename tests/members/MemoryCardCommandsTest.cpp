/*
 * Checks the command bytes for a memory card reader, how its answers are read, and the conversions
 * between typed text and card contents. The functions work on bytes and text alone, so no reader
 * is needed.
 */
#include "members/CardReader.h"
#include "members/MemoryCardCommands.h"

#include <gtest/gtest.h>

using namespace tyke;

TEST(MemoryCardCommands, ApdusAsTheReaderTakesThem)
{
    EXPECT_EQ(card::selectCardTypeApdu().toHex(), "ffa4000001" "06");
    // Offset and length are one byte each: 32 is 0x20, hence "2020".
    EXPECT_EQ(card::readMemoryApdu(32, 32).toHex(), "ffb0002020");
    EXPECT_EQ(card::readErrorCounterApdu().toHex(), "ffb1000004");
    EXPECT_EQ(card::presentCodeApdu(QByteArray::fromHex("ffffff")).toHex(), "ff20000003ffffff");
    EXPECT_EQ(card::updateMemoryApdu(32, "12").toHex(), "ffd60020023132");
}

TEST(MemoryCardCommands, AnswersAndCounters)
{
    // The last two bytes are the status: 9000 is cut off and the data returned, while another
    // status or an answer too short to hold one gives no value.
    EXPECT_EQ(card::answerData(QByteArray::fromHex("31329000")), QByteArray("12"));
    EXPECT_FALSE(card::answerData(QByteArray::fromHex("6b00")));
    EXPECT_FALSE(card::answerData(QByteArray::fromHex("90")));
    // The tries left are the bits set among the lowest three: 0x06 is 110 and gives 2, while 0xF8
    // has none of them and gives 0.
    const struct { quint8 counter; int tries; } counters[] = {{0x07, 3}, {0x06, 2}, {0x03, 2}, {0x04, 1}, {0x00, 0}, {0xF8, 0}};
    for (const auto &c : counters)
        EXPECT_EQ(card::triesLeft(c.counter), c.tries) << int(c.counter);
    EXPECT_TRUE(card::codeAccepted(QByteArray::fromHex("9007")));
    // 90 alone is not enough; the code counts as accepted only with the counter back at 07.
    EXPECT_FALSE(card::codeAccepted(QByteArray::fromHex("9003")));
    EXPECT_FALSE(card::codeAccepted(QByteArray::fromHex("6300")));
}

TEST(MemoryCardCommands, CodesNumbersAndPorts)
{
    // Spaces around the code and the case of its letters do not matter, but a space inside does.
    EXPECT_EQ(card::parseSecurityCode(QStringLiteral(" a1B2c3 ")), QByteArray::fromHex("a1b2c3"));
    for (const char *bad : {"", "12345", "1234567", "12345G", "12 345"})
        EXPECT_FALSE(card::parseSecurityCode(QString::fromLatin1(bad))) << bad;

    const auto bytes = card::numberBytes(QStringLiteral("会员12"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 32);
    // Each Chinese character takes two bytes and each digit one, so the 32-byte limit counts
    // bytes, not characters.
    EXPECT_EQ(bytes->left(6).toHex(), "bbe1d4b13132");
    EXPECT_EQ(card::numberFromBytes(*bytes), QStringLiteral("会员12"));
    EXPECT_TRUE(card::numberBytes(QString(32, QLatin1Char('1'))));
    EXPECT_FALSE(card::numberBytes(QString(33, QLatin1Char('1'))));
    EXPECT_FALSE(card::numberBytes(QString(17, QChar(0x4F1A)))); // 34 bytes in GBK
    EXPECT_EQ(card::numberFromBytes(QByteArray(32, '\0')), QString());
    EXPECT_EQ(card::numberFromBytes(QByteArray(" 77 ") + QByteArray(28, '\0')), QStringLiteral("77"));

    EXPECT_EQ(cardPortFromText(QStringLiteral("3")), 3);
    EXPECT_EQ(cardPortFromText(QStringLiteral("100")), 100);
    EXPECT_EQ(cardPortFromText(QStringLiteral("USB")), 100);
    EXPECT_EQ(cardPortFromText(QString()), 100);
}
