/*
 * Checks the option dialog and the desktop services by their visible effects: the option values
 * left in the store, and the targets handed to replacement functions. The dialog test seeds the
 * store, builds the dialog on it, edits the widgets, calls accept and then reads the options back
 * after a new Load. The services test swaps the shared opener and starter for lambdas over its own
 * locals, so both have to be reset before it returns.
 */
#include "foundation/DesktopServices.h"
#include "foundation/TOptionStore.h"
#include "foundation/TfrmOptionEdit.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;
using tyke::test::TestDatabase;

namespace {
std::string s(const QString &q) { return q.toStdString(); }
}

TEST(OptionDialog, OpensWithStoredValuesAndWritesOnOk)
{
    TestDatabase t;
    TOptionStore store(t.db());
    ASSERT_TRUE(store.Load(1));
    ASSERT_TRUE(store.SetOption(QStringLiteral("UseSalePassword"), QStringLiteral("True"), true));
    ASSERT_TRUE(store.SetOption(QStringLiteral("DefaultSalePassword"), QStringLiteral("8888"), true));
    // A reminder that holds text instead of a number; box 2 shows this option and has to fall back
    // to 0.
    ASSERT_TRUE(store.SetOption(QStringLiteral("DefaultTakeDateRemind"), QStringLiteral("abc"), true));

    // The widgets take their values from the store at construction, so the options above must be
    // set first.
    TfrmOptionEdit dialog(store, QStringLiteral("/data/backup/"));
    EXPECT_FALSE(dialog.chkUseRight()->isChecked());
    EXPECT_TRUE(dialog.chkUseSalePassword()->isChecked());
    EXPECT_EQ(s(dialog.edtDefaultSalePassword()->text()), "8888");
    EXPECT_TRUE(dialog.chkUseBackup()->isChecked());
    // The box may show the path with the platform's own separators; converting back lets one
    // literal serve on Windows and elsewhere.
    EXPECT_EQ(s(QDir::fromNativeSeparators(dialog.edtBackupPath()->text())), "/data/backup/");
    EXPECT_EQ(dialog.remindBox(0)->value(), 3); // DefaultBirthdayRemind of the starting content
    EXPECT_EQ(dialog.remindBox(2)->value(), 0); // not a number

    // Unticking empties and disables the password; the backup folder follows its box.
    dialog.chkUseSalePassword()->setChecked(false);
    EXPECT_FALSE(dialog.edtDefaultSalePassword()->isEnabled());
    EXPECT_TRUE(dialog.edtDefaultSalePassword()->text().isEmpty());
    dialog.chkUseBackup()->setChecked(false);
    EXPECT_FALSE(dialog.edtBackupPath()->isEnabled());
    dialog.chkUseBackup()->setChecked(true);
    // Typed without a closing slash on purpose: accept has to turn "/data/nightly" into
    // "/data/nightly/".
    dialog.edtBackupPath()->setText(QStringLiteral("/data/nightly"));
    dialog.chkUseRight()->setChecked(true);
    dialog.remindBox(10)->setValue(30);
    EXPECT_EQ(dialog.slotBox()->value(), 60) << "no slot length stored: an hour";
    dialog.slotBox()->setValue(45);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Loads again so that the reads below don't rest on values left in memory from before accept.
    ASSERT_TRUE(store.Load(1));
    EXPECT_EQ(s(store.GetOption(QStringLiteral("UseRight"), true)), "True");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("UseSalePassword"), true)), "False");
    EXPECT_TRUE(store.GetOption(QStringLiteral("DefaultSalePassword"), true).isEmpty());
    EXPECT_EQ(s(store.GetOption(QStringLiteral("BackupPath"), true)), "/data/nightly/");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("DefaultBirthday270Remind"), true)), "30");
    EXPECT_EQ(s(store.GetOption(QStringLiteral("ReserveSlotMinutes"), true)), "45");
    EXPECT_EQ(s(dialog.values().BackupPath), "/data/nightly/");
}

TEST(DesktopServicesTest, FailuresGiveTheirMessages)
{
    QStringList opened;
    // Both lambdas return this by reference, so one assignment makes the later open and start
    // calls fail.
    bool works = true;
    DesktopServices::setOpener([&](const QString &target) {
        opened << target;
        return works;
    });
    DesktopServices::setStarter([&](const QString &program) {
        opened << program;
        return works;
    });
    QTemporaryDir dir;
    const QString app = dir.path() + QStringLiteral("/");

    // An empty string means success; a failure comes back as the text to show.
    EXPECT_TRUE(DesktopServices::openHelp(app).isEmpty());
    EXPECT_TRUE(opened.last().startsWith(QStringLiteral("http"))) << s(opened.last()); // no help file: the web page
    EXPECT_TRUE(DesktopServices::writeMail().isEmpty());
    EXPECT_TRUE(opened.last().startsWith(QStringLiteral("mailto:")));

    works = false;
    EXPECT_EQ(s(DesktopServices::openHelp(app)), "请检查Internet设置。");
    EXPECT_EQ(s(DesktopServices::openWebSite()), "请检查Internet设置。");
    EXPECT_EQ(s(DesktopServices::writeMail()), "请检查默认邮件设置。");
    EXPECT_EQ(s(DesktopServices::startUpdater(app)), "请检查Internet设置。");

    QDir().mkpath(app + QStringLiteral("Help"));
    QFile help(app + QStringLiteral("Help/Tykeshot.chm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // An empty file is enough: its presence alone changes the message from the Internet one to the
    // help file one.
    help.close();
    EXPECT_EQ(s(DesktopServices::openHelp(app)), "帮助文件损坏或未安装。");
#ifndef Q_OS_WIN
    // With this file in the folder a failed start gives the updater message; without it, above,
    // the Internet message came back.
    QFile updater(app + QStringLiteral("Freshen"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    EXPECT_EQ(s(DesktopServices::startUpdater(app)), "不能正确运行更新程序。\r备份数据后重新安装可解决。");
#endif
    // The lambdas refer to locals of this test and must not stay installed after it ends.
    DesktopServices::setOpener({});
    DesktopServices::setStarter({});
}
