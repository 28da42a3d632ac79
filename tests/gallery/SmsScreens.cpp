// The SMS screens and today's reminders with a small studio: two gateway accounts,
// messages in every folder, members with birthdays and orders due in the next days.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "reminders/TfrmRemandToday.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"
#include "sms/TdmSMS.h"
#include "sms/TfrmSMS.h"
#include "sms/TfrmSMSEdit.h"
#include "sms/TfrmSMSRegister.h"
#include "sms/TfrmSMSSetEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBox>
#include <QTreeWidget>

using namespace tyke;

namespace {

// Sets up two in-memory databases, one for the studio and one for messages, joined by a TdmSMS
// that holds pointers to both. smsStudio() fills the members and orders, opens the desk, adds the
// accounts and settings, and finally puts messages into the folders. Each screen then makes its
// own studio, hands it to keepAlive with the window it builds, and brings that window to the
// wanted state. Screens with grids call waitFor() before they select a row or return, because the
// rows arrive separately from the window.
struct SmsStudio : gallery::GalleryDesk {
    std::unique_ptr<Database> sms;
    // Declared after sms and destroyed before it; the inherited db goes later still. The pointers
    // TdmSMS was given therefore stay valid for its whole life.
    std::unique_ptr<TdmSMS> dm;
};

void run(Database &db, const QString &sql) { db.ExecuteSql(sql); }

std::shared_ptr<SmsStudio> smsStudio()
{
    auto s = std::make_shared<SmsStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    // Three days before the new year, so the reminders have to look across the year's end.
    const QDateTime now(QDate(2026, 12, 29), QTime(10, 30));
    db.connection().clock().setFixed(now);
    // Clears the starting members, so that IDs 1 to 6 are free and the lists show just the sample
    // families.
    run(db, QStringLiteral("DELETE FROM U_Member"));
    // Columns are ID, parent, child, sex, the child's birthday, mobile and reservation day. Row 5
    // has no mobile, which gives the screens a member who cannot be texted.
    const char *members[][7] = {
        {"1", "刘洋", "刘子涵", "男", "2021-12-29", "13800001111", "2026-12-30"},
        {"2", "孙悦", "孙一诺", "女", "2022-12-31", "13900002222", "2026-12-29"},
        {"3", "王芳", "王梓萱", "女", "2020-01-01", "13700003333", "2026-12-31"},
        {"4", "陈静", "陈浩宇", "男", "2026-09-19", "13600004444", "2026-12-30"},
        {"5", "赵磊", "赵欣怡", "女", "2019-01-02", "", "2026-12-29"},
        {"6", "周敏", "周可馨", "女", "2026-11-28", "15900006666", "2027-01-05"},
    };
    for (const auto &m : members) {
        // The arg() call with several strings fills the places in one pass, so a percent sign
        // inside a value is not taken for another place. %1 is used twice: member 3 gets ID 3 and
        // card number 803.
        run(db, QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, ChildName, Sex, Birthday, Mobile, VIPType, VIPNO, PersonnelID, Personnel, SendBirthday) "
                               "VALUES (%1, 0, '%2', '%3', '%4', #%5#, '%6', '金卡', '80%1', 1, '前台', -1)")
                    .arg(QLatin1String(m[0]), QString::fromUtf8(m[1]), QString::fromUtf8(m[2]), QString::fromUtf8(m[3]),
                         QLatin1String(m[4]), QLatin1String(m[5])));
        // The order takes the member's ID as its own, so NameID and the MasterID of the shoot
        // below need no lookup. Member 3 gets order 3 with code XS20261203.
        run(db, QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, NameID, Name, Package, Sales, SalesID, AccountPayable, AccountPaid) "
                               "VALUES (%1, 0, 'XS2026120%1', %1, '%2', '百天纪念套系', '小林', 1, 1880, 500)")
                    .arg(QLatin1String(m[0]), QString::fromUtf8(m[1])));
        run(db, QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, Operator, Camerist, ReserveDate, TakeDate, Remark) "
                               "VALUES (%1, 0, %1, '小林', '阿杰', #%2 14:00:00#, #%2 15:00:00#, '宝宝怕生，请多些时间')")
                    .arg(QLatin1String(m[0]), QLatin1String(m[6])));
    }
    s->openDesk();

    s->sms = std::make_unique<Database>(Connection::openInMemory(smsDatabaseDefinition()), QStringLiteral("Sindle"));
    Database &sms = *s->sms;
    // Each database has its own clock; both are set to the same moment so that message times and
    // reminder days agree.
    sms.connection().clock().setFixed(now);
    // The password is enciphered before it is stored, as the column holds enciphered text. The
    // sample messages are queued on account 1.
    run(sms, QStringLiteral("INSERT INTO U_Account (ID, MsgID, SPID, GUID, Name, UserName, [Password], Closed) VALUES "
                            "(1, 1, 1, 'a', '小脚丫摄影', 'xjy01', '%1', 0)").arg(EncipherText(QStringLiteral("secret"))));
    // The second account has an empty name and just a user name, so the account list also has to
    // show that case.
    run(sms, QStringLiteral("INSERT INTO U_Account (ID, MsgID, SPID, GUID, Name, UserName, [Password], Closed) VALUES "
                            "(2, 1, 1, 'b', '', 'branch02', '%1', 0)").arg(EncipherText(QStringLiteral("secret"))));
    s->dm = std::make_unique<TdmSMS>(&sms, &db, 1);
    s->dm->ConnectStore();
    s->dm->SetSetting(QStringLiteral("GatewayAddress"), QStringLiteral("https://sms.example.cn"));
    s->dm->SetSetting(QStringLiteral("UseSendBirthday"), QStringLiteral("True"));
    s->dm->SetSetting(QStringLiteral("SendBirthdayAccount"), QStringLiteral("1"));
    // Reads the settings back after they are written; a setting stored later would need another
    // load.
    s->dm->LoadSettings();
    // Both timers are stopped before messages are queued, so nothing tries to send them and the
    // outbox keeps its rows while the screen is drawn.
    s->dm->tmSender.stop();
    s->dm->tmSMSTimes.stop();
    // Drafts and outbox messages are queued directly. Sent and failed ones first go to the outbox,
    // then the newest row, found by MAX(ID), is moved to its folder and given the state text. That
    // moves one row per call, so those samples use a single number. For the outbox and drafts the
    // state is ignored.
    auto q = [&](int folder, const char *text, const char *numbers, const char *state) {
        s->dm->QueueMessages(1, folder == smsfolder::Drafts ? smsfolder::Drafts : smsfolder::Outbox, std::nullopt,
                             QString::fromUtf8(text), QString::fromLatin1(numbers));
        if (folder != smsfolder::Outbox && folder != smsfolder::Drafts)
            run(sms, QStringLiteral("UPDATE U_SMS SET TypeID = %1, State = '%2' WHERE ID = (SELECT MAX(ID) FROM U_SMS)")
                         .arg(folder)
                         .arg(QString::fromUtf8(state)));
    };
    q(smsfolder::Outbox, "刘子涵小朋友，明天下午2点的预约拍摄请准时到店，如需改期请提前来电。", "13800001111", "");
    q(smsfolder::Outbox, "元旦亲子写真特惠：12月31日前预约立减200元，详询店内。", "13900002222,13700003333,13600004444", "");
    q(smsfolder::Sent, "孙一诺小朋友生日快乐！小脚丫摄影祝宝宝健康快乐每一天！", "13900002222", "发送成功。");
    q(smsfolder::Failed, "您的相册已制作完成，欢迎到店取件。", "13600004444", "余额不足。");
    q(smsfolder::Drafts, "春节全家福档期开始预约啦！", "13800001111,15900006666", "");
    return s;
}

// Waits for the row count first and then for the rows' contents. An empty grid skips the second
// wait, since its last row would be -1.
void waitFor(TframeGrid *grid)
{
    grid->model()->waitUntilComplete();
    if (grid->model()->rowCount() > 0)
        grid->model()->waitForRows(0, grid->model()->rowCount() - 1);
}

} // namespace

GALLERY_SCREEN("sms-workbench")
{
    auto s = smsStudio();
    auto *w = new TfrmSMS(*s->dm, s->ctx);
    gallery::keepAlive(w, s);
    w->resize(1200, 700);
    // The account and folder are chosen before the wait, because that choice decides which rows
    // the grid loads.
    w->selectFolder(1, smsfolder::Outbox);
    waitFor(w->folderGrid);
    w->folderGrid->view()->selectRow(0);
    // The remaining credit is written by hand, so the screen needs no answer from a gateway.
    w->lblStatus->setText(QStringLiteral("小脚丫摄影：剩余条数：1260"));
    return w;
}

GALLERY_SCREEN("sms-workbench-failed")
{
    auto s = smsStudio();
    auto *w = new TfrmSMS(*s->dm, s->ctx);
    gallery::keepAlive(w, s);
    w->resize(1200, 700);
    w->selectFolder(1, smsfolder::Failed);
    waitFor(w->folderGrid);
    w->folderGrid->view()->selectRow(0);
    return w;
}

GALLERY_SCREEN("sms-workbench-phonebook")
{
    auto s = smsStudio();
    auto *w = new TfrmSMS(*s->dm, s->ctx);
    gallery::keepAlive(w, s);
    w->resize(1200, 760);
    w->showPhoneBook();
    waitFor(w->memberGrid);
    w->memberGrid->view()->selectRow(0);
    w->memberGrid->view()->selectRow(1);
    w->memContent->setPlainText(QStringLiteral("亲爱的会员：元旦亲子写真特惠，12月31日前预约立减200元！"));
    return w;
}

GALLERY_SCREEN("sms-compose")
{
    auto s = smsStudio();
    auto *d = new TfrmSMSEdit(*s->dm, &s->ctx);
    gallery::keepAlive(d, s);
    SmsEditRequest r;
    r.caption = QStringLiteral("新短信——3天内过生日的会员");
    r.recipients = QStringLiteral("13800001111,13900002222,13700003333,");
    r.text = QStringLiteral("亲爱的家长您好！小脚丫摄影祝宝宝生日快乐，生日当月到店拍摄赠送精美相框一个。");
    r.hideSave = true;
    d->open(r);
    // Ticked after open(), so it replaces whatever state the dialog gave the box.
    d->chkTiming->setChecked(true);
    return d;
}

GALLERY_SCREEN("sms-register")
{
    auto s = smsStudio();
    auto *d = new TfrmSMSRegister(*s->dm);
    gallery::keepAlive(d, s);
    d->start(1);
    return d;
}

GALLERY_SCREEN("sms-settings-sending")
{
    auto s = smsStudio();
    // The second argument picks the page: 0 sending, 1 birthday, 2 confirmations and 3 member text
    // in the four settings screens.
    auto *d = new TfrmSMSSetEdit(*s->dm, 0);
    gallery::keepAlive(d, s);
    return d;
}

GALLERY_SCREEN("sms-settings-birthday")
{
    auto s = smsStudio();
    auto *d = new TfrmSMSSetEdit(*s->dm, 1);
    gallery::keepAlive(d, s);
    return d;
}

GALLERY_SCREEN("sms-settings-confirmations")
{
    auto s = smsStudio();
    auto *d = new TfrmSMSSetEdit(*s->dm, 2);
    gallery::keepAlive(d, s);
    return d;
}

GALLERY_SCREEN("sms-settings-member-text")
{
    auto s = smsStudio();
    auto *d = new TfrmSMSSetEdit(*s->dm, 3);
    gallery::keepAlive(d, s);
    return d;
}

GALLERY_SCREEN("reminders-birthdays")
{
    auto s = smsStudio();
    // Set before the page is built. Counted from 29 December, the birthdays on 29 and 31 December
    // and 1 and 2 January lie within five days.
    s->options->SetOption(QStringLiteral("DefaultBirthdayRemind"), QStringLiteral("5"), true);
    auto *page = new TfrmRemandToday(s->ctx);
    gallery::keepAlive(page, s);
    // An empty handler takes the place of the compose window, so the page can be shown without it.
    page->composeSms = [](const QString &, const QString &) {};
    page->resize(1280, 720);
    page->BuildTree();
    waitFor(page->grid);
    return page;
}

GALLERY_SCREEN("reminders-reservations")
{
    auto s = smsStudio();
    // Two days from 29 December reach the 31st: five of the six orders fall inside, while the one
    // for 5 January stays out.
    s->options->SetOption(QStringLiteral("DefaultReserveDateRemind"), QStringLiteral("2"), true);
    auto *page = new TfrmRemandToday(s->ctx);
    gallery::keepAlive(page, s);
    page->composeSms = [](const QString &, const QString &) {};
    page->resize(1280, 720);
    page->BuildTree();
    // The tree must be built first, as the node is picked by its position in it.
    page->selectNode(1);
    waitFor(page->grid);
    return page;
}
