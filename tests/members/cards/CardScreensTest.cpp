// The reader set-up dialog and the member editor's card buttons on a virtual reader.
#include "foundation/AppFolders.h"
#include "foundation/StoredTextCipher.h"
#include "members/CardReader.h"
#include "members/MemberScreensFixture.h"
#include "members/MemoryCardCommands.h"
#include "members/TfrmCardEdit.h"
#include "members/TfrmMemberEdit.h"
#include "members/cards/VirtualCardReader.h"
#include "orders/TfrmWorkEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace tyke;
using tyke::test::Sle4442Card;
using tyke::test::VirtualCardReader;

namespace {

// Runs the screens against a settings file in a temporary folder, so that no test reads or changes
// the real one. The reader is started, and its absence handled, as in the reader layer's tests.
class CardScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything can end SetUp() early: GoogleTest runs TearDown() after a skip or
        // a failed assertion too, and it would otherwise put back empty folders.
        savedFolders = appFolders();
        appFolders().SettingsFile = dir.filePath(QStringLiteral("Tykeshot.dat"));
        QString whyNot, failure;
        reader = VirtualCardReader::start(&whyNot, &failure);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        if (!reader)
            GTEST_SKIP() << whyNot.toStdString();
    }
    void TearDown() override { appFolders() = savedFolders; }
    // Reads the entry as it is stored, still enciphered in the case of the password. The tests
    // take an empty result to mean that nothing was saved.
    QString setting(const char *key) { return SettingsFile::current().read(QStringLiteral("ICCard"), QLatin1String(key)); }

    QTemporaryDir dir;
    AppFolders savedFolders;
    std::unique_ptr<VirtualCardReader> reader;
    test::Messages msgs;
};

} // namespace

// The inner block ends the first dialog before the second one is built, so the second can know the
// port only from the settings file.
TEST_F(CardScreensTest, ReaderSetupSavesWhatItsTestsFound)
{
    {
        // The settings file does not exist yet, so these are the dialog's defaults.
        TfrmCardEdit dlg(SettingsFile::current());
        EXPECT_EQ(dlg.cmbPort->currentText(), QStringLiteral("USB"));
        EXPECT_EQ(dlg.edtPassword->text(), QStringLiteral("FFFFFF"));
        EXPECT_EQ(dlg.edtPassword->echoMode(), QLineEdit::Password);
        dlg.cmbPort->setCurrentText(QStringLiteral("COM3"));
        dlg.btnTestReader->click();
        // A port on which no reader was found must not be saved.
        EXPECT_EQ(setting("CardPort"), QString());
        EXPECT_EQ(msgs.shown.last(), QStringLiteral("没有找到IC读写卡器。请检查读写卡器的连接和端口设置。"));
        dlg.cmbPort->setCurrentText(QStringLiteral("USB"));
        dlg.btnTestReader->click();
        EXPECT_EQ(msgs.shown.last(), QStringLiteral("找到IC读写卡器。"));
        // The reader test itself saves the port, without any OK button: USB is stored as 100.
        EXPECT_EQ(setting("CardPort"), QStringLiteral("100"));
        // The reader is there but holds no card, so the reading test fails where the reader test
        // succeeded.
        dlg.btnTestRead->click();
        EXPECT_EQ(msgs.shown.last(), QStringLiteral("读卡失败。卡号为空或卡错误。"));
    }
    TfrmCardEdit again(SettingsFile::current());
    EXPECT_EQ(again.cmbPort->currentText(), QStringLiteral("USB"));
    EXPECT_TRUE(cardReaderReadyFromSettings(SettingsFile::current()));
    // The reader is still running; an empty port alone makes the program treat it as not ready.
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPort"), QString()));
    EXPECT_FALSE(cardReaderReadyFromSettings(SettingsFile::current()));
}

// Takes the write test through three rounds on one card whose code is not the factory one:
// declined, refused for the wrong code, and written with the right one.
TEST_F(CardScreensTest, WriteTestReadsTheCardFirstAndKeepsTheCodeOnlyWhenItWorked)
{
    Sle4442Card card(QByteArray::fromHex("135790"));
    card.setMemory(card::kNumberAddress, QByteArray("1234567890"));
    ASSERT_TRUE(reader->insert(&card));
    TfrmCardEdit dlg(SettingsFile::current());
    dlg.btnTestRead->click();
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("读卡成功。\r卡内容:1234567890"));

    // The person says no to overwriting the member's number: nothing is presented or written.
    int questions = 0;
    // Says yes to the first question, the warning about the code, and no to the second, about
    // overwriting.
    msgs.interceptor.answer = [&](const QString &q) {
        msgs.asked << q;
        return ++questions == 1;
    };
    dlg.btnTestWrite->click();
    ASSERT_EQ(msgs.asked.size(), 2);
    EXPECT_EQ(msgs.asked.at(0), QStringLiteral("请确认卡密码无误，错误设置密码可能使卡报废！"));
    EXPECT_EQ(msgs.asked.at(1), QStringLiteral("卡内已有内容:1234567890\r确定要覆盖吗？"));
    EXPECT_EQ(card.codePresentations(), 0);

    // From here on each question gets a yes, so the click goes through to the card.
    msgs.interceptor.answer = [&](const QString &q) { msgs.asked << q; return true; };
    dlg.btnTestWrite->click(); // factory code on a card with another one
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("写卡失败。卡错误或卡密码错误。"));
    // The refused code cost one of the three tries and must not be kept in the settings.
    EXPECT_EQ(setting("CardPassword"), QString());
    EXPECT_EQ(card.triesLeft(), 2);

    dlg.edtPassword->setText(QStringLiteral("135790"));
    dlg.btnTestWrite->click();
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("写卡成功。"));
    // The code that worked is saved enciphered: the stored text differs from 135790 and deciphers
    // back to it.
    EXPECT_EQ(DecipherText(setting("CardPassword")), QStringLiteral("135790"));
    EXPECT_NE(setting("CardPassword"), QStringLiteral("135790"));
    // The write test puts its own fixed text on the card, so the number 1234567890 is gone.
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("测试卡号"));
    // The right code gave back the try lost before.
    EXPECT_EQ(card.triesLeft(), 3);
}

TEST_F(CardScreensTest, MemberEditorReadsAndWritesTheCardNumber)
{
    // The studio brings its own message recorder, so the checks below look at s.msgs and not at
    // the fixture's msgs.
    test::MemberStudio s;
    s.setOption("ICCard", QStringLiteral("True"));
    // The buttons need the reader found at sign-in as well as the ICCard option; the end of this
    // test takes only this flag away and they are gone.
    s.ctx.cardReaderReady = true;
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPort"), QStringLiteral("100")));
    // The setting holds the enciphered code, the form in which the set-up dialog saves it.
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPassword"), EncipherText(QStringLiteral("FFFFFF"))));
    const qint64 member = s.addMember(QStringLiteral("王芳"), 0, QStringLiteral(", VIPNO"), QStringLiteral(", '1001'"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, member, {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_FALSE(ed.btnReadCard->isHidden());
    EXPECT_FALSE(ed.btnWriteCard->isHidden());

    // No card: the message, and the member keeps the number it had.
    ed.btnReadCard->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("读卡失败。卡号为空或卡错误。"));
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("1001"));

    // A new card has the code FFFFFF, the same as in the settings, so the write is accepted.
    Sle4442Card card;
    ASSERT_TRUE(reader->insert(&card));
    ed.btnWriteCard->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("写卡成功。"));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("1001"));
    // Four digits and 28 zero bytes cover the whole 32-byte field, so no digit of an earlier
    // number can stay behind.
    card.setMemory(card::kNumberAddress, QByteArray("5566") + QByteArray(28, '\0'));
    ed.btnReadCard->click();
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("5566"));

    // Without a reader at sign-in the buttons are not offered.
    s.ctx.cardReaderReady = false;
    TfrmMemberEdit plain(s.ctx);
    ASSERT_TRUE(plain.open(EditMode::Change, member, {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_TRUE(plain.btnReadCard->isHidden());
}

// The read button works in two ways: with an empty panel it searches for the member in the
// background, and with a name already typed it only fills in the number. Each part of the test
// sets up one of these states first.
TEST_F(CardScreensTest, OrderEditorReadsTheCardToFindTheMemberOrFillTheNumberAndWritesIt)
{
    test::MemberStudio s;
    s.setOption("ICCard", QStringLiteral("True"));
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPort"), QStringLiteral("100")));
    ASSERT_TRUE(SettingsFile::current().write(QStringLiteral("ICCard"), QStringLiteral("CardPassword"), EncipherText(QStringLiteral("FFFFFF"))));
    const qint64 member = s.addMember(QStringLiteral("王芳"), 0, QStringLiteral(", VIPNO"), QStringLiteral(", '1001'"));
    {
        TfrmWorkEdit plain(s.ctx, OrderStage::Reserve);
        // The form is not shown in this test, so visibility is asked relative to it; isVisible()
        // would be false for any button.
        EXPECT_FALSE(plain.btnReadCard->isVisibleTo(&plain)) << "no reader answered at sign-in";
    }
    s.ctx.cardReaderReady = true;
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    EXPECT_TRUE(ed.btnReadCard->isVisibleTo(&ed));
    EXPECT_TRUE(ed.btnWriteCard->isVisibleTo(&ed));

    // No card: the message, nothing searched.
    ed.btnReadCard->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("读卡失败。卡号为空或卡错误。"));
    EXPECT_FALSE(ed.isLoading());

    // A member's card read into the empty panel brings the member.
    Sle4442Card card;
    card.setMemory(card::kNumberAddress, QByteArray("1001") + QByteArray(28, '\0'));
    ASSERT_TRUE(reader->insert(&card));
    ed.btnReadCard->click();
    // The search runs apart from the click, so the order may be looked at only after it has ended.
    ASSERT_TRUE(ed.waitForLoad(10000));
    EXPECT_EQ(ed.order().member.id, member);
    EXPECT_EQ(ed.edtName->text(), QStringLiteral("王芳"));
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("1001"));

    // A card nobody holds: a new member with that card number; another member's
    // secondary card is offered for taking into use.
    s.addMember(QStringLiteral("李四"), 0, QStringLiteral(", Intro"), QStringLiteral(", '7788,'"));
    // Empties the panel, so that the next card is searched for and not just put into the field.
    ed.ResetOrderEditor();
    card.setMemory(card::kNumberAddress, QByteArray("7788") + QByteArray(28, '\0'));
    ed.btnReadCard->click();
    ASSERT_TRUE(ed.waitForLoad(10000));
    // No member has 7788 as the main card number. It stands in the second member's Intro list,
    // which brings the question but does not put that member into the order.
    EXPECT_EQ(ed.order().member.id, 0);
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("7788"));
    // One question in the whole test so far: reading the first member's own card asked nothing.
    ASSERT_EQ(s.msgs.asked.size(), 1);
    EXPECT_EQ(s.msgs.asked[0], QStringLiteral("该会员卡为会员：李四的副卡。您要现在激活该副卡吗？"));

    // A member being typed: the number goes into the field and is checked as when it is left.
    ed.ResetOrderEditor();
    // The typed name is what switches the read button from searching to filling in.
    ed.edtName->setText(QStringLiteral("李娜"));
    card.setMemory(card::kNumberAddress, QByteArray("1001") + QByteArray(28, '\0'));
    ed.btnReadCard->click();
    // No search was started, so the fields can be checked at once, without waiting.
    EXPECT_FALSE(ed.isLoading());
    EXPECT_EQ(ed.edtName->text(), QStringLiteral("李娜"));
    EXPECT_EQ(ed.edtVIPNO->text(), QStringLiteral("1001"));
    // 1001 belongs to the first member, so the number is reported as a duplicate although it stays
    // in the field.
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("系统中已经存在相同的会员卡号"));

    // Writing puts the field's number onto the card; an empty field is asked for first.
    ed.edtVIPNO->setText(QStringLiteral("5566"));
    ed.btnWriteCard->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("写卡成功。"));
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("5566"));
    ed.edtVIPNO->clear();
    ed.btnWriteCard->click();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("请录入 会员卡号 。"));
    // The request for a number ended the click before the card was touched, so it still holds the
    // last one written.
    EXPECT_EQ(ReadCardNumber(100), QStringLiteral("5566"));
}
