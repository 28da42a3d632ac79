/*
 * Exercises the pieces the program needs before its first window: the single-instance check, the
 * folder layout, the settings file and the registry values. The instance tests talk over a name
 * made for each test, and the others work inside a temporary folder. Expected paths are spelled
 * out from that folder, so a change in the layout shows here. The registry location is
 * process-wide state and has to be set back after use.
 */
#include "foundation/AppFolders.h"
#include "foundation/ProductRegistry.h"
#include "foundation/SettingsFile.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TSingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// A fresh name for each test keeps it apart from a running program and from tests in other
// processes.
QString uniqueName() { return QStringLiteral("tyke-test-") + QUuid::createUuid().toString(QUuid::Id128); }
} // namespace

// The first instance must listen before the second can reach it; asked earlier, activateRunning
// finds nobody.
TEST(SingleInstance, SecondStartBringsTheFirstForward)
{
    const QString name = uniqueName();
    TSingleInstance first(name);
    EXPECT_FALSE(first.activateRunning(200)); // nobody runs yet
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &TSingleInstance::activateRequested, [&] { ++activations; });

    TSingleInstance second(name);
    EXPECT_TRUE(second.activateRunning());
    // The request arrives through the event loop, so events are pumped until it is seen or three
    // seconds have passed.
    QDeadlineTimer deadline(3000);
    while (activations == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One start must give exactly one request.
    EXPECT_EQ(activations, 1);
}

// The first instance is gone at the end of its block. The next one with that name must get no
// answer and still be able to listen.
TEST(SingleInstance, StaleSocketOfACrashedInstanceIsTakenOver)
{
    const QString name = uniqueName();
    {
        TSingleInstance crashed(name);
        ASSERT_TRUE(crashed.listen());
    }
    TSingleInstance next(name);
    EXPECT_FALSE(next.activateRunning(200));
    EXPECT_TRUE(next.listen());
}

TEST(AppFolders, FoldersUnderDocumentsAndSettingsBesideTheProgram)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString docs = dir.filePath(QStringLiteral("docs"));
    // The program folder is created here and the documents folder is not; createFolders has to
    // make the whole path below it.
    QDir().mkpath(bin);
    AppFolders f = AppFolders::compute(bin, docs);
    EXPECT_EQ(s(f.AppPath), s(bin + QStringLiteral("/")));
    EXPECT_EQ(s(f.UserDataDir), s(docs + QStringLiteral("/kelvo/Tykeshot/")));
    EXPECT_EQ(s(f.CacheDir), s(f.UserDataDir + QStringLiteral("FilesCache/")));
    EXPECT_EQ(s(f.LayoutDir), s(f.UserDataDir + QStringLiteral("Customizes/Layout/")));
    EXPECT_EQ(s(f.SettingsFile), s(f.AppPath + QStringLiteral("Tykeshot.dat")));
    // The database folder lies beside bin, not inside it: "x/bin" leads to
    // "x/Database/Tykeshot.db".
    EXPECT_EQ(s(f.mainDatabaseFile()), s(dir.filePath(QStringLiteral("Database/Tykeshot.db"))));
    ASSERT_TRUE(f.createFolders());
    EXPECT_TRUE(QDir(f.LayoutDir).exists());
    EXPECT_TRUE(QDir(f.CacheDir).exists());

    // Blanks count as no folder chosen, so the default below the user data is taken and created.
    f.resolveBackupDir(QStringLiteral("  "));
    EXPECT_EQ(s(f.BackupDir), s(f.UserDataDir + QStringLiteral("Backup/")));
    EXPECT_TRUE(QDir(f.BackupDir).exists());
    f.resolveBackupDir(dir.filePath(QStringLiteral("nightly")));
    // A closing slash is added to the chosen folder, as the other folder paths have one.
    EXPECT_EQ(s(f.BackupDir), s(dir.filePath(QStringLiteral("nightly/"))));

    // No documents folder: the program folder stands in.
    EXPECT_EQ(s(AppFolders::compute(bin, QString()).UserDataDir), s(bin + QStringLiteral("/kelvo/Tykeshot/")));
}

TEST(AppFolders, SettingsMoveToUserDataWhenTheProgramFolderIsNotWritable)
{
    QTemporaryDir dir;
    // A folder below a plain file takes no file, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("installed")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppFolders f = AppFolders::compute(dir.filePath(QStringLiteral("installed/bin")), dir.filePath(QStringLiteral("docs")));
    // The folder layout stays the same, and the settings file moves in with the user data.
    EXPECT_EQ(s(f.SettingsFile), s(f.UserDataDir + QStringLiteral("Tykeshot.dat")));
}

TEST(SettingsFileTest, LoginNameAndCipherKey)
{
    QTemporaryDir dir;
    const SettingsFile file(dir.filePath(QStringLiteral("Tykeshot.dat")));
    // No file exists yet, so these are the built-in defaults.
    EXPECT_EQ(s(file.LoginedUser()), "admin");
    EXPECT_EQ(s(file.cipherKeyText()), s(kDefaultCipherKeyText));
    ASSERT_TRUE(file.setLoginedUser(QStringLiteral("王芳")));
    ASSERT_TRUE(file.write(QStringLiteral("Security"), QStringLiteral("CipherKey"), QStringLiteral("studio key")));
    // A second object on the same path must find the values without help from the first.
    const SettingsFile again(file.path());
    EXPECT_EQ(s(again.LoginedUser()), "王芳");
    EXPECT_EQ(s(again.cipherKeyText()), "studio key");
    // Reading with plain QSettings pins the group and key names and the INI form.
    QSettings raw(file.path(), QSettings::IniFormat);
    EXPECT_EQ(s(raw.value(QStringLiteral("Option/LoginedUser")).toString()), "王芳");
}

TEST(ProductRegistryTest, ProgramValuesAndSourceUnderTheMakerKey)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("registry.ini"));
    // Sends the values to a file instead of the machine's real registry.
    ProductRegistry::setLocationOverride(ini);
    EXPECT_TRUE(ProductRegistry::writeProgramValues(QStringLiteral("/opt/tykeshot/bin/"), QStringLiteral("Tykeshot 儿童摄影管理系统")));
    EXPECT_TRUE(ProductRegistry::writeSource(QStringLiteral("/opt/tykeshot/Database/Tykeshot.db")));
    // Writing the program values also stores a version, although the call passes none.
    EXPECT_EQ(s(ProductRegistry::read(QStringLiteral("Version"))), "1");
    // The override is shared by the whole process; left in place it would send later tests to a
    // folder that is gone.
    ProductRegistry::setLocationOverride(QString());
    QSettings raw(ini, QSettings::IniFormat);
    EXPECT_EQ(s(raw.value(QStringLiteral("kelvo/Tykeshot/Path")).toString()), "/opt/tykeshot/bin/");
    EXPECT_EQ(s(raw.value(QStringLiteral("kelvo/Tykeshot/Name")).toString()), "Tykeshot 儿童摄影管理系统");
    EXPECT_EQ(s(raw.value(QStringLiteral("kelvo/Tykeshot/Source")).toString()), "/opt/tykeshot/Database/Tykeshot.db");
}
