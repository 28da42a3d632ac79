// The backup and restore dialog and the upkeep dialog, on a studio file.
#include "admin/AdminFixture.h"
#include "admin/TfrmBackup.h"
#include "admin/TfrmUpkeep.h"
#include "engine/StudioFileCheck.h"
#include "resources/StartingContent.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace tyke;

namespace {
std::string s(const QString &q) { return q.toStdString(); }

// A studio database in a file, as the program has it open.
struct FileStudio {
    // The messages come first so that they are caught while the databases open. The directory must
    // precede the two paths, whose initial values are built from it.
    test::AdminMessages msgs;
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Tykeshot.db"));
    QString sms = dir.filePath(QStringLiteral("Sindle.db"));
    std::unique_ptr<Database> db;
    FileStudio()
    {
        auto c = Connection::open(file, mainDatabaseDefinition());
        EXPECT_TRUE(c);
        db = std::make_unique<Database>(std::move(c), QStringLiteral("Tykeshot"));
        // This connection serves to create the SMS file and closes at the end of the constructor.
        // The main database stays open in db, as it would be in the running program.
        auto smsConn = Connection::open(sms, smsDatabaseDefinition());
        EXPECT_TRUE(smsConn);
    }
};
} // namespace

TEST(BackupDialog, PathAndOverwriteQuestion)
{
    FileStudio st;
    // Month and day are padded to two digits, so 5 March 2009 gives 2009-03-05.
    EXPECT_EQ(s(TfrmBackup::defaultBackupPath(QStringLiteral("/home/a/Tykeshot/"), QDate(2009, 3, 5))),
              "/home/a/Tykeshot/Backup/Tykeshot2009-03-05.db");
    TfrmBackup backup(TfrmBackup::Mode::Backup, st.file, {st.sms}, st.dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(backup.path().endsWith(QStringLiteral("/Backup/Tykeshot") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db")));
    // A path of blanks counts as empty and must switch OK off.
    backup.edtPath->setText(QStringLiteral("   "));
    EXPECT_FALSE(backup.btnOK->isEnabled());

    // An existing file: only Yes takes it.
    const QString existing = st.dir.filePath(QStringLiteral("old.db"));
    QFile(existing).open(QIODevice::WriteOnly);
    backup.edtPath->setText(QStringLiteral("keep.db"));
    // Replaces the system's file dialog and returns the file that already exists.
    backup.chooseFile = [&](const QString &) { return existing; };
    // After a No the path typed before must remain; the same choice with Yes then replaces it.
    st.msgs.answer = false;
    backup.browse();
    EXPECT_EQ(s(backup.path()), "keep.db");
    EXPECT_EQ(s(st.msgs.asked.value(0)), s(QStringLiteral("文件 %1 已经存在，您要覆盖吗？").arg(QDir::toNativeSeparators(existing))));
    st.msgs.answer = true;
    backup.browse();
    EXPECT_EQ(backup.path(), existing);

    // In restore mode nothing is asked and the path starts empty.
    TfrmBackup restore(TfrmBackup::Mode::Restore, st.file, {}, st.dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(restore.path().isEmpty());
    EXPECT_EQ(s(restore.windowTitle()), "数据恢复");
    restore.chooseFile = [&](const QString &) { return existing; };
    // Comparing the number of questions before and after shows that restoring, which reads the
    // file, does not ask about overwriting.
    const int asked = int(st.msgs.asked.size());
    restore.browse();
    EXPECT_EQ(st.msgs.asked.size(), asked);
    EXPECT_EQ(restore.path(), existing);
}

TEST(BackupDialog, WritesACheckedCopyAndRefusesLiveFiles)
{
    FileStudio st;
    ASSERT_TRUE(st.db->ExecuteSql(QStringLiteral("UPDATE U_Company SET Name = '备份前的名字' WHERE ID = 1")));
    TfrmBackup dialog(TfrmBackup::Mode::Backup, st.file, {st.sms}, st.dir.path() + QLatin1Char('/'));

    // Neither the main nor the SMS database may be the target, since writing the copy would
    // overwrite a file in use. The same dialog is used again for each attempt, as it stays open
    // after a refusal.
    for (const QString &live : {st.file, st.sms}) {
        dialog.edtPath->setText(live);
        dialog.actOK->trigger();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << s(live);
        EXPECT_TRUE(st.msgs.shown.last().contains(QStringLiteral("正在使用的数据库文件"))) << s(st.msgs.shown.last());
    }

    // A folder that cannot exist: the reason is shown and the dialog stays.
    const QString blocked = st.dir.filePath(QStringLiteral("blocked"));
    // A plain file takes the name, so no folder "blocked" can be created to hold copy.db.
    QFile(blocked).open(QIODevice::WriteOnly);
    dialog.edtPath->setText(blocked + QStringLiteral("/copy.db"));
    dialog.actOK->trigger();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(st.msgs.shown.last().startsWith(QStringLiteral("不能写入"))) << s(st.msgs.shown.last());

    // The folder "copies" does not exist yet, so the dialog has to create it. The path is given in
    // the platform's own notation, as a user would type it.
    const QString target = st.dir.filePath(QStringLiteral("copies/studio.db"));
    dialog.edtPath->setText(QDir::toNativeSeparators(target));
    dialog.actOK->trigger();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << s(st.msgs.all());
    EXPECT_TRUE(StudioFileCheck::check(target, mainDatabaseDefinition()).sound());
    // Reading the name through a separate connection shows that the copy holds the change made
    // while the original was still open.
    auto copy = Connection::open(target, mainDatabaseDefinition());
    ResultSet rs;
    ASSERT_TRUE(copy && copy->select(QStringLiteral("SELECT Name FROM U_Company WHERE ID = 1"), rs));
    EXPECT_EQ(s(rs.text(0, QStringLiteral("Name"))), "备份前的名字");
}

TEST(UpkeepDialog, ChecksAndCompactsOffTheWindowsThread)
{
    FileStudio st;
    // One transaction for all the rows avoids 3000 separate commits, which would make the test
    // slow.
    ASSERT_TRUE(st.db->connection().begin());
    for (int i = 1; i <= 3000; ++i)
        ASSERT_TRUE(st.db->connection().execute(
            QStringLiteral("INSERT INTO U_Member (ID, Name, Remark) VALUES (%1, '会员', '%2')").arg(i).arg(QString(300, QLatin1Char('r')))));
    ASSERT_TRUE(st.db->connection().commit());
    // About 900,000 characters of remarks were written (3000 times 300). Deleting all but 10 rows
    // leaves free space inside the file, which compaction can then give back.
    ASSERT_TRUE(st.db->ExecuteSql(QStringLiteral("DELETE FROM U_Member WHERE ID > 10")));

    TfrmUpkeep dialog(st.file);
    EXPECT_TRUE(dialog.lblSize->text().endsWith(QStringLiteral(" MB")));
    dialog.checkExecute();
    // The text is read straight after the call, so checkExecute() must not return before the check
    // is finished.
    EXPECT_EQ(s(dialog.memResult->toPlainText()), "数据库完整性检查通过，没有发现问题。");

    st.msgs.answer = true;
    dialog.compactExecute();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << s(dialog.memResult->toPlainText());
    // The dialog hands the finished job over to the caller, who has to carry out the swap.
    std::unique_ptr<DatabaseCompaction> job = dialog.takeCompaction();
    ASSERT_TRUE(job);
    EXPECT_LT(job->sizeAfter(), job->sizeBefore());
    // The desk's connection is still open: the swap waits for the session to close it.
    EXPECT_EQ(job->swapIn(), DatabaseCompaction::Failure::StillOpen);
    // Sizes are given in bytes and shown in units of 1024 * 1024, so 3145728 becomes "3.0 MB".
    const QString text = TfrmUpkeep::compactionText(DatabaseCompaction::Failure::None, 3 * 1024 * 1024, 1024 * 1024);
    EXPECT_EQ(s(text), "数据库压缩完成：3.0 MB → 1.0 MB");
}
