// The SMS windows driven as the front desk drives them: compose, account editor,
// settings and the workbench, against the store and a gateway of our own.
#include "SmsStudio.h"

#include "foundation/MessageBoxes.h"
#include "framework/FrameworkStudio.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "sms/GbkText.h"
#include "sms/SmsWorkbenchRules.h"
#include "sms/TfrmSMS.h"
#include "sms/TfrmSMSEdit.h"
#include "sms/TfrmSMSRegister.h"
#include "sms/TfrmSMSSetEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tyke;
using namespace tyke::test;

namespace {

// Every message box as text; questions answered Yes.
struct Messages {
    QStringList shown;
    MessageInterceptor interceptor;
    // The interceptor is one shared pointer to a member of this object. Only one Messages can be
    // in use at a time, and it has to live as long as the windows that may show a box.
    Messages()
    {
        interceptor.shown = [this](MessageKind, const QString &text) { shown << text; };
        interceptor.answer = [](const QString &) { return true; };
        setMessageInterceptor(&interceptor);
    }
    ~Messages() { setMessageInterceptor(nullptr); }
    // Gives a null string when no box was shown, so that a comparison fails cleanly instead of
    // reading from an empty list.
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
};

// The store, its gateway and a studio with members for the windows.
struct FormsStudio : SmsStudio {
    FrameworkStudio f;
    // withRights: the windows follow the rights and data scope of person 1.
    explicit FormsStudio(bool withRights = false) : f(withRights)
    {
        // The clock stands still at 10:30 on 15 June 2026, the same moment that now() returns. The
        // two must be changed together.
        f.t.conn().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        f.t.exec(QStringLiteral("DELETE FROM U_Member"));
        // The third member has no mobile number, so the phone book is expected to list only two.
        const char *members[][3] = {{"1", "刘洋", "13800000001"}, {"2", "孙悦", "13900000002"}, {"3", "王芳", ""}};
        for (const auto &m : members)
            f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, PersonnelID) VALUES (%1, 0, '%2', '%3', 1)")
                         .arg(QLatin1String(m[0]), QString::fromUtf8(m[1]), QLatin1String(m[2])));
        // The module reads members and the clock from the same studio as the windows.
        dm = std::make_unique<TdmSMS>(sms.get(), &f.t.db(), 1);
        // Set again because this module has just replaced the one the base class made.
        dm->onMessage = [this](const QString &m) { messages << m; };
        // The store is connected before a setting is written, and the settings are loaded last so
        // that the module takes up the test gateway's address.
        dm->ConnectStore();
        dm->SetSetting(QStringLiteral("GatewayAddress"), gateway.address());
        dm->LoadSettings();
    }
    QDateTime now() const { return QDateTime(QDate(2026, 6, 15), QTime(10, 30)); }
};

} // namespace

TEST(SmsCompose, ChecksInOrderAndRefusesAPastTime)
{
    FormsStudio s;
    s.addAccount(1);
    Messages box;
    TfrmSMSEdit ed(*s.dm, &s.f.ctx);
    SmsEditRequest r;
    r.caption = QStringLiteral("新短信");
    ed.open(r);
    // The checks run in the order recipient, time, content. The test supplies one item at a time,
    // so each message shows which check is next.
    EXPECT_FALSE(ed.save(smsfolder::Outbox));
    EXPECT_EQ(box.last(), QStringLiteral("请录入 收信人 。"));
    ed.edtMobile->setText(QStringLiteral("13800000001,"));
    ed.chkTiming->setChecked(true);
    // 10:29, one minute before the fixed clock, so it is refused.
    ed.dtTiming->setDateTime(s.now().addSecs(-60));
    EXPECT_FALSE(ed.save(smsfolder::Outbox));
    EXPECT_EQ(box.last(), QStringLiteral("定时发送的时间不能早于当前时间。"));
    // 10:30:20 lies in the current minute. The time check passes, and the missing text is what
    // gets reported.
    ed.dtTiming->setDateTime(s.now().addSecs(20));
    EXPECT_FALSE(ed.save(smsfolder::Outbox));
    EXPECT_EQ(box.last(), QStringLiteral("请录入 短信内容 。")) << "the current minute is accepted";
    // None of the three refusals has left a row behind.
    EXPECT_TRUE(s.store().isEmpty());
    ed.memContent->setPlainText(QStringLiteral("明天见"));
    EXPECT_TRUE(ed.save(smsfolder::Outbox));
    EXPECT_EQ(box.last(), QStringLiteral("发送任务已保存到发件箱。共 1 个号码。"));
    // The chosen 10:30:20 was stored as 10:30:00, because the seconds are dropped.
    EXPECT_EQ(s.rows(QStringLiteral("SELECT Timing FROM U_SMS")).value(0, 0).toDateTime(), s.now());
}

TEST(SmsCompose, EditingADraftQueuesItAndRemovesTheDraft)
{
    FormsStudio s;
    s.addAccount(1);
    Messages box;
    s.dm->QueueMessages(1, smsfolder::Drafts, std::nullopt, QStringLiteral("草稿"), QStringLiteral("13800000001"));
    SmsEditRequest r;
    // This draft is the first row of an empty store, so its ID is 1.
    ASSERT_TRUE(TfrmSMSEdit::requestForRow(*s.dm, 1, QStringLiteral("编辑草稿"), &r));
    // The request adds a comma after the last number, so that further numbers can be typed or
    // appended directly.
    EXPECT_EQ(r.recipients, QStringLiteral("13800000001,"));
    EXPECT_EQ(r.rowFolder, smsfolder::Drafts);
    TfrmSMSEdit ed(*s.dm, &s.f.ctx);
    ed.open(r);
    EXPECT_TRUE(ed.actSend->isVisible());
    EXPECT_TRUE(ed.actSave->isVisible());
    // The field now holds 13800000001, 12345 and 13900000002. The short one is left out and
    // counted in the message, and the two valid ones are saved.
    ed.edtMobile->setText(ed.edtMobile->text() + QStringLiteral("12345,13900000002"));
    EXPECT_TRUE(ed.save(smsfolder::Outbox));
    EXPECT_EQ(box.last(), QStringLiteral("发送任务已保存到发件箱。共 2 个号码。另有 1 个号码无效，未保存。"));
    // A single outbox row remains: the draft was replaced, not copied.
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("2|13800000001,13900000002|草稿|")});
}

TEST(SmsCompose, NumbersComeFromAWindowsFileAndFromMembers)
{
    FormsStudio s;
    s.addAccount(1);
    QFile file(s.dir.filePath(QStringLiteral("号码.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written in GBK and mixes line breaks, a full-width comma and an empty line. All
    // of these have to end up as single commas between the numbers.
    file.write(gbk::encode(QStringLiteral("13800000001\r\n13900000002，13700000003\r\n\r\n")).bytes);
    // Closed so that the bytes are on disk before the window reads the file.
    file.close();
    TfrmSMSEdit ed(*s.dm, &s.f.ctx);
    SmsEditRequest r;
    r.caption = QStringLiteral("新短信——今日生日");
    r.recipients = QStringLiteral("13600000000");
    r.hideSave = true;
    ed.open(r);
    EXPECT_FALSE(ed.actSave->isVisible()) << "a new message from the reminders is sent, not saved";
    // This hook replaces the file dialog, and pickMembers below replaces the member picker, so
    // both have to be set before their buttons are clicked.
    ed.chooseNumberFile = [&] { return file.fileName(); };
    ed.btnImport->click();
    // The first number was given without a comma, so the import adds one before its own numbers.
    // It appends to the field and does not replace what was there.
    EXPECT_EQ(ed.edtMobile->text(), QStringLiteral("13600000000,13800000001,13900000002,13700000003,"));
    ed.pickMembers = [] { return QStringLiteral("13500000005,"); };
    ed.btnRecipients->click();
    // The field already ended in a comma, and no second one is put in between.
    EXPECT_TRUE(ed.edtMobile->text().endsWith(QStringLiteral(",13700000003,13500000005,")));
}

TEST(SmsRegister, AccountIsKeptOnlyWhenTheGatewayAcceptsIt)
{
    FormsStudio s;
    Messages box;
    TfrmSMSRegister dialog(*s.dm);
    dialog.start(0);
    // The missing code is noticed before the gateway is asked, so this attempt uses none of the
    // answers scripted below.
    dialog.okExecute();
    EXPECT_EQ(box.last(), QStringLiteral("请录入 帐号 。"));
    dialog.edtCode->setText(QStringLiteral("E9"));
    dialog.edtUser->setText(QStringLiteral("studio"));
    dialog.edtPassword->setText(QStringLiteral("wrong"));
    // One answer for each of the next three attempts, used in this order: a rejected login, a web
    // page, and a balance.
    s.gateway.script({GatewayAnswer::text("-5"), GatewayAnswer::html("<html>维护中</html>"), GatewayAnswer::text("88")});
    dialog.okExecute();
    // okExecute returns while the query is still running. The message and the dialog's result can
    // only be read once it has finished.
    ASSERT_TRUE(waitUntil([&] { return !dialog.isQuerying(); }));
    EXPECT_EQ(box.last(), QStringLiteral("登录账户错误。"));
    // A refused account leaves the dialog open, so the same one can be corrected and tried again.
    EXPECT_EQ(dialog.result(), 0);
    dialog.okExecute();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isQuerying(); }));
    EXPECT_EQ(box.last(), QStringLiteral("未知错误。")) << "a page of the provider's site is no balance";
    // After two refusals there is still no row, since the account is written only when a balance
    // has come back.
    EXPECT_TRUE(s.rows(QStringLiteral("SELECT ID FROM U_Account")).isEmpty());
    dialog.edtPassword->setText(QStringLiteral("p&ss"));
    dialog.okExecute();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isQuerying(); }));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const ResultSet rs = s.rows(QStringLiteral("SELECT ID, SPID, MsgID, Name, UserName, [Password] FROM U_Account"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, QStringLiteral("Name")), QStringLiteral("E9"));
    EXPECT_EQ(rs.integer(0, QStringLiteral("SPID")), 1);
    EXPECT_NE(rs.text(0, QStringLiteral("Password")), QStringLiteral("p&ss")) << "never stored in the clear";
    // The stored text can be turned back into the password, which the client needs in clear for
    // each form it posts.
    EXPECT_EQ(DecipherText(rs.text(0, QStringLiteral("Password"))), QStringLiteral("p&ss"));
    EXPECT_EQ(s.gateway.requests().last().form.value(QStringLiteral("PASSWORD")), QStringLiteral("p&ss"));
    // Opened again, the password is there, masked.
    TfrmSMSRegister again(*s.dm);
    // start with an ID loads that account, whereas 0 above began a new one.
    ASSERT_TRUE(again.start(dialog.account().id));
    EXPECT_EQ(again.edtPassword->text(), QStringLiteral("p&ss"));
    EXPECT_EQ(again.edtPassword->echoMode(), QLineEdit::Password);
}

TEST(SmsSettings, PagesSaveTheirKeysAndTheModuleFollows)
{
    FormsStudio s;
    s.addAccount(1);
    Messages box;
    {
        TfrmSMSSetEdit d(*s.dm, 0);
        d.spnMinutes->setValue(10);
        d.chkResend->setChecked(true);
        d.edtGateway->setText(QStringLiteral("ftp://x"));
        // A refused page writes nothing and stays open, so the address can be corrected in the
        // same dialog and accepted again.
        d.accept();
        EXPECT_EQ(box.last(), QStringLiteral("短信网关地址应以 http:// 或 https:// 开头。"));
        d.edtGateway->setText(QStringLiteral("https://sms.example.cn/"));
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    // The page takes minutes and the timer milliseconds: 10 minutes are 600000.
    EXPECT_EQ(s.dm->tmSender.interval(), 10 * 60000);
    EXPECT_TRUE(s.dm->autoResend());
    // The final slash is gone, as setBaseAddress drops it.
    EXPECT_EQ(s.dm->gateway().baseAddress(), QStringLiteral("https://sms.example.cn"));
    {
        TfrmSMSSetEdit d(*s.dm, 1);
        d.chkBirthday->setChecked(true);
        // Index -1 is a box with nothing chosen, which is refused while greetings are switched on.
        d.cmbBirthdayAccount->setCurrentIndex(-1);
        d.accept();
        EXPECT_EQ(box.last(), QStringLiteral("请录入 发送帐户 。"));
        d.cmbBirthdayAccount->setCurrentIndex(0);
        d.tmBirthday->setTime(QTime(8, 30));
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    EXPECT_TRUE(s.dm->tmSMSTimes.isActive());
    EXPECT_EQ(s.dm->GetSetting(QStringLiteral("SendBirthdayTimes")), QStringLiteral("08:30"));
    // Entry 0 of the box is the account with ID 1, and the ID is what gets stored, not the
    // position.
    EXPECT_EQ(s.dm->GetSetting(QStringLiteral("SendBirthdayAccount")), QStringLiteral("1"));
    {
        // A new dialog, so the ticked box shows that the switch was read back from the settings.
        TfrmSMSSetEdit d(*s.dm, 1);
        EXPECT_TRUE(d.chkBirthday->isChecked());
        d.chkBirthday->setChecked(false);
        EXPECT_FALSE(d.tmBirthday->isEnabled());
        d.accept();
    }
    EXPECT_FALSE(s.dm->tmSMSTimes.isActive()) << "switching greetings off stops their timer at once";
    EXPECT_EQ(s.dm->GetSetting(QStringLiteral("SendBirthdayTimes")), QStringLiteral("08:30")) << "only the switch is written";
    {
        TfrmSMSSetEdit d(*s.dm, 2);
        EXPECT_TRUE(d.rbSaleNow->isChecked()) << "\"NULL\" is at once";
        d.chkSale->setChecked(true);
        d.rbSaleAt->setChecked(true);
        d.tmSale->setTime(QTime(18, 0));
        d.cmbSaleAccount->setCurrentIndex(0);
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(s.dm->GetSetting(QStringLiteral("SendSaleTimes")), QStringLiteral("18:00"));
    EXPECT_EQ(s.dm->GetSetting(QStringLiteral("UseSendSale")), QStringLiteral("True"));
}

TEST(SmsWorkbench, ActionsOfferedByFolder)
{
    using G = SmsWorkbenchState::Group;
    // Builds the state for one folder and a number of selected rows, then lists the offered
    // actions that deal with messages. Other actions are filtered out, so they do not have to
    // appear in the expected texts.
    auto offered = [](int folder, int rows) {
        SmsWorkbenchState s{G::Messages, 1, 1, folder, rows};
        QStringList out;
        for (const QString &a : SmsWorkbenchRules::actionNames())
            if (SmsWorkbenchRules::offered(a, s) && (a.contains(QLatin1String("SMS")) || a.contains(QLatin1String("Draft"))
                                                     || a == QLatin1String("actReSend") || a.startsWith(QLatin1String("actSend"))))
                out << a;
        return out.join(QLatin1Char(' '));
    };
    const QString always = QStringLiteral("actNewSMS actNewDraft actSendSelf actSendAll actSendStandard actSendBirthday actSendSale actSendMember");
    // Puts the expected names into the order of actionNames, so a change in that order does not
    // break the comparisons.
    auto with = [&](const char *extra) {
        QStringList all = always.split(QLatin1Char(' ')) + QString::fromLatin1(extra).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList ordered;
        for (const QString &a : SmsWorkbenchRules::actionNames())
            if (all.contains(a))
                ordered << a;
        return ordered.join(QLatin1Char(' '));
    };
    EXPECT_EQ(offered(smsfolder::Outbox, 1), with("actEditSMS actDelSMS"));
    // Editing needs exactly one row, while deleting works on several.
    EXPECT_EQ(offered(smsfolder::Outbox, 2), with("actDelSMS"));
    EXPECT_EQ(offered(smsfolder::Drafts, 1), with("actEditDraft actDelDraft"));
    // Only the folder of failed messages offers to send again.
    EXPECT_EQ(offered(smsfolder::Failed, 3), with("actDelSMS actReSend"));
    EXPECT_EQ(offered(smsfolder::Sent, 0), with(""));
    // In the deleted folder the rows are really removed. The text compared is exactly 30
    // characters long, up to the list of IDs.
    EXPECT_EQ(SmsWorkbenchRules::deleteStatement(smsfolder::Deleted, {3, 5}).left(30), QStringLiteral("DELETE FROM U_SMS WHERE (ID IN"));
    // From other folders a delete only moves the row to folder 5, the deleted one.
    EXPECT_TRUE(SmsWorkbenchRules::deleteStatement(smsfolder::Sent, {3}).startsWith(QStringLiteral("UPDATE U_SMS SET U_SMS.TypeID = 5")));
}

TEST(SmsWorkbench, DeleteMovesThenRemovesAndNeverTouchesARowBeingSent)
{
    FormsStudio s;
    s.addAccount(1);
    for (int i = 0; i < 3; ++i)
        s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("m%1").arg(i), QStringLiteral("1380000000%1").arg(i));
    // Row 3 is marked as being sent, the state in which a delete must leave it alone.
    s.exec(QStringLiteral("UPDATE U_SMS SET State = '发送中' WHERE ID = 3"));
    // Rows 1 and 3 are asked for, but only row 1 moves to folder 5. Row 3 stays in the outbox with
    // its state.
    ASSERT_TRUE(s.dm->ExecuteBatch(SmsWorkbenchRules::deleteStatement(smsfolder::Outbox, {1, 3})));
    // Row 2 is already waiting in the outbox, so sending it again changes nothing that the list
    // below shows.
    ASSERT_TRUE(s.dm->ExecuteBatch(SmsWorkbenchRules::resendStatement({2})));
    EXPECT_EQ(s.store(), (QStringList{QStringLiteral("5|13800000000|m0|"), QStringLiteral("2|13800000001|m1|"),
                                      QStringLiteral("2|13800000002|m2|发送中")}));
    // The second delete of row 1, now from the deleted folder, takes it out of the store and
    // leaves two rows.
    ASSERT_TRUE(s.dm->ExecuteBatch(SmsWorkbenchRules::deleteStatement(smsfolder::Deleted, {1})));
    EXPECT_EQ(s.store().size(), 2);
}

TEST(SmsWorkbench, NewStudioSetsUpAnAccountTextsTwoMembersAndSeesTheFolders)
{
    FormsStudio s;
    Messages box;
    TfrmSMS w(*s.dm, s.f.ctx);
    // The account editor as the person fills it in.
    w.runDialog = [&](QDialog &d) {
        if (auto *reg = qobject_cast<TfrmSMSRegister *>(&d)) {
            reg->edtCode->setText(QStringLiteral("XJY"));
            reg->edtUser->setText(QStringLiteral("front"));
            reg->edtPassword->setText(QStringLiteral("pw"));
            reg->okExecute();
            waitUntil([&] { return !reg->isQuerying(); });
            return reg->result();
        }
        return 0;
    };
    // Scripted before the trigger, since the dialog and its query run completely inside it. The
    // balance of 500 is what makes the account acceptable.
    s.gateway.script({GatewayAnswer::text("500")});
    w.action(QStringLiteral("actNewAccount"))->trigger();
    ASSERT_EQ(w.tvAccounts->topLevelItemCount(), 1);
    EXPECT_EQ(w.tvAccounts->topLevelItem(0)->text(0), QStringLiteral("XJY"));
    // One branch for each of the five folders.
    EXPECT_EQ(w.tvAccounts->topLevelItem(0)->childCount(), 5);

    // The phone book lists the members with a number; two are chosen and texted.
    w.action(QStringLiteral("actNewTel"))->trigger();
    // The grid loads in the background, so its rows can be counted only after this wait.
    w.memberGrid->model()->waitUntilComplete();
    ASSERT_EQ(w.memberGrid->model()->rowCount(), 2);
    // Nobody is chosen yet. The recipients are checked before the text, so the message for the
    // missing text appears only after the selection.
    w.action(QStringLiteral("actSend"))->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请选择收信人。"));
    w.action(QStringLiteral("actSelectAll"))->trigger();
    w.action(QStringLiteral("actSend"))->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("请录入短信内容。"));
    w.memContent->setPlainText(QStringLiteral("周末亲子写真特惠，欢迎来店！"));
    w.action(QStringLiteral("actSend"))->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("发送任务已保存到发件箱。共 2 个号码。"));
    EXPECT_EQ(w.memContent->toPlainText(), QStringLiteral("周末亲子写真特惠，欢迎来店！")) << "the text stays for the next ones";

    // The outbox holds it; sending moves it to the sent folder.
    ASSERT_TRUE(w.selectFolder(w.currentAccount(), smsfolder::Outbox));
    w.folderGrid->model()->waitUntilComplete();
    // Two numbers but one row, because a text that is the same for everyone is kept as one
    // message.
    EXPECT_EQ(w.folderGrid->model()->rowCount(), 1);
    EXPECT_FALSE(w.action(QStringLiteral("actReSend"))->isVisible());
    // Starts sending and returns before the gateway has answered, so the next trigger meets a
    // sending that is still in progress and is turned away.
    w.action(QStringLiteral("actSendSelf"))->trigger();
    w.action(QStringLiteral("actSendAll"))->trigger();
    EXPECT_EQ(box.last(), QStringLiteral("系统正在处理其他发送任务，请稍候再试。"));
    ASSERT_TRUE(waitUntil([&] { return !s.dm->isSending(); }));
    // The refused second action has caused no request, and the single one carries both numbers.
    EXPECT_EQ(s.gateway.sendRequests(), 1);
    EXPECT_EQ(s.gateway.requests().last().form.value(QStringLiteral("MOBILE")), QStringLiteral("13800000001,13900000002"));
    ASSERT_TRUE(w.selectFolder(w.currentAccount(), smsfolder::Sent));
    w.folderGrid->model()->waitUntilComplete();
    ASSERT_EQ(w.folderGrid->model()->rowCount(), 1);
    EXPECT_EQ(w.folderGrid->model()->value(0, QStringLiteral("发送状态")).toString(), QStringLiteral("发送成功。"));

    // The balance of the account.
    s.gateway.script({GatewayAnswer::text("498")});
    QString balance;
    // The balance comes later through this signal, so the connection has to exist before the
    // action is triggered.
    QObject::connect(&w, &TfrmSMS::balanceShown, [&](const QString &t) { balance = t; });
    w.action(QStringLiteral("actBalance"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !balance.isEmpty(); }));
    EXPECT_EQ(balance, QStringLiteral("剩余条数：498"));
}

TEST(SmsWorkbench, PhoneBookListsOnlyMembersInThePersonsScope)
{
    FormsStudio s(true);
    // Member 4 belongs to person 7 and member 5 is closed. Together with member 3, who has no
    // number, they cover the three reasons for being left out.
    s.f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, PersonnelID) VALUES (4, 0, '赵磊', '13700000004', 7)"));
    s.f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, PersonnelID) VALUES (5, -1, '钱关', '13700000005', 1)"));
    s.f.ctx.personnelId = 1;
    // Opens the phone book, waits for the rows and returns the member IDs. They are sorted because
    // the order in the grid is not what is tested.
    auto listed = [&](TfrmSMS &w) {
        w.action(QStringLiteral("actNewTel"))->trigger();
        GridListModel *m = w.memberGrid->model();
        m->waitUntilComplete();
        QList<qint64> keys;
        for (int r = 0; r < m->rowCount(); ++r)
            keys << m->keyAt(r);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    // Only the person's own members: another person's member is not offered.
    s.f.t.exec(QStringLiteral("UPDATE U_Personnel SET QueryID = 4 WHERE ID = 1"));
    // Loaded after the UPDATE so that the new scope is in force, and before the window asks for
    // its members.
    ASSERT_TRUE(s.f.rights.LoadRights(1, true));
    {
        TfrmSMS w(*s.dm, s.f.ctx);
        EXPECT_EQ(listed(w), (QList<qint64>{1, 2}));
    }
    // Without a scope every active member with a number is.
    ASSERT_TRUE(s.f.rights.LoadRights(1, false));
    TfrmSMS w(*s.dm, s.f.ctx);
    EXPECT_EQ(listed(w), (QList<qint64>{1, 2, 4}));
}
