// Text preparation before a message is stored: number groups, pieces and batches,
// the word filter, and GBK with its form encoding.
#include "sms/GbkText.h"
#include "sms/SmsBatches.h"
#include "sms/SmsContentFilter.h"
#include "sms/SmsNumbers.h"
#include "sms/TSMSYFControl.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// The index is padded to eight digits, so a three-digit prefix gives eleven-character numbers:
// prefix 138 and index 7 make 13800000007. The numbers differ and ascend, which lets a test tell
// one batch from the next.
QStringList numbersOf(int count, const char *prefix)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    return out;
}

QString repeat(const QString &unit, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

} // namespace

TEST(SmsNumbers, FiveItemsFallIntoTheirGroups)
{
    // The list starts and ends with a comma, and the empty items there count neither as accepted
    // nor as dropped: of five real items four are accepted and 12345 is dropped. 013912345678
    // loses its 0 and joins 13812345678 in the first line, in the order of the input.
    NumberGroups g;
    ASSERT_TRUE(SmsNumbers::ClassifyNumbers(QStringLiteral(",13812345678,013912345678,13012345678,01012345678,12345,"), &g));
    EXPECT_EQ(g.lines, (QStringList{QStringLiteral("13812345678,13912345678"), QStringLiteral("13012345678"),
                                    QStringLiteral("01012345678")}));
    EXPECT_EQ(g.accepted, 4);
    EXPECT_EQ(g.dropped, 1);
}

TEST(SmsNumbers, GroupOfEachKindOfNumber)
{
    // group counts from 1, and 0 means the number belongs nowhere. sent is the form to pass on:
    // mobile numbers lose a leading 0 (018812345678 becomes 18812345678), while area-code numbers
    // keep theirs, since the 0 is part of the code. For a refused number it must stay empty.
    struct Case {
        const char *name;
        const char *number;
        int group;
        const char *sent;
    } cases[] = {
        {"mobile 0188 with its 0", "018812345678", 1, "18812345678"},
        {"area code 0755, eleven characters", "07551234567", 3, "07551234567"},
        {"area code with twelve characters", "075512345678", 3, "075512345678"},
        {"group 2 prefix 153", "15312345678", 2, "15312345678"},
        {"later mobile prefix 178 of group 1", "17812345678", 1, "17812345678"},
        {"later mobile prefix 199", "19912345678", 2, "19912345678"},
        {"later mobile prefix 166 with its 0", "016612345678", 2, "16612345678"},
        {"later prefix with a letter", "1991234567x", 0, ""},
        {"12 starts no mobile number", "12012345678", 0, ""},
        {"ten digits", "1381234567", 0, ""},
        {"letters", "abcdefghijk", 0, ""},
    };
    for (const Case &c : cases) {
        QString sent;
        EXPECT_EQ(SmsNumbers::groupOf(QString::fromLatin1(c.number), &sent), c.group) << c.name;
        EXPECT_EQ(sent, QString::fromLatin1(c.sent)) << c.name;
    }
}

TEST(SmsNumbers, ItemsAreTrimmedAndAnEmptyListIsRefused)
{
    NumberGroups g;
    g.lines = {QStringLiteral("kept")};
    EXPECT_FALSE(SmsNumbers::ClassifyNumbers(QStringLiteral(" , ,"), &g));
    EXPECT_EQ(g.lines, QStringList{QStringLiteral("kept")}) << "untouched when there is no item";
    // g still holds the marker from above, so finding the new number at index 0 shows that a
    // successful call replaces the lines instead of adding to them. The blank item after the last
    // comma is not counted as dropped.
    ASSERT_TRUE(SmsNumbers::ClassifyNumbers(QStringLiteral("13812345678, 13012345678 ,"), &g));
    EXPECT_EQ(g.lines[0], QStringLiteral("13812345678"));
    EXPECT_EQ(g.lines[1], QStringLiteral("13012345678"));
    EXPECT_EQ(g.dropped, 0);
}

TEST(SmsBatches, TwoHundredFiftyNumbersAndSeventyOneCharactersGiveSixEntriesInOrder)
{
    const QStringList numbers = numbersOf(250, "138");
    // One character over the 70 that fit a piece, so the second piece is just the exclamation
    // mark.
    const QString text = repeat(QStringLiteral("祝"), 70) + QStringLiteral("!");
    QVector<SmsEntry> entries;
    ASSERT_TRUE(SmsBatches::PrepareBatches(text, {numbers.join(QLatin1Char(',')), QString(), QString()}, &entries));
    ASSERT_EQ(entries.size(), 6);
    const QString batch1 = numbers.mid(0, 100).join(QLatin1Char(','));
    const QString batch2 = numbers.mid(100, 100).join(QLatin1Char(','));
    const QString batch3 = numbers.mid(200).join(QLatin1Char(','));
    const QString piece1 = repeat(QStringLiteral("祝"), 70);
    const QString piece2 = QStringLiteral("!");
    // The batches hold 100, 100 and 50 numbers, and 3 batches times 2 pieces make 6 entries.
    // Pieces vary fastest: a batch gets the whole text in reading order before the next batch
    // begins.
    const QVector<std::pair<QString, QString>> expected{{batch1, piece1}, {batch1, piece2}, {batch2, piece1},
                                                         {batch2, piece2}, {batch3, piece1}, {batch3, piece2}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i].numbers, expected[i].first) << "entry " << i;
        EXPECT_EQ(entries[i].piece, expected[i].second) << "entry " << i;
    }
}

TEST(SmsBatches, AreaCodeNumbersTakeFiftySixCharacterPieces)
{
    QVector<SmsEntry> entries;
    ASSERT_TRUE(SmsBatches::PrepareBatches(repeat(QStringLiteral("a"), 56), {QString(), QString(), QStringLiteral("01012345678")}, &entries));
    EXPECT_EQ(entries.size(), 1);
    // 56 characters still fit one piece and 57 do not, which leaves a single letter for the
    // second. The vector is reused, so a size of 2 rather than 1 + 2 also shows that a call starts
    // from an empty result.
    ASSERT_TRUE(SmsBatches::PrepareBatches(repeat(QStringLiteral("a"), 57), {QString(), QString(), QStringLiteral("01012345678")}, &entries));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].piece, QStringLiteral("a"));
    // Mobile numbers first, then the area-code numbers with their own cut.
    ASSERT_TRUE(SmsBatches::PrepareBatches(repeat(QStringLiteral("b"), 60),
                                           {QStringLiteral("13812345678"), QString(), QStringLiteral("01012345678")}, &entries));
    // The same 60 characters stay whole for the mobile number, whose limit is 70, and are cut into
    // 56 + 4 for the area-code number.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].piece.size(), 60);
    EXPECT_EQ(entries[1].piece.size(), 56);
    EXPECT_EQ(entries[2].piece.size(), 4);
    EXPECT_EQ(entries[2].numbers, QStringLiteral("01012345678"));
}

TEST(SmsBatches, PiecesCutOnWholeCharacters)
{
    // A character outside the basic plane is two code units and stays whole.
    const QString wide = QString::fromUcs4(U"\U00020000");
    // 69 letters and the wide character are 70 characters but 71 code units. A limit counted in
    // code units would split the pair or push it into the second piece; counted in characters,
    // only the y is left over.
    const QStringList p = SmsBatches::pieces(repeat(QStringLiteral("x"), 69) + wide + QStringLiteral("y"), 70);
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].endsWith(wide));
    EXPECT_EQ(p[1], QStringLiteral("y"));
    QVector<SmsEntry> entries;
    EXPECT_FALSE(SmsBatches::PrepareBatches(QString(), {QString(), QString(), QString()}, &entries));
    // Neither refused call has a number in it, and this one also passes two groups where the other
    // calls pass three.
    EXPECT_FALSE(SmsBatches::PrepareBatches(QStringLiteral("x"), {QString(), QString()}, &entries));
}

TEST(SmsContentFilter, WindowsFileOfWordsWorks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("SMSFilter.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // GBK with CR LF line ends, as Notepad writes it.
    f.write(gbk::encode(QStringLiteral("发票\r\nabc\r\n\r\n代开\r\n")).bytes);
    // Closing writes out the buffered bytes, so the words are on disk before the filter reads
    // them.
    f.close();
    SmsContentFilter filter(file);
    // A listed word counts only if it occurs exactly as written, but is then removed in every
    // letter case. The first text loses two words, one after the other, and keeps the rest. The
    // blank line in the file must not become a word: an empty string is found in every text, and
    // the last case would then be reported as filtered.
    struct Case {
        const char *name;
        QString in;
        bool filtered;
        QString out;
    } cases[] = {
        {"Chinese word at a line end", QStringLiteral("代开发票，请联系"), true, QStringLiteral("，请联系")},
        {"present as written: every case removed", QStringLiteral("abc and ABC"), true, QStringLiteral(" and ")},
        {"only another case: kept", QStringLiteral("only ABC"), false, QStringLiteral("only ABC")},
        {"nothing listed", QStringLiteral("宝宝生日快乐"), false, QStringLiteral("宝宝生日快乐")},
    };
    for (const Case &c : cases) {
        QString out;
        EXPECT_EQ(filter.FilterContent(c.in, &out), c.filtered) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
    // Without a file there are no words to remove. The text still arrives in out unchanged, so a
    // caller can use out whatever the return value is.
    SmsContentFilter missing(dir.filePath(QStringLiteral("none.txt")));
    QString out;
    EXPECT_FALSE(missing.FilterContent(QStringLiteral("发票"), &out));
    EXPECT_EQ(out, QStringLiteral("发票"));
}

TEST(SmsContentFilter, TextMadeOnlyOfFilteredWordsGivesNoEntries)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("SMSFilter.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbk::encode(QStringLiteral("发票\r\n")).bytes);
    f.close();
    TSMSYFControl control;
    control.filter().setFile(f.fileName());
    QVector<SmsEntry> entries;
    // The number is one that other tests accept, so the refusal comes from the text: the filter
    // runs before the cutting, and with both words gone nothing is left to send.
    EXPECT_FALSE(control.PrepareBatches(QStringLiteral("发票发票"), {QStringLiteral("13812345678"), QString(), QString()}, &entries));
    EXPECT_TRUE(control.PrepareBatches(QStringLiteral("发票好"), {QStringLiteral("13812345678"), QString(), QString()}, &entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].piece, QStringLiteral("好"));
}

TEST(GbkText, CharactersOutsideGbkAreRefusedNotReplaced)
{
    const gbk::Encoded ok = gbk::encode(QStringLiteral("宝宝生日快乐 A+B&C"));
    ASSERT_TRUE(ok.ok);
    // Six Chinese characters take two bytes each; the space, A, +, B, & and C take one each, which
    // makes 18.
    EXPECT_EQ(ok.bytes.size(), 6 * 2 + 6);
    const gbk::Encoded bad = gbk::encode(QStringLiteral("生日快乐") + QString::fromUcs4(U"\U0001F382") + QStringLiteral("€"));
    EXPECT_FALSE(bad.ok);
    // refused names the offending character as a whole, although it is two code units in a
    // QString.
    EXPECT_EQ(bad.refused, QString::fromUcs4(U"\U0001F382")) << "the euro sign is in code page 936, the cake is not";
}

TEST(GbkText, FormEncodingKeepsPlusAndAmpersand)
{
    // In a form body a bare + stands for a space and a bare & ends the field, so both must be
    // escaped when they belong to the text. The space itself becomes +.
    EXPECT_EQ(gbk::formEncode(gbk::encode(QStringLiteral("a+b&c d")).bytes), QByteArray("a%2Bb%26c+d"));
    EXPECT_EQ(gbk::formEncode(gbk::encode(QStringLiteral("宝")).bytes), QByteArray("%B1%A6"));
    // Decoding stops at bytes: the last two are still the GBK form of the character and need a
    // further step to become text.
    EXPECT_EQ(gbk::formDecode("a%2Bb%26c+d%B1%A6"), QByteArray("a+b&c d\xB1\xA6"));
}

TEST(GbkText, LinesOfWindowsFiles)
{
    // The line end after the last entry does not add an empty line.
    EXPECT_EQ(gbk::linesOf(gbk::encode(QStringLiteral("13812345678\r\n张三\r\n")).bytes),
              (QStringList{QStringLiteral("13812345678"), QStringLiteral("张三")}));
    // The same function takes UTF-8 with a byte order mark and bare LF ends. The mark must not
    // stick to the first line, or that name would no longer compare equal.
    EXPECT_EQ(gbk::linesOf(QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三\n李四").toUtf8()),
              (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}
