// The options dialog's database page: what it shows, what OK writes, and the
// connection test running off the window's thread against a real server.
#include "foundation/DatabaseSettings.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SettingsFile.h"
#include "foundation/TOptionStore.h"
#include "foundation/TfrmOptionEdit.h"
#include "resources/StringTable.h"
#include "support/ServerOrSkip.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QEventLoop>
#include <QTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;
using Engine = DatabaseSettings::Engine;

namespace {

// Looks the text up under the "Database/" prefix, so D("RestartNote") asks for
// "Database/RestartNote". Expectations follow the string table and need no change when a wording
// does.
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }

// The results of connection tests as they arrive.
struct Tested {
    // The lambda keeps this, so the object has to stay at its address for as long as the dialog
    // can still emit.
    explicit Tested(TfrmOptionEdit &dialog)
    {
        QObject::connect(&dialog, &TfrmOptionEdit::connectionTested, [this](bool ok) { results << ok; });
    }
    // Runs the event loop until another result came, at most timeoutMs.
    bool wait(int timeoutMs)
    {
        // Counting from the size at entry means a result that came earlier does not satisfy this
        // call; a second wait() needs a second result.
        const qsizetype before = results.size();
        QEventLoop loop;
        QTimer poll;
        // With loop as the context object the connection ends together with the local loop, so the
        // captured references cannot be used after wait() returns.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (results.size() > before)
                loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        poll.start(10);
        loop.exec();
        // Both a result and the timeout end the loop, so the sizes are compared once more to tell
        // them apart.
        return results.size() > before;
    }
    QList<bool> results;
};

// Records the message boxes raised during its lifetime instead of letting them block the test. The
// address of a member is registered, so an instance must not be copied or moved, and the
// destructor has to clear the pointer.
struct Messages {
    Messages()
    {
        interceptor.shown = [this](MessageKind kind, const QString &text) { shown << qMakePair(kind, text); };
        setMessageInterceptor(&interceptor);
    }
    ~Messages() { setMessageInterceptor(nullptr); }
    MessageInterceptor interceptor;
    QList<QPair<MessageKind, QString>> shown;
};

// Declaration order matters: store is built from t and settings from dir, so t and dir must come
// first. Destruction runs the other way round, and the temporary folder goes after the settings
// that point into it.
class OptionDatabasePage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.Load(1)); }
    test::TestDatabase t;
    TOptionStore store{t.db()};
    QTemporaryDir dir;
    SettingsFile settings{dir.filePath(QStringLiteral("Tykeshot.dat"))};
};

} // namespace

// Two dialogs are opened one after the other on the same settings file: the first ends with its
// stored values unchanged, the second with a new user and password.
TEST_F(OptionDatabasePage, ShowsTheStoredServerAndWritesOnlyAChangeWithTheRestartNote)
{
    DatabaseSettings stored;
    stored.engine = Engine::Postgres;
    stored.server.host = QStringLiteral("10.0.0.5");
    stored.server.port = 5433;
    stored.server.database = QStringLiteral("studio");
    stored.server.user = QStringLiteral("desk");
    stored.server.password = QStringLiteral("pw1");
    ASSERT_TRUE(stored.write(settings));

    // Shared by both blocks. The first leaves the list empty, which is why exactly one entry is
    // expected after the second.
    Messages messages;
    {
        TfrmOptionEdit dialog(store, QStringLiteral("/data/backup/"), nullptr, settings);
        EXPECT_TRUE(dialog.rbServer()->isChecked());
        EXPECT_EQ(dialog.edtHost()->text(), stored.server.host);
        EXPECT_EQ(dialog.edtPort()->value(), 5433);
        EXPECT_EQ(dialog.edtDatabase()->text(), stored.server.database);
        EXPECT_EQ(dialog.edtUser()->text(), stored.server.user);
        EXPECT_EQ(dialog.edtPassword()->text(), stored.server.password);
        EXPECT_EQ(dialog.edtPassword()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog.edtHost()->isEnabled());
        // Asks isHidden() because the dialog is never shown: isVisible() would be false for its
        // children whatever the page had decided.
        EXPECT_TRUE(dialog.lblRestartNote()->isHidden());

        // Back to the local file: the server fields go quiet and the note appears.
        dialog.rbLocalFile()->setChecked(true);
        EXPECT_FALSE(dialog.edtHost()->isEnabled());
        EXPECT_FALSE(dialog.btnTestConnection()->isEnabled());
        EXPECT_FALSE(dialog.lblRestartNote()->isHidden());
        dialog.rbServer()->setChecked(true);
        // The note follows the difference from the stored settings, not the fact that something
        // was clicked; going back to the stored choice removes it.
        EXPECT_TRUE(dialog.lblRestartNote()->isHidden());

        // Nothing changed: OK leaves the settings file as it was and says nothing.
        const QByteArray before = [&] { QFile f(settings.path()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        QFile f(settings.path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Comparing bytes would also catch a rewrite with equal values but another order or
        // spacing.
        EXPECT_EQ(f.readAll(), before);
        EXPECT_TRUE(messages.shown.isEmpty());
    }
    {
        TfrmOptionEdit dialog(store, QStringLiteral("/data/backup/"), nullptr, settings);
        dialog.edtUser()->setText(QStringLiteral("pickup"));
        dialog.edtPassword()->setText(QStringLiteral("pw2"));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // A fatal check, since the next lines index the first entry.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].first, MessageKind::Information);
        EXPECT_EQ(messages.shown[0].second, D("RestartNote"));
        // Read again from the settings, so the values come from what accept() wrote and not from
        // the dialog's fields.
        const DatabaseSettings back = DatabaseSettings::read(settings);
        EXPECT_EQ(back.server.user, QStringLiteral("pickup"));
        EXPECT_EQ(back.server.password, QStringLiteral("pw2"));
        EXPECT_EQ(back.server.host, stored.server.host);
    }
}

// Host and user are filled in and the database name is left empty, so accept() has to refuse, and
// the connection test has to refuse for the same reason.
TEST_F(OptionDatabasePage, AnIncompleteServerKeepsTheDialogOpenAndTheFileUnchanged)
{
    Messages messages;
    TfrmOptionEdit dialog(store, QStringLiteral("/data/backup/"), nullptr, settings);
    EXPECT_TRUE(dialog.rbLocalFile()->isChecked());   // nothing stored: the local file
    dialog.rbServer()->setChecked(true);
    dialog.edtHost()->setText(QStringLiteral("10.0.0.5"));
    dialog.edtUser()->setText(QStringLiteral("desk"));
    dialog.accept();
    // A dialog that was not closed still has its initial result, which differs from Accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refusal also brings the page with the missing field to the front.
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].first, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].second, D("MissingDatabase"));
    EXPECT_EQ(DatabaseSettings::read(settings).engine, Engine::Sqlite);
    // Sqlite is also what an absent entry reads as, so the check above cannot tell whether
    // something was written. The empty raw entry does.
    EXPECT_TRUE(settings.read(QStringLiteral("Database"), QStringLiteral("Engine")).isEmpty());

    // The connection test says the same without going anywhere.
    Tested tested(dialog);
    dialog.btnTestConnection()->click();
    // No wait is needed: click() runs its slots directly, and with a field missing the result is
    // emitted before it returns.
    ASSERT_EQ(tested.results.size(), 1);
    EXPECT_FALSE(tested.results[0]);
    EXPECT_EQ(dialog.lblTestResult()->text(), D("MissingDatabase"));
}

namespace {
// Adds a running PostgreSQL server to the page fixture. The test body uses the server pointer
// without a check, so SetUp has to fill it or end the test.
class PgOptionDatabasePage : public OptionDatabasePage {
protected:
    void SetUp() override
    {
        OptionDatabasePage::SetUp();
        test::serverOrSkip(&server);
    }
    test::PgTestServer *server = nullptr;
};
} // namespace

// Runs one test that succeeds and one that fails through the same dialog, so results[0] and
// results[1] belong to the first and second click.
TEST_F(PgOptionDatabasePage, TheConnectionTestRunsOffTheWindowThreadAndReportsOnThePage)
{
    QString error;
    const QString db = server->createDatabase(true, &error);
    ASSERT_FALSE(db.isEmpty()) << error.toStdString();
    const PgServer target = server->server(db);

    TfrmOptionEdit dialog(store, QStringLiteral("/data/backup/"), nullptr, settings);
    dialog.rbServer()->setChecked(true);
    dialog.edtHost()->setText(target.host);
    dialog.edtPort()->setValue(target.port);
    dialog.edtDatabase()->setText(db);
    dialog.edtUser()->setText(target.user);

    // Connected before the click, so a result cannot slip by unrecorded.
    Tested tested(dialog);
    dialog.btnTestConnection()->click();
    // The click returned before the answer: the window kept running meanwhile.
    EXPECT_TRUE(tested.results.isEmpty());
    // The button stays disabled while a test is running, which keeps a second one from being
    // started beside it.
    EXPECT_FALSE(dialog.btnTestConnection()->isEnabled());
    // Takes the part of the template before its first percent sign; "ab %1 cd" would give "ab ".
    // The check thus does not depend on what is filled in.
    EXPECT_TRUE(dialog.lblTestResult()->text().startsWith(D("Testing").section(QLatin1Char('%'), 0, 0)));
    // The 30 seconds are an upper limit; the wait ends at the first 10 ms poll after the result.
    ASSERT_TRUE(tested.wait(30000));
    EXPECT_TRUE(tested.results[0]) << dialog.lblTestResult()->text().toStdString();
    // The expected label is built from the settings the page holds now, so it matches the server
    // that was tested.
    DatabaseSettings shown = dialog.databaseSettings();
    EXPECT_EQ(dialog.lblTestResult()->text(), D("TestOkStudio").arg(shown.serverLabel()));
    EXPECT_TRUE(dialog.btnTestConnection()->isEnabled());

    // A database that is not there: the page names it.
    dialog.edtDatabase()->setText(QStringLiteral("no_such_studio"));
    dialog.btnTestConnection()->click();
    ASSERT_TRUE(tested.wait(30000));
    EXPECT_FALSE(tested.results[1]);
    EXPECT_TRUE(dialog.lblTestResult()->text().contains(D("ReasonNoDatabase").arg(QStringLiteral("no_such_studio"))))
        << dialog.lblTestResult()->text().toStdString();
}
