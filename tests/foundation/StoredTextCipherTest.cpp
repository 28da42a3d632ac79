/*
 * Checks how short texts are turned into upper-case hexadecimal and back: 16 digits of length come
 * first, then the AES blocks. Fixed values computed elsewhere pin the layout, while the round
 * trips show that both directions agree. Most calls leave out the key and use the current key
 * text, which is shared by the whole process. A test that changes it must therefore put it back
 * before it ends.
 */
#include "foundation/StoredTextCipher.h"

#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }
}

// Values computed outside the program (openssl enc -aes-192-ecb -nopad with the
// key text padded to 24 bytes), so the layout is checked byte for byte.
TEST(StoredTextCipher, MatchesIndependentlyComputedValues)
{
    // Adjacent literals join into one string, split here to show the length apart from the body.
    // Seventeen bytes give 11 in hexadecimal and fill up to 32 bytes, hence 64 body digits.
    struct Case {
        const char *name;
        QString plain;
        const char *expected;
    } cases[] = {
        {"three ASCII bytes", QStringLiteral("abc"), "0300000000000000" "9F52AA86EE917615989F6DBAB206B2DD"},
        {"Chinese as GBK bytes", QStringLiteral("会员"), "0400000000000000" "A6E886D92AB6597C28066ACCA91D1277"},
        {"seventeen bytes take two blocks", QStringLiteral("ABCDEFGHIJKLMNOPQ"),
         "1100000000000000" "1FA211A1237362C831C14C55C6C69F433BF59DE82915E822CBA3B21CE72AAE03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(EncipherText(c.plain, kDefaultCipherKeyText)), c.expected);
        EXPECT_EQ(s(DecipherText(QString::fromLatin1(c.expected), kDefaultCipherKeyText)), s(c.plain));
    }
}

TEST(StoredTextCipher, EmptyTextsStayEmpty)
{
    EXPECT_TRUE(EncipherText(QString()).isEmpty());
    EXPECT_TRUE(DecipherText(QString()).isEmpty());
}

TEST(StoredTextCipher, OneToSixteenBytesGiveFortyEightDigitsWithLittleEndianLength)
{
    // The size stays 48 through n = 16: 16 length digits plus 32 for one block. A full block gets
    // no extra padding block.
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const QString out = EncipherText(QString(n, QLatin1Char('x')));
        ASSERT_EQ(out.size(), 48);
        EXPECT_EQ(out, out.toUpper());
        // The low byte comes first and the other seven are zero. For n = 10 this builds "0A"
        // followed by 14 zeros.
        QString length = QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper() + QString(14, QLatin1Char('0'));
        EXPECT_EQ(s(out.left(16)), s(length));
    }
    EXPECT_EQ(s(EncipherText(QStringLiteral("123456")).left(16)), "0600000000000000");
    // Two blocks give 16 + 64 = 80 digits, for 17 bytes as well as for exactly 32.
    EXPECT_EQ(EncipherText(QString(17, QLatin1Char('y'))).size(), 80);
    EXPECT_EQ(EncipherText(QString(32, QLatin1Char('y'))).size(), 80);
}

TEST(StoredTextCipher, RoundTripsAndTrimsBlanksAtBothEnds)
{
    const QString texts[] = {QStringLiteral("p"), QStringLiteral("123456"), QStringLiteral("Pass Word"),
                             QStringLiteral("宝贝儿童摄影工作室会员卡密码"), QStringLiteral("混合 Mixed 文本 123")};
    for (const QString &t : texts) {
        SCOPED_TRACE(s(t));
        EXPECT_EQ(s(DecipherText(EncipherText(t))), s(t));
    }
    // Only the outer blanks go; the one inside "Pass Word" above survives.
    EXPECT_EQ(s(DecipherText(EncipherText(QStringLiteral(" ab ")))), "ab");
    // The length counts GBK bytes: two Chinese characters are four bytes.
    EXPECT_EQ(s(EncipherText(QStringLiteral("会员")).left(2)), "04");
}

TEST(StoredTextCipher, UndecipherableInputGivesEmptyText)
{
    // Six bytes make 48 digits, and the cases damage this valid text. Position 20 lies in the
    // body, behind the 16 length digits; cutting to 46 digits leaves a body of 15 bytes.
    const QString good = EncipherText(QStringLiteral("secret"));
    struct Case {
        const char *name;
        QString text;
    } cases[] = {
        {"pair that is not hexadecimal", QString(good).replace(20, 2, QStringLiteral("G1"))},
        {"length only", good.left(16)},
        {"body not a multiple of 16 bytes", good.left(46)},
        {"shorter than the length", QStringLiteral("0600")},
        {"odd final digit makes the body uneven", good + QStringLiteral("A")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DecipherText(c.text).isEmpty()) << s(DecipherText(c.text));
    }
}

TEST(StoredTextCipher, LowerCaseHexDeciphersLikeUpperCase)
{
    const QString upper = EncipherText(QStringLiteral("会员密码"));
    EXPECT_EQ(s(DecipherText(upper.toLower())), "会员密码");
}

TEST(StoredTextCipher, KeyTextFromSettingsReplacesTheBuiltInOne)
{
    const QString plain = QStringLiteral("abc");
    const QString builtIn = EncipherText(plain);
    // The checks up to the reset are EXPECT, not ASSERT, so a failure among them still reaches the
    // line that restores the key for later tests.
    setCipherKeyText(QStringLiteral("another key text"));
    const QString other = EncipherText(plain);
    EXPECT_NE(s(other), s(builtIn));
    EXPECT_EQ(s(DecipherText(other)), "abc");
    setCipherKeyText(QString()); // back to the built-in text
    EXPECT_EQ(s(EncipherText(plain)), s(builtIn));
    EXPECT_EQ(s(cipherKeyText()), s(kDefaultCipherKeyText));
}

TEST(StoredTextCipher, GbkConversionRoundTrips)
{
    const QString text = QStringLiteral("儿童摄影 ABC");
    const QByteArray gbk = toGbk(text);
    // Four Chinese characters take two bytes each; the blank and ABC take one each, 12 in all.
    EXPECT_EQ(gbk.size(), 4 * 2 + 4);
    EXPECT_EQ(gbk.left(2).toHex().toStdString(), "b6f9");
    EXPECT_EQ(s(fromGbk(gbk)), s(text));
}
