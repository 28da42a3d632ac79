// The message store: queueing, the sender with its claim before each request, edits
// of queued messages, settings, and the file's upgrade.
#include "SmsStudio.h"

#include "engine/StudioSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tyke;
using namespace tyke::test;

namespace {
// Repeats one character n times, for messages of an exact length.
QString text(int n, QChar c = QLatin1Char('x')) { return QString(n, c); }
} // namespace

TEST(SmsStore, QueueingWritesOneRowPerBatchAndPiece)
{
    SmsStudio s;
    s.addAccount(1);
    // A row with ID 40 is there first, so the test can tell that numbering goes on from the
    // highest ID: the new rows are 41 to 43.
    s.exec(QStringLiteral("INSERT INTO U_SMS (ID, AccountID, TypeID, Closed) VALUES (40, 1, 3, 0)"));
    // 60 characters, 30 Chinese and 30 Latin, which is long enough to be cut for one of the two
    // numbers but not for the other.
    const QString sixty = text(30, QChar(0x796D)) + text(30, QLatin1Char('a'));
    const SmsQueueResult r = s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, sixty,
                                                 QStringLiteral("13812345678,01012345678"));
    EXPECT_TRUE(r.stored());
    // The mobile number takes the text whole in one row. The number starting with 010 gets it in
    // two pieces, 56 characters and the remaining 4, so 1 + 2 = 3 rows for 2 numbers.
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(r.numbers, 2);
    EXPECT_EQ(r.dropped, 0);
    const ResultSet rs = s.rows(QStringLiteral("SELECT ID, AccountID, TypeID, Mobile, Message, CreateDate, Timing, GUID FROM U_SMS WHERE ID > 40 ORDER BY ID"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.integer(0, QStringLiteral("ID")), 41);
    EXPECT_EQ(rs.integer(2, QStringLiteral("ID")), 43);
    EXPECT_EQ(rs.text(0, QStringLiteral("Mobile")), QStringLiteral("13812345678"));
    EXPECT_EQ(rs.text(0, QStringLiteral("Message")), sixty);
    EXPECT_EQ(rs.text(1, QStringLiteral("Mobile")), QStringLiteral("01012345678"));
    EXPECT_EQ(rs.text(1, QStringLiteral("Message")), sixty.left(56));
    EXPECT_EQ(rs.text(2, QStringLiteral("Message")), sixty.mid(56));
    EXPECT_EQ(rs.value(0, QStringLiteral("CreateDate")).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    EXPECT_TRUE(rs.value(0, QStringLiteral("Timing")).isNull());
    // Rows of one queueing call still get different GUIDs.
    EXPECT_NE(rs.text(0, QStringLiteral("GUID")), rs.text(1, QStringLiteral("GUID")));
}

TEST(SmsStore, QueueingSaysWhyNothingWasStored)
{
    SmsStudio s;
    s.addAccount(1);
    // The second argument is the gateway kind; kind 7 leads to the UnsupportedAccount refusal
    // below.
    s.addAccount(2, 7);
    // The character lies beyond U+FFFF, so it takes two QChars in a QString. It is built from
    // UTF-32, and the checks below expect it back whole, not as half a pair.
    const QString cake = QString::fromUcs4(U"\U0001F382");
    struct Case {
        const char *name;
        qint64 account;
        QString content;
        QString numbers;
        SmsQueueResult::Refusal refusal;
        // Counts the numbers thrown out as invalid: "12345,abc" gives 2. It is 0 in the cases
        // refused for another reason.
        int dropped;
    } cases[] = {
        {"no account chosen", 0, QStringLiteral("hi"), QStringLiteral("13812345678"), SmsQueueResult::Refusal::NoAccount, 0},
        {"account that does not exist", 9, QStringLiteral("hi"), QStringLiteral("13812345678"), SmsQueueResult::Refusal::NoAccount, 0},
        {"gateway kind not spoken", 2, QStringLiteral("hi"), QStringLiteral("13812345678"), SmsQueueResult::Refusal::UnsupportedAccount, 0},
        {"character outside GBK", 1, QStringLiteral("生日快乐") + cake, QStringLiteral("13812345678"), SmsQueueResult::Refusal::OutsideGbk, 0},
        {"no number fits", 1, QStringLiteral("hi"), QStringLiteral("12345,abc"), SmsQueueResult::Refusal::NoNumber, 2},
        {"only blanks", 1, QStringLiteral("   "), QStringLiteral("13812345678"), SmsQueueResult::Refusal::EmptyText, 0},
    };
    for (const Case &c : cases) {
        const SmsQueueResult r = s.dm->QueueMessages(c.account, smsfolder::Outbox, std::nullopt, c.content, c.numbers);
        EXPECT_EQ(int(r.refusal), int(c.refusal)) << c.name;
        EXPECT_EQ(r.dropped, c.dropped) << c.name;
        EXPECT_FALSE(r.summary().isEmpty()) << c.name;
    }
    // None of the refusals may leave a row behind, not even a partial one.
    EXPECT_TRUE(s.store().isEmpty());
    const SmsQueueResult outside = s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("好") + cake, QStringLiteral("13812345678"));
    // Lists just the characters that GBK lacks; 好 from the same message is not among them.
    EXPECT_EQ(outside.refusedCharacters, cake);
    EXPECT_TRUE(outside.summary().contains(cake));
    // One valid number is enough for the message to be stored. The bad one is counted and
    // mentioned in the summary instead of refusing the whole.
    const SmsQueueResult some = s.dm->QueueMessages(1, smsfolder::Drafts, std::nullopt, QStringLiteral("hi"), QStringLiteral("13812345678,123"));
    EXPECT_TRUE(some.stored());
    EXPECT_EQ(some.dropped, 1);
    EXPECT_TRUE(some.summary().contains(QStringLiteral("1 个号码无效")));
}

TEST(SmsStore, SenderGoesByAccountThenIdAndFilesTheResult)
{
    SmsStudio s;
    s.addAccount(1, 1, QStringLiteral("A1"));
    s.addAccount(2, 1, QStringLiteral("A2"));
    s.addAccount(3, 5, QStringLiteral("A3"));
    // Account 2 is queued first and so has the lowest ID. The requests must still start with
    // account 1, which shows that the account goes before the ID in the sending order.
    s.dm->QueueMessages(2, smsfolder::Outbox, std::nullopt, QStringLiteral("second account"), QStringLiteral("13000000001"));
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("first"), QStringLiteral("13800000001"));
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("refused"), QStringLiteral("13800000002"));
    s.dm->QueueMessages(1, smsfolder::Drafts, std::nullopt, QStringLiteral("draft"), QStringLiteral("13800000003"));
    // A row of an account whose kind is not spoken waits in the outbox.
    s.exec(QStringLiteral("INSERT INTO U_SMS (ID, AccountID, TypeID, Mobile, Message, Closed) VALUES (99, 3, 2, '13800000009', 'other kind', 0)"));
    // Answers are handed out in request order: "first" gets 1, "refused" gets -13, "second
    // account" gets 1. The line break after -13 must not keep the code from being recognised.
    s.gateway.script({GatewayAnswer::text("1"), GatewayAnswer::text("-13\r\n"), GatewayAnswer::text("1")});
    int sent = -1, failed = -1;
    // Connected before the run so the signal is not missed. The start values of -1 tell "never
    // emitted" from a run that sent nothing.
    QObject::connect(s.dm.get(), &TdmSMS::sendRunFinished, [&](int a, int b) { sent = a; failed = b; });
    ASSERT_TRUE(s.runSender());
    ASSERT_EQ(s.gateway.sendRequests(), 3);
    EXPECT_EQ(s.gateway.requests()[0].form.value(QStringLiteral("ECODE")), QStringLiteral("A1"));
    EXPECT_EQ(s.gateway.requests()[0].form.value(QStringLiteral("CONTENT")), QStringLiteral("first"));
    EXPECT_EQ(s.gateway.requests()[0].form.value(QStringLiteral("PASSWORD")), QStringLiteral("secret"));
    EXPECT_EQ(s.gateway.requests()[1].form.value(QStringLiteral("CONTENT")), QStringLiteral("refused"));
    EXPECT_EQ(s.gateway.requests()[2].form.value(QStringLiteral("ECODE")), QStringLiteral("A2"));
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(failed, 1);
    // Entries read folder, number, message and state, in order of ID. Sent rows went to folder 3
    // and the refused one to folder 6 with the reason as its state, while the draft in 4 and the
    // row of kind 5 in 2 are untouched.
    EXPECT_EQ(s.store(), (QStringList{QStringLiteral("3|13000000001|second account|发送成功。"),
                                      QStringLiteral("3|13800000001|first|发送成功。"),
                                      QStringLiteral("6|13800000002|refused|余额不足。"),
                                      QStringLiteral("4|13800000003|draft|"),
                                      QStringLiteral("2|13800000009|other kind|")}));
    EXPECT_TRUE(s.dm->tmSender.isActive()) << "the sender runs on after a run";
}

TEST(SmsStore, ScheduledMessageWaitsForItsMinute)
{
    SmsStudio s;
    s.addAccount(1);
    s.dm->QueueMessages(1, smsfolder::Outbox, QDateTime(QDate(2026, 6, 15), QTime(10, 31, 40)), QStringLiteral("later"),
                        QStringLiteral("13800000001"));
    // The seconds are cut off when the message is queued: 10:31:40 is stored as 10:31:00.
    EXPECT_EQ(s.rows(QStringLiteral("SELECT Timing FROM U_SMS")).value(0, 0).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 31)));
    ASSERT_TRUE(s.runSender());
    // The fixture's clock stands at 10:30, one minute early, so the run succeeds without making a
    // request.
    EXPECT_EQ(s.gateway.sendRequests(), 0);
    // Exactly the stored minute counts as due. Had the 40 seconds been kept, this run would still
    // send nothing.
    s.setClock(QDateTime(QDate(2026, 6, 15), QTime(10, 31)));
    ASSERT_TRUE(s.runSender());
    EXPECT_EQ(s.gateway.sendRequests(), 1);
}

TEST(SmsStore, FailedMessagesAreRetriedOnlyWhenAsked)
{
    SmsStudio s;
    s.addAccount(1);
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("hi"), QStringLiteral("13800000001"));
    // One scripted answer, a refusal, for the first request. The later retry is past the end of
    // the script and is answered as a success.
    s.gateway.script({GatewayAnswer::text("-2")});
    ASSERT_TRUE(s.runSender());
    ASSERT_TRUE(s.runSender());
    EXPECT_EQ(s.gateway.sendRequests(), 1) << "AutoResend off: a failed row waits for a person";
    s.setSetting("AutoResend", QStringLiteral("True"));
    // A changed setting takes effect in the running module through LoadSettings.
    s.dm->LoadSettings();
    ASSERT_TRUE(s.runSender());
    EXPECT_EQ(s.gateway.sendRequests(), 2);
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("3|13800000001|hi|发送成功。")});
}

TEST(SmsStore, CrashBetweenRequestAndSettleSendsNothingTwiceAndLosesNothing)
{
    SmsStudio s;
    s.addAccount(1);
    // Automatic resending is switched on to make the test strict: even then, a message whose
    // outcome is unknown must not go out again.
    s.setSetting("AutoResend", QStringLiteral("True"));
    s.dm->LoadSettings();
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("first"), QStringLiteral("13800000001"));
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("second"), QStringLiteral("13800000002"));
    // The gateway takes the first message and the program dies before the answer.
    s.gateway.script({GatewayAnswer::stall()});
    // Started directly, without waiting for the run to end, so the test regains control while the
    // request is still unanswered.
    ASSERT_EQ(s.dm->SendPending(0), TdmSMS::RunStart::Started);
    // Waiting until the gateway has the request pins the moment of the crash: after the sending,
    // before the result is filed.
    ASSERT_TRUE(s.gateway.waitForRequests(1));
    // The claim is written into the state (发送中) while the row stays in folder 2. That mark on disk
    // is what lets the next start recognise an interrupted message.
    EXPECT_EQ(s.store()[0], QStringLiteral("2|13800000001|first|发送中")) << "claimed before the request";
    s.reopen();
    // One row carried the claim. It is moved to folder 6 as 发送结果未知, result unknown, and the second
    // message, never claimed, keeps its place in the outbox.
    EXPECT_EQ(s.dm->interruptedAtStart(), 1);
    EXPECT_EQ(s.store(), (QStringList{QStringLiteral("6|13800000001|first|发送结果未知"),
                                      QStringLiteral("2|13800000002|second|")}));
    // The settings are loaded again after the reopening, so that the runs below work with them.
    s.dm->LoadSettings();
    ASSERT_TRUE(s.runSender());
    // The second run gives automatic resending its chance at the row in folder 6; the contents
    // below show that it was passed over.
    ASSERT_TRUE(s.runSender());
    QStringList contents;
    for (const GatewayRequest &r : s.gateway.requests())
        contents << r.form.value(QStringLiteral("CONTENT"));
    // Two requests in all: the one before the crash and the one for the second message.
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(s.store(), (QStringList{QStringLiteral("6|13800000001|first|发送结果未知"),
                                      QStringLiteral("3|13800000002|second|发送成功。")}));
    // A person who resends it by hand gets it sent.
    s.dm->ExecuteBatch(QStringLiteral("UPDATE U_SMS SET U_SMS.TypeID = 2 WHERE ID IN (1)"));
    // Moving the row back to folder 2 by hand is enough to make it due again, whatever its old
    // state said.
    ASSERT_TRUE(s.runSender());
    EXPECT_EQ(s.gateway.sendRequests(), 3);
    EXPECT_EQ(s.store()[0], QStringLiteral("3|13800000001|first|发送成功。"));
}

TEST(SmsStore, AnswerCutOffIsNeverSentAgainByItself)
{
    SmsStudio s;
    s.addAccount(1);
    s.setSetting("AutoResend", QStringLiteral("True"));
    s.dm->LoadSettings();
    // The gateway never answers, so this 300 ms limit is what ends the run.
    s.dm->gateway().setTimeout(300);
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("hi"), QStringLiteral("13800000001"));
    s.gateway.script({GatewayAnswer::stall()});
    ASSERT_TRUE(s.runSender());
    ASSERT_TRUE(s.runSender());
    // Compare the refusal -2 above, which is retried when AutoResend is on. A refusal says the
    // message was not taken; silence does not, and a retry could deliver it twice.
    EXPECT_EQ(s.gateway.sendRequests(), 1);
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("6|13800000001|hi|发送结果未知")});
}

TEST(SmsStore, EditingAQueuedMessageIsOneTransaction)
{
    SmsStudio s;
    s.addAccount(1);
    s.dm->QueueMessages(1, smsfolder::Drafts, std::nullopt, QStringLiteral("draft"), QStringLiteral("13800000001"));
    // A queue that stores nothing keeps the draft.
    SmsQueueResult r = s.dm->ReplaceMessage(1, smsfolder::Drafts, 1, smsfolder::Outbox, std::nullopt, QStringLiteral("new"), QStringLiteral("123"));
    // "123" is dropped as invalid and leaves no number. The draft must survive, so removing the
    // old row and queueing the new ones stand or fall together.
    EXPECT_EQ(int(r.refusal), int(SmsQueueResult::Refusal::NoNumber));
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("4|13800000001|draft|")});
    // Saved as a message: the draft goes, the new rows wait in the outbox.
    r = s.dm->ReplaceMessage(1, smsfolder::Drafts, 1, smsfolder::Outbox, std::nullopt, QStringLiteral("new"), QStringLiteral("13800000001,13800000002"));
    EXPECT_TRUE(r.stored());
    // Both mobile numbers share one row, joined by a comma, and the draft is gone.
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("2|13800000001,13800000002|new|")});
    // Sent meanwhile: the edit is refused, nothing is queued again.
    ASSERT_TRUE(s.runSender());
    r = s.dm->ReplaceMessage(2, smsfolder::Outbox, 1, smsfolder::Outbox, std::nullopt, QStringLiteral("again"), QStringLiteral("13800000001"));
    // The edit names the outbox as the folder its message was in, but the run has moved the
    // message to folder 3. Queueing the new text anyway would send the customer a second message.
    EXPECT_EQ(int(r.refusal), int(SmsQueueResult::Refusal::Gone));
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("3|13800000001,13800000002|new|发送成功。")});
}

TEST(SmsStore, SendingIntervalAndGreetingTimerFollowTheSettings)
{
    SmsStudio s;
    struct Case {
        const char *value;
        // The minutes expected after limiting: 0 is raised to 1, 500 is lowered to 100, and text
        // that is no number, or empty, gives 5.
        int minutes;
    } cases[] = {{"10", 10}, {"0", 1}, {"500", 100}, {"abc", 5}, {"", 5}};
    for (const Case &c : cases) {
        s.setSetting("AutoSendTime", QString::fromLatin1(c.value));
        ASSERT_TRUE(s.dm->LoadSettings());
        // The timer counts in milliseconds, so 10 minutes are 600000.
        EXPECT_EQ(s.dm->tmSender.interval(), c.minutes * 60000) << c.value;
    }
    // The greeting timer is off until UseSendBirthday is set, and loading the settings must also
    // stop it again once the setting is False.
    EXPECT_FALSE(s.dm->tmSMSTimes.isActive());
    s.setSetting("UseSendBirthday", QStringLiteral("True"));
    s.setSetting("SendBirthdayTimes", QStringLiteral("08:45"));
    s.dm->LoadSettings();
    EXPECT_TRUE(s.dm->tmSMSTimes.isActive());
    EXPECT_EQ(s.dm->birthdayTime(), QTime(8, 45));
    s.setSetting("UseSendBirthday", QStringLiteral("False"));
    s.dm->LoadSettings();
    EXPECT_FALSE(s.dm->tmSMSTimes.isActive());
}

TEST(SmsStore, NoGatewayAddressSendsNothing)
{
    SmsStudio s;
    s.addAccount(1);
    s.dm->QueueMessages(1, smsfolder::Outbox, std::nullopt, QStringLiteral("hi"), QStringLiteral("13800000001"));
    s.setSetting("GatewayAddress", QStringLiteral("ftp://nowhere"));
    s.dm->LoadSettings();
    // An ftp address is not accepted as a gateway, so the run is refused before it begins. The row
    // keeps an empty state, which shows that nothing was claimed.
    EXPECT_EQ(s.dm->SendPending(0), TdmSMS::RunStart::NoGateway);
    EXPECT_EQ(s.store(), QStringList{QStringLiteral("2|13800000001|hi|")});
}

TEST(SmsStore, OlderFileKeepsItsMessagesWithTextState)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Sindle.db"));
    SchemaDefinition first = smsDatabaseDefinition();
    // Keeping just the first migration yields a definition that creates a file at version 1, as an
    // older program would have left it.
    first.migrations.resize(1);
    {
        // The inner block closes this connection before the file is opened again with the full
        // definition.
        auto c = Connection::open(file, first);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->schemaVersion(), 1);
        // The two rows differ in the kind of value in State: a bare number 5 here, a text in the
        // next one. Both have to come through the upgrade.
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_SMS (ID, AccountID, TypeID, Mobile, Message, State, Closed) "
                                              "VALUES (7, 1, 3, '13800000001', '旧短信', 5, 0)")));
        ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO U_SMS (ID, AccountID, TypeID, Mobile, Message, State, Closed) "
                                              "VALUES (8, 1, 6, '13800000002', '失败', '余额不足。', 0)")));
    }
    QString error;
    auto c = Connection::open(file, smsDatabaseDefinition(), nullptr, &error);
    ASSERT_TRUE(c) << error.toStdString();
    // Opening the file with the full definition is what runs the remaining migrations; no separate
    // call is made.
    EXPECT_EQ(c->schemaVersion(), smsDatabaseDefinition().version());
    ResultSet rs;
    ASSERT_TRUE(c->select(QStringLiteral("SELECT ID, Mobile, Message, State FROM U_SMS ORDER BY ID"), rs));
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.text(0, QStringLiteral("Message")), QStringLiteral("旧短信"));
    // The old number 5 must come back as the text "5", not as a number and not empty.
    EXPECT_EQ(rs.value(0, QStringLiteral("State")), QVariant(QStringLiteral("5")));
    EXPECT_EQ(rs.text(1, QStringLiteral("State")), QStringLiteral("余额不足。"));
    EXPECT_EQ(c->columnKind(QStringLiteral("U_SMS"), QStringLiteral("State")), ColumnKind::Text);
    sqlite3_stmt *st = nullptr;
    // Goes to SQLite directly to read the stored definition of the index IX_SMS_Folder.
    ASSERT_EQ(sqlite3_prepare_v2(c->nativeHandle(), "SELECT sql FROM sqlite_master WHERE name = 'IX_SMS_Folder'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The index must exist after the upgrade with its columns in this order. fromUtf8 copies the
    // text, which matters because SQLite's pointer is no longer valid once the statement is
    // finalized.
    EXPECT_NE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).indexOf(QStringLiteral("Closed, TypeID, AccountID, ID")), -1);
    // The statement has to be released before c closes, since SQLite does not fully close a
    // connection with open statements.
    sqlite3_finalize(st);
}
