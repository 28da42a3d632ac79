/*
 * Drives the member editor through its own widgets and actions against a test database, then reads
 * the tables back with SQL to see what was stored. Each test builds an EditorStudio, which empties
 * the member, type and point tables and switches approval and point options off, so a test turns
 * on just the option it is about before it creates the editor. Modal dialogs are answered by
 * callbacks (selectRun, passwordRun), and messages are captured in s.msgs, whose answer field
 * decides the confirmations. The usual order is open, fill the fields, apply a card type, trigger
 * actOK, and check saved() before the stored row is queried.
 */
#include "foundation/StoredTextCipher.h"
#include "framework/GridListModel.h"
#include "members/LunarCalendar.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmModalSelect.h"
#include "members/TfrmSalePasswordEdit.h"
#include "members/TfrmVIPTypePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace tyke;

namespace {
struct EditorStudio : test::MemberStudio {
    EditorStudio()
    {
        // Later checks count whole tables, for example zero rows in U_Member after a refused save,
        // so no row may be left over from the base fixture.
        t.exec(QStringLiteral("DELETE FROM U_Member"));
        t.exec(QStringLiteral("DELETE FROM U_VIPType"));
        t.exec(QStringLiteral("DELETE FROM U_Point"));
        t.exec(QStringLiteral("DELETE FROM R_Point"));
        // Options are stored as text, so a boolean is the string "True" or "False". Setting all
        // four here keeps the tests independent of the base fixture's defaults.
        setOption("InspectMember", QStringLiteral("False"));
        setOption("InspectPoint", QStringLiteral("False"));
        setOption("UseRecommend", QStringLiteral("False"));
        setOption("UsePointStart", QStringLiteral("False"));
    }
    QVariant member(qint64 id, const char *column)
    {
        return t.scalar(QStringLiteral("SELECT %1 FROM U_Member WHERE ID = %2").arg(QLatin1String(column)).arg(id));
    }
    int count(const QString &sql) { return t.scalar(sql).toInt(); }
};

// Picks the row with the given id in the select dialog.
std::function<bool(TfrmModalSelect &)> choose(qint64 id)
{
    // The id is captured by value because the returned function runs later, when choose() has
    // already returned.
    return [id](TfrmModalSelect &dlg) {
        dlg.show();
        GridListModel *m = dlg.model();
        // The row count is final only once the model is complete, and each row is then waited for
        // before its value is read.
        m->waitUntilComplete();
        for (int r = 0; r < m->rowCount(); ++r) {
            m->waitForRows(r, r);
            if (m->value(r, QStringLiteral("ID")).toLongLong() == id) {
                dlg.grid()->selectRow(r);
                // OK goes through the dialog's own action, so its checks run as for a user. The
                // result is then read from the dialog rather than assumed.
                dlg.actOK->trigger();
                return dlg.result() == QDialog::Accepted;
            }
        }
        // An id that is not offered ends like a cancelled dialog, so the caller's checks on the
        // chosen record fail.
        return false;
    };
}
} // namespace

TEST(TfrmMemberEdit, NewMemberFromTheTypeTreeCopiesNullCardValues)
{
    EditorStudio s;
    const qint64 plain = s.addType(QStringLiteral("普通卡"), 0); // no value set
    // The text fills several card fields in a fixed order: the second number, 365, shows up as
    // Times, the third, 1000, as Account and the fourth, 200, as the available credit.
    const qint64 stored = s.addType(QStringLiteral("储值卡"), 0, QStringLiteral("90, 365, 1000, 200"));
    TfrmMemberEdit ed(s.ctx);
    // Position 4 of the context carries the type id and position 5 its name. The editor takes the
    // card values from that type while it opens, without a call to applyVIPType.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                                           QString::number(stored), QStringLiteral("储值卡")}));
    EXPECT_EQ(ed.edtVIPType->text(), QStringLiteral("储值卡"));
    EXPECT_EQ(ed.edtAccount->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(ed.edtTimes->text(), QStringLiteral("365"));
    EXPECT_EQ(ed.edtAvailableCredited->text(), QStringLiteral("200.00"));
    // Choosing the type without values empties them: the member columns become NULL.
    ed.applyVIPType(*TfrmVIPTypePicker::readType(s.t.db(), plain));
    // Values left over from the stored-value type must not survive the switch, otherwise the plain
    // card would be saved with a balance of 1000.
    EXPECT_TRUE(ed.edtAccount->text().isEmpty());
    ed.edtName->setText(QStringLiteral("陈静"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // NULL means that the type sets no value, which differs from a stored 0, hence isNull() and
    // not a comparison with zero.
    for (const char *column : {"Account", "Times", "Discount", "Credited", "AvailableCredited"})
        EXPECT_TRUE(s.member(ed.recordId(), column).isNull()) << column;
    EXPECT_EQ(s.member(ed.recordId(), "VIPType").toString(), QStringLiteral("普通卡"));
}

TEST(TfrmMemberEdit, SavingANewMemberWritesDerivedAndApprovalColumns)
{
    EditorStudio s;
    const qint64 plain = s.addType(QStringLiteral("普通卡"), 0);
    // The fixed clock makes the creation date and the age predictable: born on 2020-05-01 and
    // saved on 2026-12-14, the birthday of 2026 has passed, so the age is 6.
    s.t.conn().clock().setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(ed.edtCreateDate->text(), QStringLiteral("2026-12-14"));
    EXPECT_TRUE(ed.chkSendBirthday->isChecked());
    EXPECT_FALSE(ed.chkVIPUse->isChecked());
    ed.edtName->setText(QStringLiteral("  王芳 "));
    ed.edtBirthday->setDate(QDate(2020, 5, 1));
    // Setting the date from code moves no focus, so the leave handler is called by hand. It fills
    // the lunar birthday and the zodiac sign; 1 May 2020 lies after the lunar new year of 2020, a
    // rat year.
    ed.birthdayLeft();
    EXPECT_EQ(ed.edtLunarBirthday->text(), lunarBirthdayText(*lunarDateOf(QDate(2020, 5, 1))));
    EXPECT_EQ(ed.cmbHoroscope->currentText(), QStringLiteral("子鼠"));
    ed.edtIntro->setText(QStringLiteral("55,66"));

    // Without a VIP type the save is refused with its caption.
    EXPECT_FALSE(ed.session()->saved);
    // The refused save must leave the editor open with its input intact, because the same editor
    // is saved again below once it has a type.
    ed.actOK->trigger();
    ASSERT_FALSE(s.msgs.shown.isEmpty());
    EXPECT_TRUE(s.msgs.shown.last().startsWith(QStringLiteral("请录入 "))) << s.msgs.all().toStdString();
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Member")), 0);

    ed.applyVIPType(*TfrmVIPTypePicker::readType(s.t.db(), plain));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const qint64 id = ed.recordId();
    // The name was typed with blanks around it. They are trimmed before the save, and the code WF
    // is built from the initials of the two syllables.
    EXPECT_EQ(s.member(id, "Name").toString(), QStringLiteral("王芳"));
    EXPECT_EQ(s.member(id, "PYCode").toString(), QStringLiteral("WF"));
    EXPECT_EQ(s.member(id, "Age").toInt(), 6);
    EXPECT_EQ(s.member(id, "LunarBirthday").toString(), ed.edtLunarBirthday->text());
    EXPECT_EQ(s.member(id, "Horoscope").toString(), QStringLiteral("子鼠"));
    // Saving closes the list with a comma, so "55,66" becomes "55,66,". Every card number then
    // ends in a comma, which the search for a secondary card can rely on.
    EXPECT_EQ(s.member(id, "Intro").toString(), QStringLiteral("55,66,"));
    // With InspectMember off a new member needs no separate approval step and is stored as
    // approved at once.
    EXPECT_EQ(s.member(id, "InspectingState").toString(), QStringLiteral("已审核通过"));
    EXPECT_NE(s.member(id, "Inspected").toInt(), 0);
    EXPECT_EQ(s.member(id, "OperatorID").toLongLong(), s.userId);
    EXPECT_EQ(s.member(id, "SaleNumber").toInt(), 0);
    // 38 characters are the 36 of a GUID with hyphens plus the two braces around it.
    EXPECT_EQ(s.member(id, "GUID").toString().size(), 38);
    EXPECT_NE(s.member(id, "SendBirthday").toInt(), 0);
    // The plain type was added without values, so these columns stay NULL rather than 0.
    EXPECT_TRUE(s.member(id, "Account").isNull());
    EXPECT_TRUE(s.member(id, "Discount").isNull());
    EXPECT_EQ(s.member(id, "VIPTypeID").toLongLong(), plain);
}

TEST(TfrmMemberEdit, MemberApprovalLeavesANewMemberSubmitted)
{
    EditorStudio s;
    // Set before the editor is created, so that it holds whether the option is read on
    // construction, on opening or on saving.
    s.setOption("InspectMember", QStringLiteral("True"));
    const qint64 plain = s.addType(QStringLiteral("普通卡"), 0);
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
    ed.edtName->setText(QStringLiteral("周周"));
    ed.applyVIPType(*TfrmVIPTypePicker::readType(s.t.db(), plain));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // The counterpart of the approved state in the test above: the row is saved, but its state
    // stays NULL until somebody approves it.
    EXPECT_TRUE(s.member(ed.recordId(), "InspectingState").isNull());
}

TEST(TfrmMemberEdit, IntroducerPickerBuildsTheChainAndExcludesTheMemberItself)
{
    EditorStudio s;
    // The last two arguments extend the column list and the value list of the INSERT. Both start
    // with a comma and must name and fill the same columns in the same order.
    const qint64 seven = s.addMember(QStringLiteral("介绍人"), 0, QStringLiteral(", IntroducerIDs"), QStringLiteral(", ',3,'"));
    const qint64 self = s.addMember(QStringLiteral("本人"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, self, {}));
    QStringList offered;
    // The callback records what the dialog offers before choose() closes it. It captures by
    // reference, so offered and seven must outlive the editor's use of it.
    ed.selectRun = [&](TfrmModalSelect &dlg) {
        dlg.show();
        for (int r = 0; r < dlg.model()->rowCount(); ++r)
            offered << dlg.model()->value(r, QStringLiteral("ID")).toString();
        return choose(seven)(dlg);
    };
    ed.pickIntroducer();
    // Two members exist and one is offered: the member being edited is left out, so nobody can
    // become their own introducer.
    EXPECT_EQ(offered, QStringList{QString::number(seven)});
    EXPECT_EQ(ed.edtIntroducer->text(), QStringLiteral("介绍人"));
    // The member was added without a card type, so the first OK is refused even though an
    // introducer has been picked.
    ed.actOK->trigger();
    ASSERT_FALSE(s.msgs.shown.isEmpty()); // still without a type
    ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.member(self, "IntroducerID").toLongLong(), seven);
    // The chain is the introducer's own chain with the introducer's id appended: ",3," and an id
    // of 7 give ",3,7,". The commas on both sides let an id be searched for without matching part
    // of a longer one.
    EXPECT_EQ(s.member(self, "IntroducerIDs").toString(), QStringLiteral(",3,%1,").arg(seven));

    // Cancel in the picker clears the introducer.
    TfrmMemberEdit again(s.ctx);
    // A second editor loads the introducer just saved, so the empty field below is the effect of
    // the cancelled picker and not of a field that was never filled.
    ASSERT_TRUE(again.open(EditMode::Change, self, {}));
    again.selectRun = [](TfrmModalSelect &) { return false; };
    again.pickIntroducer();
    EXPECT_TRUE(again.edtIntroducer->text().isEmpty());
}

TEST(TfrmMemberEdit, UsedCardNumberIsRefused)
{
    EditorStudio s;
    s.addMember(QStringLiteral("持卡人"), 0, QStringLiteral(", VIPNO"), QStringLiteral(", '8001'"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
    ed.edtName->setText(QStringLiteral("新会员"));
    ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
    ed.edtVIPNO->setText(QStringLiteral("8001"));
    // Leaving the field only warns. The number stays in the edit, which is why OK has to check it
    // once more.
    ed.vipNumberLeft();
    ASSERT_FALSE(s.msgs.shown.isEmpty());
    EXPECT_TRUE(s.msgs.shown.last().startsWith(QStringLiteral("系统中已经存在相同的"))) << s.msgs.all().toStdString();
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    // The one row is the original holder, so the refused save has written nothing under that
    // number.
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE VIPNO = '8001'")), 1);
}

TEST(TfrmMemberEdit, SecondaryCardActivationUpdatesTheOwnerAtOnce)
{
    struct Case { const char *name; const char *intro; const char *left; };
    // The second case guards against plain text removal: cutting the first "1002," out of
    // "11002,1002," would hit the tail of 11002 and damage a card that is still unused. Whole
    // entries have to be compared, which leaves "11002,".
    const Case cases[] = {
        {"two cards, one left", "1001,1002,", "1001,"},
        {"a longer number that ends alike stays", "11002,1002,", "11002,"},
    };
    for (const Case &c : cases) {
        // A new fixture per case, since the captured questions are counted from zero and both
        // owners list card 1002.
        EditorStudio s;
        const qint64 owner = s.addMember(QStringLiteral("主卡人"), 0, QStringLiteral(", Intro, IntroducerIDs"),
                                         QStringLiteral(", '%1', ',4,'").arg(QLatin1String(c.intro)));
        TfrmMemberEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
        ed.edtName->setText(QStringLiteral("副卡人"));
        ed.edtVIPNO->setText(QStringLiteral("1002"));
        s.msgs.answer = false;
        // The number is found in the owner's Intro list, which leads to a question instead of the
        // warning about a duplicate.
        ed.vipNumberLeft();
        ASSERT_EQ(s.msgs.asked.size(), 1) << c.name;
        EXPECT_EQ(s.msgs.asked.first(), QStringLiteral("该会员卡为会员：主卡人的副卡。您要现在激活该副卡吗？"));
        EXPECT_EQ(s.member(owner, "Intro").toString(), QLatin1String(c.intro)) << "No leaves the owner alone";
        s.msgs.answer = true;
        ed.vipNumberLeft();
        // The owner's row changes as soon as the question is answered with Yes, before the new
        // member is saved with OK.
        EXPECT_EQ(s.member(owner, "Intro").toString(), QLatin1String(c.left)) << c.name;
        EXPECT_EQ(ed.edtIntroducer->text(), QStringLiteral("主卡人"));
        // activated once: leaving the field again finds no owner
        ed.vipNumberLeft();
        // The third leave asks nothing because 1002 is gone from the owner's list, so the count
        // stays at the No and the Yes.
        EXPECT_EQ(s.msgs.asked.size(), 2) << c.name;
        ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        EXPECT_EQ(s.member(ed.recordId(), "IntroducerID").toLongLong(), owner);
        // Activation makes the owner the introducer and builds the chain as the picker does: the
        // owner's ",4," followed by the owner's id.
        EXPECT_EQ(s.member(ed.recordId(), "IntroducerIDs").toString(), QStringLiteral(",4,%1,").arg(owner));
    }
}

TEST(TfrmMemberEdit, ReferralAwardOncePerNewIntroducerAndNoneWhenUnchanged)
{
    EditorStudio s;
    s.setOption("UseRecommend", QStringLiteral("True"));
    s.setOption("RecommendPoint", QStringLiteral("50"));
    // IntroPoint starts at 0, so the 50 checked at the end can only come from a single award.
    const qint64 intro = s.addMember(QStringLiteral("老会员"), 0, QStringLiteral(", IntroPoint, AllPayment"), QStringLiteral(", 0, 0"));
    const qint64 other = s.addMember(QStringLiteral("另一位"), 0, QStringLiteral(", IntroPoint, IntroducerID, Introducer"),
                                     QStringLiteral(", 0, %1, '老会员'").arg(intro));

    // Opened with the introducer it already has: leaving the card number grants nothing.
    {
        // This member already has an introducer when it is opened. The award depends on a newly
        // chosen introducer, not on the mere presence of one, otherwise each edit of an old member
        // would pay again.
        TfrmMemberEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Change, other, {}));
        ed.edtVIPNO->setText(QStringLiteral("9001"));
        ed.vipNumberLeft();
        EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Point")), 0);
    }
    // A new member with that introducer: one award, however often the field is left.
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
    ed.edtName->setText(QStringLiteral("新朋友"));
    ed.selectRun = choose(intro);
    ed.pickIntroducer();
    ed.edtVIPNO->setText(QStringLiteral("9002"));
    ed.vipNumberLeft();
    // The second leave repeats the first with nothing changed. Without a guard it would book a
    // second voucher and raise IntroPoint to 100.
    ed.vipNumberLeft();
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE MemberID = %1").arg(intro)), 1) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.member(intro, "IntroPoint").toDouble(), 50);
    // In this R_Point row the column IntroducerID holds the id of the new member, not of the one
    // who receives the points. The id is already known here, although OK has not been triggered.
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM R_Point WHERE IntroducerID = %1").arg(ed.recordId())), 1);
}

TEST(TfrmMemberEdit, InitialPointsVoucherOnlyWithRecommendOn)
{
    // Both settings run through the same steps, so the vouchers are the only difference between
    // the two passes.
    for (const bool recommend : {false, true}) {
        EditorStudio s;
        s.setOption("UseRecommend", recommend ? QStringLiteral("True") : QStringLiteral("False"));
        TfrmMemberEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
        ed.edtName->setText(QStringLiteral("积分会员"));
        ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
        ed.edtPoint->setText(QStringLiteral("120"));
        ed.actOK->trigger();
        ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        // The points themselves are saved with the member in both passes; the option governs just
        // the R_Point and U_Point rows that document them.
        EXPECT_DOUBLE_EQ(s.member(ed.recordId(), "Point").toDouble(), 120);
        EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM R_Point WHERE MemberID = %1").arg(ed.recordId())), recommend ? 1 : 0);
        EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Point WHERE MemberID = %1 AND Type = '初始积分'").arg(ed.recordId())),
                  recommend ? 1 : 0);
    }
}

TEST(TfrmMemberEdit, AClearTextPasswordOfAnOlderProgramMustBeGivenToChangeIt)
{
    EditorStudio s;
    s.setOption("UseSalePassword", QStringLiteral("True"));
    const qint64 id = s.addMember(QStringLiteral("老会员"), 0, QStringLiteral(", VIPType, [Password]"),
                                  QStringLiteral(", '普通卡', 'old123'"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, id, {QStringLiteral("0"), QStringLiteral("0")}));
    // Builds a dialog callback for a given old password. The text is captured by value, since the
    // inner function outlives this call, and validate() decides whether the change is accepted.
    auto changing = [](const QString &old) {
        return [old](TfrmSalePasswordEdit &dlg) {
            EXPECT_EQ(dlg.mode(), TfrmSalePasswordEdit::Change);
            dlg.oldEdit()->setText(old);
            dlg.newEdit()->setText(QStringLiteral("n3w"));
            dlg.retypeEdit()->setText(QStringLiteral("n3w"));
            return dlg.validate();
        };
    };
    // The stored text is not in the enciphered form. An old password left empty must still be
    // refused, not accepted as if the member had none.
    ed.passwordRun = changing(QString()); // not "no password"
    ed.passwordExecute();
    EXPECT_EQ(s.msgs.shown.last(), QStringLiteral("二次录入密码不匹配。"));
    ed.passwordRun = changing(QStringLiteral("old123"));
    ed.passwordExecute();
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // The change also moves the column to the enciphered form: deciphering the stored text gives
    // the new password, where the old value was plain text.
    EXPECT_EQ(DecipherText(s.member(id, "Password").toString()), QStringLiteral("n3w"));
}

TEST(TfrmMemberEdit, PasswordIsStoredEncipheredAndPhotoAsJpeg)
{
    EditorStudio s;
    s.setOption("UseSalePassword", QStringLiteral("True"));
    s.setOption("DefaultSalePassword", QStringLiteral("8888"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
    // isHidden() reports whether the button itself was hidden. isVisible() would also be false
    // while the window around it is not shown.
    EXPECT_FALSE(ed.btnPassword->isHidden());
    ed.passwordRun = [](TfrmSalePasswordEdit &dlg) {
        dlg.newEdit()->setText(QStringLiteral("a1b2"));
        dlg.retypeEdit()->setText(QStringLiteral("a1b2"));
        return dlg.validate();
    };
    ed.passwordExecute();
    QTemporaryDir dir;
    // The source is a BMP on purpose: finding JPEG bytes in the database then proves that the
    // editor converted the picture and did not copy the file.
    const QString bmp = dir.filePath(QStringLiteral("face.bmp"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(bmp, "BMP"));
    ASSERT_TRUE(ed.loadPhotoFile(bmp));
    ed.edtName->setText(QStringLiteral("密码会员"));
    ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const QString stored = s.member(ed.recordId(), "Password").toString();
    // Both checks are needed: the first shows that the text is not stored as typed, the second
    // that it can still be recovered with DecipherText.
    EXPECT_NE(stored, QStringLiteral("a1b2"));
    EXPECT_EQ(DecipherText(stored), QStringLiteral("a1b2"));
    const QByteArray photo = s.member(ed.recordId(), "Photo").toByteArray();
    // Stops the test before the bytes are indexed if the photo is missing or too short.
    ASSERT_GE(photo.size(), 4);
    // The cast matters because char may be signed, and 0xFF would then compare as -1.
    EXPECT_EQ(uchar(photo[0]), 0xFF);
    EXPECT_EQ(uchar(photo[1]), 0xD8); // JPEG start of image
    EXPECT_FALSE(QImage::fromData(photo).isNull());
}

TEST(TfrmMemberEdit, RegionListsNeedTheirParentFirst)
{
    EditorStudio s;
    s.setOption("UseCountryProvinceCity", QStringLiteral("True"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0")}));
    // Nothing is chosen yet, so opening the list must name the missing parent. The city list asks
    // for the province in the same way, one level further down.
    ed.cmbProvince->showPopup();
    EXPECT_TRUE(s.msgs.all().contains(QStringLiteral("请先选择 国家 。"))) << s.msgs.all().toStdString();
    ed.cmbCity->showPopup();
    EXPECT_TRUE(s.msgs.all().contains(QStringLiteral("请先选择 省份 。"))) << s.msgs.all().toStdString();
    // with a country chosen the province list opens and holds that country's provinces
    ed.cmbCountry->setCurrentText(QStringLiteral("中国"));
    // A lower bound and not an exact count, so the test does not depend on how many entries the
    // region data holds.
    EXPECT_GT(ed.cmbProvince->count(), 30);
    EXPECT_GE(ed.cmbProvince->findText(QStringLiteral("广东省")), 0);
}

TEST(TfrmMemberEdit, SavingAnUnrelatedFieldKeepsFractionsAndBalancesBookedMeanwhile)
{
    EditorStudio s;
    const qint64 type = s.addType(QStringLiteral("储值卡"), 0);
    // The amounts carry more decimals than the two that money fields show. Writing the displayed
    // text back would turn 10.1234 into 10.12 and 99.9999 into 100.00.
    const qint64 id = s.addMember(QStringLiteral("林小雨"), type,
                                  QStringLiteral(", VIPType, Point, IntroPoint, Account, Credited, AvailableCredited, Discount, AllPayment"),
                                  QStringLiteral(", '储值卡', 10.5, 2.25, 10.1234, 300.5, 99.9999, 88.125, 1234.5678"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, id, {}));
    EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("10.5"));
    EXPECT_TRUE(ed.edtAccount->isReadOnly()); // only vouchers move an existing member's balances
    // Another page books an order and a top-up while this editor is open.
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = Point + 30, Account = Account - 5.5, AllPayment = AllPayment + 100 "
                            "WHERE ID = %1").arg(id));
    // The phone number is the only edit. The save must write it without sending the loaded
    // balances along, as they are out of date by now.
    ed.edtMobile->setText(QStringLiteral("13800000000"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.member(id, "Mobile").toString(), QStringLiteral("13800000000"));
    // 10.5 loaded plus 30 booked meanwhile. A save that wrote every field would put 10.5 back and
    // lose the booking.
    EXPECT_DOUBLE_EQ(s.member(id, "Point").toDouble(), 40.5);
    EXPECT_DOUBLE_EQ(s.member(id, "IntroPoint").toDouble(), 2.25);
    // 10.1234 less 5.5 is 4.6234, so both the booking and the third and fourth decimals survive.
    EXPECT_DOUBLE_EQ(s.member(id, "Account").toDouble(), 4.6234);
    EXPECT_DOUBLE_EQ(s.member(id, "Credited").toDouble(), 300.5);
    EXPECT_DOUBLE_EQ(s.member(id, "AvailableCredited").toDouble(), 99.9999);
    EXPECT_DOUBLE_EQ(s.member(id, "Discount").toDouble(), 88.125);
    EXPECT_DOUBLE_EQ(s.member(id, "AllPayment").toDouble(), 1334.5678);
}

TEST(TfrmMemberEdit, ChoosingATypeForAnExistingMemberKeepsItsStoredValue)
{
    EditorStudio s;
    const qint64 gold = s.addType(QStringLiteral("金卡"), 0, QStringLiteral("80, 365, 2000, 500"));
    const qint64 id = s.addMember(QStringLiteral("老客"), 0, QStringLiteral(", VIPType, Account, Credited"),
                                  QStringLiteral(", '普通卡', 66.6, 10"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Change, id, {}));
    // The type brings 2000 as its Account value. For a new member that would be the opening
    // balance, but this member already has 66.6 of its own.
    ed.applyVIPType(*TfrmVIPTypePicker::readType(s.t.db(), gold));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.member(id, "VIPType").toString(), QStringLiteral("金卡"));
    // Times does follow the new type, so applying a type to an existing member is partial: terms
    // are taken over, balances are not.
    EXPECT_EQ(s.member(id, "Times").toInt(), 365);
    EXPECT_DOUBLE_EQ(s.member(id, "Account").toDouble(), 66.6);
    EXPECT_DOUBLE_EQ(s.member(id, "Credited").toDouble(), 10);
}

TEST(TfrmMemberEdit, AFailedPhotoWriteLeavesTheNewMemberReadyToSaveAgain)
{
    EditorStudio s;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("face.png"));
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(png, "PNG"));
    // The SQLite trigger fires on an UPDATE of Photo and not on the INSERT, so the member row gets
    // written first and the failure comes at the later photo step.
    s.t.conn().executeNative(QStringLiteral(
        "CREATE TRIGGER no_photo BEFORE UPDATE OF Photo ON U_Member BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    TfrmMemberEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {}));
    ed.edtName->setText(QStringLiteral("照片会员"));
    ed.applyVIPType(VIPTypeValues{1, 0, QStringLiteral(",1,"), QStringLiteral("卡"), {}, {}, {}, {}, 0, {}});
    ed.edtIntro->setText(QStringLiteral("55,66"));
    ASSERT_TRUE(ed.loadPhotoFile(png));
    ed.actOK->trigger();
    EXPECT_FALSE(ed.saved());
    // The row inserted before the failure must be rolled back with it. A leftover row would be
    // duplicated by the next OK.
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Member")), 0);
    // The trailing comma that saving adds must not remain in the form, which shows that the input
    // is restored and not just left as the save had changed it.
    EXPECT_EQ(ed.edtIntro->text(), QStringLiteral("55,66")); // the form as it was before OK
    s.t.conn().executeNative(QStringLiteral("DROP TRIGGER no_photo"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    // Exactly one row: the second attempt inserts the member afresh and this time the photo is
    // stored with it.
    EXPECT_EQ(s.count(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE Name = '照片会员' AND Photo IS NOT NULL")), 1);
    EXPECT_EQ(s.member(ed.recordId(), "Intro").toString(), QStringLiteral("55,66,"));
}
