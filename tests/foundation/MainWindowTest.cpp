/*
 * Tests the main window's pages, captions and status bar, and the backup made when it closes. Page
 * tests pass settings to applySignIn and then open, switch and close pages, with Boxes recording
 * the messages and answering the questions. Close tests build a FileStudio with real database
 * files in a temporary folder, attach its data module to a window, apply settings read from its
 * options, and look at the files left after close. The program's folders, registry location and
 * message interceptor are shared state that these helpers redirect.
 */
#include "foundation/AppFolders.h"
#include "foundation/AutoBackup.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/TPageControl.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmMain.h"
#include "resources/StartingContent.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// Records every message box and answers questions.
struct Boxes {
    // Registers a pointer to a member of this object, and the lambdas hold this, so a Boxes must
    // not be copied or moved and has to outlive the windows that may raise messages.
    Boxes()
    {
        interceptor.shown = [this](MessageKind k, const QString &text) { shown.emplace_back(k, text); };
        interceptor.answer = [this](const QString &) { return yes; };
        setMessageInterceptor(&interceptor);
    }
    ~Boxes() { setMessageInterceptor(nullptr); }
    MessageInterceptor interceptor;
    std::vector<std::pair<MessageKind, QString>> shown;
    // Read at the moment a question is asked, so a test can change the answer between two calls of
    // close. The default is "No".
    bool yes = false;
};

// Sets only what the page tests depend on and leaves the other settings at their defaults.
MainWindowSettings pagesSettings(int maxPages, bool multi)
{
    MainWindowSettings m;
    m.MaxPageCount = maxPages;
    m.MultiPage = multi;
    return m;
}
} // namespace

TEST(MainWindowPages, LimitRefusesTheNextPageWithItsMessage)
{
    Boxes boxes;
    TfrmMain main;
    main.applySignIn(pagesSettings(20, true), RibbonRights{});
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(main.OpenPage(QStringLiteral("页面%1").arg(i), -1), nullptr) << i;
    // With the limit at 20, the first twenty calls succeed and this one returns null, adds no page
    // and shows one message.
    EXPECT_EQ(main.OpenPage(QStringLiteral("第二十一"), -1), nullptr);
    EXPECT_EQ(main.pages()->count(), 20);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(s(boxes.shown[0].second), "您已打开 20 个页面，请关闭部分不使用的页面，释放系统资源。");
}

TEST(MainWindowPages, SinglePageModeActivatesTheOpenPage)
{
    Boxes boxes;
    TfrmMain main;
    main.applySignIn(pagesSettings(20, false), RibbonRights{});
    QWidget *members = main.OpenPage(QStringLiteral("会员信息"), TfrmMain::TableImageIndex(QStringLiteral("U_Member")));
    ASSERT_NE(members, nullptr);
    ASSERT_NE(main.OpenPage(QStringLiteral("收款管理"), -1), nullptr);
    // Null here means that no new page was made, not that something failed: the page with this
    // caption is already open and becomes current again.
    EXPECT_EQ(main.OpenPage(QStringLiteral("会员信息"), -1), nullptr);
    EXPECT_EQ(main.pages()->count(), 2);
    EXPECT_EQ(main.pages()->currentWidget(), members);

    // Signing in again changes the mode of a living window without closing its pages, so the same
    // caption now opens a third page beside the two.
    main.applySignIn(pagesSettings(20, true), RibbonRights{});
    EXPECT_NE(main.OpenPage(QStringLiteral("会员信息"), -1), nullptr);
    EXPECT_EQ(main.pages()->count(), 3);
    // Going back to an open page is silent; only a refusal is worth a message.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainWindowPages, BusyPageCannotBeLeftAndWindowActionsFollowThePages)
{
    Boxes boxes;
    TfrmMain main;
    QAction *prior = main.action(QStringLiteral("actPrior"));
    QAction *next = main.action(QStringLiteral("actNext"));
    QAction *closeAction = main.action(QStringLiteral("actClose"));
    EXPECT_FALSE(closeAction->isEnabled());
    QWidget *a = main.OpenPage(QStringLiteral("A"), -1);
    QWidget *b = main.OpenPage(QStringLiteral("B"), -1);
    ASSERT_TRUE(a && b);
    // A new page becomes the current one. B is therefore the last tab, with a page before it and
    // none after it.
    EXPECT_TRUE(prior->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(closeAction->isEnabled());

    main.setPageBusy(b, true);
    // A busy page holds unsaved data: the action has to stay on B and say why.
    prior->trigger();
    EXPECT_EQ(main.pages()->currentWidget(), b);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(s(boxes.shown[0].second), "请保存当前数据后再切换到其它页面。");
    // Changes the index on the page control directly, bypassing the actions, so the busy check has
    // to work at that level too.
    main.pages()->setCurrentIndex(0); // a click on the other tab
    EXPECT_EQ(main.pages()->currentWidget(), b);

    main.setPageBusy(b, false);
    prior->trigger();
    EXPECT_EQ(main.pages()->currentWidget(), a);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(prior->isEnabled());

    // Closing a busy page clears its mark; the pages and their forms go.
    main.setPageBusy(a, true);
    // QPointer turns null when its widget is destroyed, which lets the test see the form go
    // without touching a dead pointer.
    QPointer<QWidget> form = new QWidget;
    // Puts the form under the page, which then owns it as its parent, and titles it with the
    // page's caption.
    main.showInPage(a, form);
    EXPECT_EQ(form->parentWidget(), a);
    EXPECT_EQ(s(form->windowTitle()), "A");
    // Being busy stops a switch to another page but not closing: A goes, its form with it, and B
    // remains.
    closeAction->trigger();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(main.pages()->count(), 1);
    main.CloseAllPages();
    EXPECT_EQ(main.pages()->count(), 0);
    EXPECT_FALSE(closeAction->isEnabled());
}

TEST(MainWindowPages, TabStripHiddenUnlessFalse)
{
    TfrmMain main;
    MainWindowSettings m;
    m.HideTabs = true;
    main.applySignIn(m, RibbonRights{});
    // The window is never shown, so isVisible would be false in both cases; isHidden tells whether
    // the strip itself was hidden.
    EXPECT_TRUE(main.pages()->tabBar()->isHidden());
    m.HideTabs = false;
    main.applySignIn(m, RibbonRights{});
    EXPECT_FALSE(main.pages()->tabBar()->isHidden());
}

TEST(MainWindow, OperationCaptionsAndTableImages)
{
    // Captions are mostly a verb plus the display name: U_Member with 7 gives "注销" and "会员".
    // U_CashIn with 7 is the fixed word "退款" without a name, and a pair that has no caption gives
    // an empty string.
    struct Case {
        const char *table;
        int op;
        const char *caption;
    } cases[] = {{"U_Member", 1, "注册会员"}, {"U_Member", 7, "注销会员"}, {"U_CashIn", 1, "收款"},
                 {"U_CashIn", 4, "修改收款单"}, {"U_CashIn", 7, "退款"}, {"U_Sale", 6, "查看业务单"},
                 {"u_point", 4, "编辑业务单"}, {"U_Touch", 7, "删除业务单"}, {"U_Member", 2, ""},
                 {"U_Company", 1, ""}};
    const QHash<QString, QString> names{{QStringLiteral("U_Member"), QStringLiteral("会员")},
                                        {QStringLiteral("U_CashIn"), QStringLiteral("收款单")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.op));
        // Tables not in the list get the general name. The hash lookup is case sensitive, while
        // the caption function also has to accept "u_point" in small letters.
        const QString name = names.value(QLatin1String(c.table), QStringLiteral("业务单"));
        EXPECT_EQ(s(TfrmMain::OperationCaptionFor(QLatin1String(c.table), c.op, name)), c.caption);
    }
    TfrmMain main;
    // The member version takes only table and operation and gets the name from this callback; the
    // static one above is handed the name.
    main.setTableDisplayNames([](const QString &) { return QStringLiteral("会员"); });
    EXPECT_EQ(s(main.OperationCaption(QStringLiteral("U_Member"), 4)), "修改会员");
    // A table borrows the image of a ribbon action, so the expected index is looked up from the
    // action's name instead of being written as a number.
    EXPECT_EQ(TfrmMain::TableImageIndex(QStringLiteral("U_Member")), RibbonLayout::imageIndex(QStringLiteral("actNewMember")));
    EXPECT_EQ(TfrmMain::TableImageIndex(QStringLiteral("U_Personnel")),
              RibbonLayout::imageIndex(QStringLiteral("actDepartmentPersonnel")));
    // -1 stands for no image, the same value the page tests pass to OpenPage.
    EXPECT_EQ(TfrmMain::TableImageIndex(QStringLiteral("U_Touch")), -1);
    EXPECT_FALSE(TfrmMain::imageIcon(TfrmMain::TableImageIndex(QStringLiteral("U_Sale"))).isNull());
}

TEST(MainWindow, StatusBarShowsPersonClockAndSlogan)
{
    auto db = std::make_unique<Database>(tyke::test::freshMainConnection(), QStringLiteral("Tykeshot"));
    TdmPublic dm(std::move(db), nullptr);
    dm.CurrentPersonnelName = QStringLiteral("王芳");
    // Declared after the data module, so the window is destroyed first and its pointer to the
    // module never dangles.
    TfrmMain main;
    main.setDataModule(&dm);
    // Called by hand so that the texts are there at once, without waiting for a timer.
    main.serverTimeTick();
    EXPECT_EQ(s(main.statusText(0)), "当前登录人员: 王芳");
    // The time itself changes from run to run, so only the fixed characters for year and weekday
    // are looked for.
    EXPECT_TRUE(main.statusText(1).contains(QStringLiteral("年"))) << s(main.statusText(1));
    EXPECT_TRUE(main.statusText(1).contains(QStringLiteral("星期"))) << s(main.statusText(1));
    EXPECT_TRUE(main.statusText(2).startsWith(QStringLiteral(" 岚朵 一切为您！ ")));
    EXPECT_TRUE(main.ServerTime().isValid());
}

TEST(AutoBackupNames, OneFileNamePerDatabaseAndHour)
{
    // The first two times lie in hour 14 and share the name ending in "-14"; one second after
    // 14:59:59 the hour is 15 and the name changes.
    const QDateTime t1(QDate(2009, 3, 5), QTime(14, 2, 0));
    const QDateTime t2(QDate(2009, 3, 5), QTime(14, 59, 59));
    const QDateTime t3(QDate(2009, 3, 5), QTime(15, 0, 0));
    EXPECT_EQ(s(AutoBackup::fileName(QStringLiteral("/b/"), QStringLiteral("Tykeshot"), t1)), "/b/Tykeshot2009-03-05-14.db");
    EXPECT_EQ(AutoBackup::fileName(QStringLiteral("/b/"), QStringLiteral("Sindle"), t1),
              AutoBackup::fileName(QStringLiteral("/b/"), QStringLiteral("Sindle"), t2));
    EXPECT_NE(AutoBackup::fileName(QStringLiteral("/b/"), QStringLiteral("Sindle"), t2),
              AutoBackup::fileName(QStringLiteral("/b/"), QStringLiteral("Sindle"), t3));
}

namespace {
// A data module over real files in a temporary folder, as the program has it.
struct FileStudio {
    // The order matters: the folders must exist and the shared locations must be redirected before
    // the data module opens its database files there.
    FileStudio()
    {
        folders = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(folders.AppPath);
        folders.createFolders();
        // Code that asks for the program's folders, the automatic backup among it, now works
        // inside the temporary folder.
        appFolders() = folders;
        // Keeps product registration in a file of the temporary folder, away from the machine's
        // real settings.
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        dm = std::make_unique<TdmPublic>(folders.mainDatabaseFile(), folders.smsDatabaseFile(), MessageHandler{});
        QString error;
        EXPECT_TRUE(dm->Connect(&error)) << s(error);
        dm->CurrentPersonnelID = 1;
        EXPECT_TRUE(dm->LoadOptions());
    }
    ~FileStudio() { ProductRegistry::setLocationOverride(QString()); }
    // Sorted by name, so the Sindle copy comes before the Tykeshot one; the tests rely on these
    // positions.
    QStringList backups() const
    {
        return QDir(appFolders().BackupDir).entryList(QDir::Files, QDir::Name);
    }
    // Must stay the first member: members are destroyed in reverse order, so the data module lets
    // go of its files before the folder is removed.
    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TdmPublic> dm;
};
} // namespace

TEST(MainWindowClose, BackupAtCloseUnlessFalseAndOnePerHour)
{
    FileStudio studio;
    Boxes boxes;
    {
        TfrmMain main;
        main.setDataModule(studio.dm.get());
        MainWindowSettings m = MainWindowSettings::fromOptions(studio.dm->options());
        main.applySignIn(m, RibbonRights{});
        boxes.yes = false;
        // QWidget::close returns false when the window refuses to close. The question comes before
        // the backup, so a "No" leaves no file behind.
        EXPECT_FALSE(main.close()); // "No" keeps the program running
        EXPECT_TRUE(studio.backups().isEmpty());
        boxes.yes = true;
        EXPECT_TRUE(main.close());
        EXPECT_EQ(s(boxes.shown.back().second), "您确定要退出本系统吗？");
    }
    QStringList files = studio.backups();
    // One close copies both databases, hence two files.
    ASSERT_EQ(files.size(), 2) << s(files.join(QLatin1Char(' ')));
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("Sindle")));
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("Tykeshot")));
    // The copy is a whole studio database.
    auto copy = Connection::open(QDir(appFolders().BackupDir).filePath(files[1]), mainDatabaseDefinition());
    ASSERT_TRUE(copy);
    ResultSet rs;
    ASSERT_TRUE(copy->select(QStringLiteral("SELECT LoginName FROM U_Personnel WHERE ID = 1"), rs));
    EXPECT_EQ(s(rs.text(0, QStringLiteral("LoginName"))), "admin");

    // A second close within the hour overwrites the same files (unless the hour turned meanwhile).
    {
        TfrmMain main;
        main.setDataModule(studio.dm.get());
        main.applySignIn(MainWindowSettings::fromOptions(studio.dm->options()), RibbonRights{});
        EXPECT_TRUE(main.close());
    }
    // Two files are expected, but if the hour turns between the two closes each one makes its own
    // pair: 2 x 2 = 4.
    EXPECT_LE(studio.backups().size(), 4);
    // Work files used while copying must be gone, whichever hour the copies carry.
    EXPECT_FALSE(QDir(appFolders().BackupDir).entryList({QStringLiteral("*.part*"), QStringLiteral("*tmp*")}, QDir::Files).size() > 0);

    // "False" makes none.
    for (const QString &f : studio.backups())
        QFile::remove(QDir(appFolders().BackupDir).filePath(f));
    // Set before the next window reads its settings through fromOptions; a window that already had
    // its settings would not see the change.
    ASSERT_TRUE(studio.dm->SetOption(QStringLiteral("UseAutoBackup"), QStringLiteral("False"), true));
    {
        TfrmMain main;
        main.setDataModule(studio.dm.get());
        main.applySignIn(MainWindowSettings::fromOptions(studio.dm->options()), RibbonRights{});
        EXPECT_TRUE(main.close());
    }
    EXPECT_TRUE(studio.backups().isEmpty());
}

TEST(MainWindowClose, NoOptionRowStillBacksUpAndDeleteFileEmptiesTheCache)
{
    FileStudio studio;
    Boxes boxes;
    boxes.yes = true;
    // Removes the row itself, so the setting is missing rather than "False". LoadOptions follows
    // because the module would otherwise keep the value it loaded earlier.
    studio.dm->main().ExecuteSql(QStringLiteral("DELETE FROM S_OptionInfo WHERE Relation = 'UseAutoBackup'"));
    ASSERT_TRUE(studio.dm->LoadOptions());
    ASSERT_TRUE(studio.dm->SetOption(QStringLiteral("DeleteFile"), QStringLiteral("True"), false));
    QFile f(appFolders().CacheDir + QStringLiteral("photo.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    {
        TfrmMain main;
        main.setDataModule(studio.dm.get());
        main.applySignIn(MainWindowSettings::fromOptions(studio.dm->options()), RibbonRights{});
        // An open page that is not busy must not hold up the close; the count below shows that
        // closing the window closes it.
        main.OpenPage(QStringLiteral("会员信息"), -1);
        EXPECT_TRUE(main.close());
        EXPECT_EQ(main.pages()->count(), 0);
    }
    EXPECT_EQ(studio.backups().size(), 2);
    EXPECT_FALSE(QFile::exists(appFolders().CacheDir + QStringLiteral("photo.bmp")));
    // The cache is emptied, but its folder has to remain for the next run.
    EXPECT_TRUE(QDir(appFolders().CacheDir).exists());
}

TEST(MainWindowClose, TwoBackupsWithinTheHourLeaveOneFilePerDatabase)
{
    FileStudio studio;
    // The closing slash is needed because fileName joins folder and name as they are. Nothing here
    // creates the folder, so the backup has to.
    const QString folder = studio.dir.filePath(QStringLiteral("hourly/"));
    // Passing fixed times instead of the clock keeps both copies in hour 9 however slowly the test
    // runs.
    AutoBackup::run(*studio.dm, folder, QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    // Changes the data between the two backups; otherwise the old and the new copy could not be
    // told apart.
    ASSERT_TRUE(studio.dm->main().ExecuteSql(QStringLiteral("UPDATE U_Company SET Name = '第二次' WHERE ID = 1")));
    AutoBackup::run(*studio.dm, folder, QDateTime(QDate(2026, 12, 14), QTime(9, 55)));
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(s(files.join(QLatin1Char(' '))), "Sindle2026-12-14-09.db Tykeshot2026-12-14-09.db");
    // The later copy replaced the earlier one.
    auto copy = Connection::open(folder + QStringLiteral("Tykeshot2026-12-14-09.db"), mainDatabaseDefinition());
    ASSERT_TRUE(copy);
    ResultSet rs;
    ASSERT_TRUE(copy->select(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs));
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "第二次");
    // At 10:00 a new hour begins, so a second pair is added beside the first: 2 + 2 = 4 files.
    AutoBackup::run(*studio.dm, folder, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 4);
}

TEST(MainWindowClose, FailedBackupLeavesNoFileUnderTheFinalName)
{
    FileStudio studio;
    // The backup folder is a file: nothing can be written there.
    const QString blocked = studio.dir.filePath(QStringLiteral("blocked"));
    QFile block(blocked);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // The path lies below a plain file, so neither folder nor copy can be made there; the failure
    // must come back as false.
    EXPECT_FALSE(AutoBackup::run(*studio.dm, blocked + QStringLiteral("/"), QDateTime::currentDateTime()));
    EXPECT_FALSE(QFile::exists(AutoBackup::fileName(blocked + QStringLiteral("/"), QStringLiteral("Tykeshot"),
                                                    QDateTime::currentDateTime())));
}
