/*
 * Queues text messages as database rows and later sends them through the SMS gateway, one request
 * at a time. SendPending reads the due rows into m_run and posts sendNext to the event loop;
 * sendNext claims a row, issues its request and is called again by the answer, until finishRun
 * reports the totals and restarts tmSender. Queueing, by hand or from BirthdayRun, goes through
 * queueInTransaction, which leaves the account check, the transaction and the commit to its
 * caller. ConnectStore has to succeed first, because queueing, sending and greetings refuse to
 * work until it has set m_connected.
 */
#include "sms/TdmSMS.h"

#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "resources/StringTable.h"
#include "sms/GbkText.h"
#include "sms/SmsBatches.h"

#include <QScopeGuard>
#include <deque>

namespace tyke {

namespace {
// s("Sending") is also data: it is written into a row as the claim mark and matched again later,
// so changing that text would orphan rows claimed under the old one.
QString s(const char *key) { return Str(QStringLiteral("Sms/") + QLatin1String(key)); }
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }

// Seconds are fixed at 00, so 14:05:59 becomes 14:05:00. Creation times, set times and the due
// limit all pass through here and therefore compare by the minute.
QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:00")); }

constexpr int kFirstRunMs = 300000;
constexpr int kBirthdayCheckMs = 50000;
} // namespace

// One send run: the due rows, worked through one request at a time.
struct TdmSMS::SendRun {
    struct Row {
        qint64 account = 0;
        int folder = 0;
        qint64 id = 0;
        QString mobile;
        QString message;
    };
    std::deque<Row> rows;
    // No row's account is expected to be -1, so the first row makes sendNext load its account.
    qint64 currentAccount = -1;
    bool accountUsable = false;
    int sent = 0;
    int failed = 0;
};

// The timers only get their intervals here; ConnectStore starts tmSender and LoadSettings starts
// tmSMSTimes.
TdmSMS::TdmSMS(Database *store, Database *studio, qint64 personnelId, QObject *parent)
    : QObject(parent), m_store(store), m_studio(studio), m_personnelId(personnelId), m_gateway(new TSMSYFControl(this))
{
    tmSender.setInterval(kFirstRunMs);
    tmSMSTimes.setInterval(kBirthdayCheckMs);
    connect(&tmSender, &QTimer::timeout, this, [this] { SendPending(0); });
    connect(&tmSMSTimes, &QTimer::timeout, this, [this] { BirthdayRun(); });
    if (!appFolders().AppPath.isEmpty())
        m_gateway->filter().setFile(appFolders().AppPath + QStringLiteral("SMSFilter.txt"));
}

// The gateway is a child object, deleted only after the members of this class are gone, so its
// callbacks have to be cancelled while m_run still exists.
TdmSMS::~TdmSMS()
{
    // A request under way is dropped: its row stays claimed and is reported as
    // unknown at the next start, which is what it is.
    m_gateway->abortAll();
}

// The account is not among the copied settings: the caller owns the client and must call
// SetAccount before using it.
std::unique_ptr<TSMSYFControl> TdmSMS::newGatewayClient() const
{
    auto c = std::make_unique<TSMSYFControl>();
    c->copySettingsFrom(*m_gateway);
    return c;
}

void TdmSMS::show(const QString &text) const
{
    if (onMessage)
        onMessage(text);
    else
        ShowInformation(nullptr, text);
}

// The clock hook wins, then the main database's server, then the message database's server; the
// local clock is used only when there is neither.
QDateTime TdmSMS::now() const
{
    if (clock)
        return clock();
    if (m_studio)
        return m_studio->ServerTime();
    return m_store ? m_store->ServerTime() : QDateTime::currentDateTime();
}

bool TdmSMS::ConnectStore()
{
    if (!m_store)
        return false;
    m_settings = std::make_unique<TOptionStore>(*m_store);
    // Rows claimed by a run that never settled them: the gateway may have sent them.
    int changed = 0;
    if (m_store->connection().execute(q("Interrupted").arg(sql::quote(SmsGatewayReply::unknownResultText()),
                                                          sql::quote(s("Sending"))),
                                      &changed))
        m_interrupted = changed;
    m_connected = true;
    // Five minutes applies until LoadSettings sets the configured interval on the running timer;
    // if the settings cannot be loaded, it stays.
    tmSender.setInterval(kFirstRunMs);
    tmSender.start();
    LoadSettings();
    return true;
}

bool TdmSMS::OpenQuery(const QString &sql, ResultSet &out)
{
    return m_store && m_store->OpenQuery(sql, out);
}

bool TdmSMS::ExecuteBatch(const QString &sql)
{
    const bool ok = m_store && m_store->ExecuteSql(sql);
    if (ok)
        emit storeChanged();
    return ok;
}

QString TdmSMS::GetSetting(const QString &key) const
{
    return m_settings ? m_settings->GetOption(key, true) : QString();
}

bool TdmSMS::SetSetting(const QString &key, const QString &value)
{
    return m_settings && m_settings->SetOption(key, value, true);
}

int TdmSMS::autoSendMinutes() const
{
    // "0" gives 1, "250" gives 100, and an empty or non-numeric value gives 5.
    bool ok = false;
    const int v = GetSetting(QStringLiteral("AutoSendTime")).trimmed().toInt(&ok);
    if (!ok)
        return 5;
    return std::clamp(v, 1, 100);
}

bool TdmSMS::LoadSettings()
{
    if (!m_settings || !m_settings->Load(m_personnelId))
        return false;
    tmSender.setInterval(autoSendMinutes() * 60000);
    m_resend = GetSetting(QStringLiteral("AutoResend")) == QLatin1String("True");
    // An address that is not usable is no address: nothing is sent until it is mended.
    if (!m_gateway->setBaseAddress(GetSetting(QStringLiteral("GatewayAddress"))))
        m_gateway->clearBaseAddress();
    if (GetSetting(QStringLiteral("UseSendBirthday")) == QLatin1String("True")) {
        // An unreadable time becomes midnight, which makes the greetings due from the start of the
        // day.
        const QTime t = QTime::fromString(GetSetting(QStringLiteral("SendBirthdayTimes")).trimmed(), QStringLiteral("HH:mm"));
        m_birthdayTime = t.isValid() ? t : QTime(0, 0);
        tmSMSTimes.start();
    } else {
        tmSMSTimes.stop();
    }
    return true;
}

qint64 TdmSMS::firstAccountId()
{
    ResultSet rs;
    if (!OpenQuery(QStringLiteral("SELECT ID FROM U_Account WHERE Closed = 0 AND MsgID = 1 ORDER BY ID"), rs) || rs.isEmpty())
        return 0;
    return rs.integer(0, QStringLiteral("ID"));
}

// A failed read is reported as WriteFailed, not NoAccount, so that a database error is not
// mistaken for a missing account.
SmsQueueResult TdmSMS::checkAccount(qint64 accountId)
{
    SmsQueueResult r;
    if (accountId <= 0) {
        r.refusal = SmsQueueResult::Refusal::NoAccount;
        return r;
    }
    ResultSet rs;
    if (!OpenQuery(q("AccountKind").arg(accountId), rs)) {
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    if (rs.isEmpty())
        r.refusal = SmsQueueResult::Refusal::NoAccount;
    else if (!TSMSYFControl::IsSupportedKind(int(rs.integer(0, QStringLiteral("SPID")))))
        r.refusal = SmsQueueResult::Refusal::UnsupportedAccount;
    return r;
}

// Checks run from cheapest to last: GBK form, numbers, then batches. An id is read only when there
// is something to insert, so those refusals leave nextId and the store untouched.
SmsQueueResult TdmSMS::queueInTransaction(qint64 accountId, int folder, const std::optional<QDateTime> &timing,
                                          const QString &content, const QString &numbers, qint64 *nextId)
{
    SmsQueueResult r;
    const QString text = content.trimmed();
    const gbk::Encoded e = gbk::encode(text);
    if (!e.ok) {
        r.refusal = SmsQueueResult::Refusal::OutsideGbk;
        r.refusedCharacters = e.refused;
        return r;
    }
    NumberGroups groups;
    if (!TSMSYFControl::ClassifyNumbers(numbers.trimmed(), &groups)) {
        r.refusal = SmsQueueResult::Refusal::NoNumber;
        return r;
    }
    r.numbers = groups.accepted;
    r.dropped = groups.dropped;
    if (groups.accepted == 0) {
        r.refusal = SmsQueueResult::Refusal::NoNumber;
        return r;
    }
    QVector<SmsEntry> entries;
    if (!m_gateway->PrepareBatches(text, groups.lines, &entries) || entries.isEmpty()) {
        r.refusal = SmsQueueResult::Refusal::EmptyText;
        return r;
    }
    // A positive nextId continues the caller's sequence: after a call that made 2 entries from id
    // 100, the next call starts at 102 without asking the database.
    qint64 n = *nextId;
    if (n <= 0) {
        n = m_store->NextID(QStringLiteral("U_SMS"));
        if (n <= 0) {
            show(messages::kIdFailed);
            r.refusal = SmsQueueResult::Refusal::WriteFailed;
            return r;
        }
    }
    // Written once a minute at most: a greeting run queues thousands in the same minute.
    const QDateTime t = now();
    // Only date, hour and minute are compared, since the stamp drops the seconds. The empty test
    // covers the first use.
    if (t.date() != m_stampTime.date() || t.time().hour() != m_stampTime.time().hour()
        || t.time().minute() != m_stampTime.time().minute() || m_stamp.isEmpty()) {
        m_stampTime = t;
        m_stamp = sql::quote(stamp(t));
    }
    const QString &created = m_stamp;
    const QString when = timing ? sql::quote(stamp(*timing)) : QStringLiteral("NULL");
    const QString tmpl = q("Insert");
    const QString account = QString::number(accountId), type = QString::number(folder);
    Connection &c = m_store->connection();
    // One statement a row: a text may hold anything, " GO " included.
    for (int i = 0; i < entries.size(); ++i) {
        // A skipped entry still uses up its number, because ids are n + i; gaps are harmless,
        // reused ids would not be.
        const QString piece = entries[i].piece.trimmed();
        if (entries[i].numbers.isEmpty() || piece.isEmpty())
            continue;
        // All values go into one arg call, which substitutes in a single pass, so a message
        // containing "%3" is stored as typed.
        const QString insert = tmpl.arg(account, type, sql::quote(Database::NewGuid()), QString::number(n + i),
                                        sql::quote(entries[i].numbers), sql::quote(piece), created, when);
        // Earlier pieces may already be inserted at this point. The row count is reset to 0, and
        // the caller must leave without committing.
        if (!c.execute(insert)) {
            show(messages::kWriteFailed);
            r.rows = 0;
            r.refusal = SmsQueueResult::Refusal::WriteFailed;
            return r;
        }
        ++r.rows;
    }
    *nextId = n + entries.size();
    if (r.rows == 0)
        r.refusal = SmsQueueResult::Refusal::EmptyText;
    return r;
}

SmsQueueResult TdmSMS::QueueMessages(qint64 accountId, int folder, const std::optional<QDateTime> &timing,
                                     const QString &content, const QString &numbers)
{
    SmsQueueResult r;
    if (!m_connected) {
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    Transaction tx(m_store->connection(), writeKind(m_store->connection()));
    if (!tx.isActive()) {
        show(messages::kWriteFailed);
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    r = checkAccount(accountId);
    if (r.refusal != SmsQueueResult::Refusal::None)
        return r;
    qint64 next = 0;
    r = queueInTransaction(accountId, folder, timing, content, numbers, &next);
    if (!r.stored())
        return r;
    if (!tx.commit()) {
        show(messages::kWriteFailed);
        r.rows = 0;
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    // Emitted after the commit, so that lists reading the store again find the new rows.
    emit storeChanged();
    return r;
}

SmsQueueResult TdmSMS::ReplaceMessage(qint64 rowId, int rowFolder, qint64 accountId, int folder,
                                      const std::optional<QDateTime> &timing, const QString &content,
                                      const QString &numbers)
{
    SmsQueueResult r;
    if (!m_connected) {
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    Connection &c = m_store->connection();
    Transaction tx(c, writeKind(c));
    if (!tx.isActive()) {
        show(messages::kWriteFailed);
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    int changed = 0;
    // Deleting first, with the folder and the claim mark as conditions, is what detects that the
    // row was moved or is being sent. The deletion becomes final only with the commit below.
    if (!c.execute(q("EditDelete").arg(QString::number(rowId), QString::number(rowFolder), sql::quote(s("Sending"))), &changed)) {
        show(messages::kWriteFailed);
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    if (changed != 1) {
        r.refusal = SmsQueueResult::Refusal::Gone;
        return r;
    }
    r = checkAccount(accountId);
    if (r.refusal != SmsQueueResult::Refusal::None)
        return r;
    qint64 next = 0;
    r = queueInTransaction(accountId, folder, timing, content, numbers, &next);
    // Nothing queued: the old row stays as it was.
    if (!r.stored())
        return r;
    if (!tx.commit()) {
        show(messages::kWriteFailed);
        r.rows = 0;
        r.refusal = SmsQueueResult::Refusal::WriteFailed;
        return r;
    }
    emit storeChanged();
    return r;
}

// m_run doubles as the busy flag, and tmSender stays stopped until finishRun, so runs cannot
// overlap.
TdmSMS::RunStart TdmSMS::SendPending(qint64 accountId)
{
    if (!m_connected)
        return RunStart::Inert;
    if (m_run)
        return RunStart::Busy;
    if (m_gateway->baseAddress().isEmpty())
        return RunStart::NoGateway;
    tmSender.stop();
    m_run = std::make_unique<SendRun>();
    const QString unknown = sql::quote(SmsGatewayReply::unknownResultText());
    const QString sql = q("Due").arg(sql::quote(s("Sending")), m_resend ? q("DueFailed").arg(unknown) : QString(),
                                     stamp(now()), accountId > 0 ? q("DueAccount").arg(accountId) : QString());
    ResultSet rs;
    // A failed read leaves the run empty rather than aborting it: sendNext then finishes with 0
    // sent and 0 failed, which restarts the timer.
    if (OpenQuery(sql, rs)) {
        for (int r = 0; r < rs.rowCount(); ++r)
            m_run->rows.push_back({rs.integer(r, QStringLiteral("AccountID")), int(rs.integer(r, QStringLiteral("TypeID"))),
                                   rs.integer(r, QStringLiteral("ID")), rs.text(r, QStringLiteral("Mobile")),
                                   rs.text(r, QStringLiteral("Message"))});
    }
    // Requests answer later; the run goes on from the event loop.
    QMetaObject::invokeMethod(this, &TdmSMS::sendNext, Qt::QueuedConnection);
    return RunStart::Started;
}

// Each call skips rows until one can be claimed, sends it and returns; the answer calls it again.
// At most one request is therefore under way, and the gateway's account can be switched between
// rows.
void TdmSMS::sendNext()
{
    if (!m_run)
        return;
    Connection &c = m_store->connection();
    while (!m_run->rows.empty()) {
        const SendRun::Row row = m_run->rows.front();
        m_run->rows.pop_front();
        // The account is read once per stretch of rows with the same id: rows for accounts 1, 1, 2
        // cause two reads.
        if (row.account != m_run->currentAccount) {
            m_run->currentAccount = row.account;
            m_run->accountUsable = false;
            ResultSet rs;
            if (OpenQuery(q("AccountRow").arg(row.account), rs) && !rs.isEmpty()
                && TSMSYFControl::IsSupportedKind(int(rs.integer(0, QStringLiteral("SPID"))))) {
                m_gateway->SetAccount(rs.text(0, QStringLiteral("Name")), rs.text(0, QStringLiteral("UserName")),
                                      SecretFromStored(rs.text(0, QStringLiteral("Password"))));
                m_run->accountUsable = true;
            }
        }
        // Rows of an account that cannot send stay where they are.
        if (!m_run->accountUsable)
            continue;
        // The claim is committed before the request goes out.
        int claimed = 0;
        // If the claim cannot be written, the whole run ends; nothing is sent without a committed
        // claim, and the remaining rows wait for a later run.
        if (!c.execute(q("Claim").arg(sql::quote(s("Sending")), QString::number(row.id), QString::number(row.folder)), &claimed)) {
            show(messages::kWriteFailed);
            break;
        }
        if (claimed != 1)
            continue; // moved, edited or deleted since the run began
        emit storeChanged();
        const qint64 id = row.id;
        // Only the id is captured, since the local row is gone when the answer arrives. Anything
        // but Sent, an unknown result included, goes to the failed folder.
        m_gateway->SendMessage(row.mobile, row.message, [this, id](const GatewayResult &result) {
            if (!m_run)
                return;
            const int folder = result.outcome == SendOutcome::Sent ? smsfolder::Sent : smsfolder::Failed;
            if (result.outcome == SendOutcome::Sent)
                ++m_run->sent;
            else
                ++m_run->failed;
            // Matching on the claim mark keeps this from settling a row that is no longer claimed.
            // If the write fails, the row stays claimed until the next ConnectStore.
            if (!m_store->connection().execute(q("Settle").arg(QString::number(folder), sql::quote(result.text), QString::number(id), sql::quote(s("Sending")))))
                show(messages::kWriteFailed);
            emit storeChanged();
            sendNext();
        });
        // Nothing may touch the run after SendMessage: for an empty text the callback runs at
        // once, and its nested sendNext may already have finished the run.
        return;
    }
    finishRun();
}

// The counts are copied and m_run is cleared before the signal, so a receiver may start a new run
// straight away.
void TdmSMS::finishRun()
{
    const int sent = m_run ? m_run->sent : 0;
    const int failed = m_run ? m_run->failed : 0;
    m_run.reset();
    tmSender.start();
    emit sendRunFinished(sent, failed);
}

QString TdmSMS::companyName()
{
    if (organisationName)
        return organisationName();
    ResultSet rs;
    if (!m_studio || !m_studio->connection().select(q("OrganisationName"), rs) || rs.isEmpty())
        return QString();
    return rs.text(0, QStringLiteral("Name")).trimmed();
}

QDate TdmSMS::lastGreetingDate() const
{
    // An absent or unreadable setting gives an invalid date, which sorts before every valid one,
    // so the greetings count as not yet done.
    return QDate::fromString(GetSetting(QStringLiteral("LastBirthdayDate")).trimmed(), QStringLiteral("yyyy-MM-dd"));
}

bool TdmSMS::BirthdayRun()
{
    if (!m_connected || !m_studio)
        return false;
    const QDateTime t = now();
    if (t.time() < m_birthdayTime || lastGreetingDate() >= t.date())
        return false;
    // A message box opened by show can run its own event loop; with both timers stopped, they
    // cannot start this method again meanwhile.
    tmSender.stop();
    tmSMSTimes.stop();
    auto restart = qScopeGuard([&] {
        // A send run under way starts the sender itself when it ends.
        if (!m_run)
            tmSender.start();
        if (GetSetting(QStringLiteral("UseSendBirthday")) == QLatin1String("True"))
            tmSMSTimes.start();
    });
    bool ok = false;
    const qint64 account = GetSetting(QStringLiteral("SendBirthdayAccount")).trimmed().toLongLong(&ok);
    QString message = GetSetting(QStringLiteral("SendBirthdayMessage"));
    // Without an account or a text the day is not done: set up later today, it still runs.
    if (!ok || account <= 0 || message.trimmed().isEmpty())
        return false;
    if (checkAccount(account).refusal != SmsQueueResult::Refusal::None)
        return false;
    // Only names and numbers are needed: read as they are stored.
    QStringList names, mobiles;
    if (!m_studio->connection().forEachRowView(q("BirthdayMembers"), [&](const RowView &row) {
            names << row.string(0);
            mobiles << row.string(1);
            return true;
        })) {
        show(messages::kReadFailed);
        return false;
    }
    // The organisation's name goes in before the members' names, so a marker inside a member's
    // name is left alone.
    message.replace(QStringLiteral("[单位名称]"), companyName());
    // The greetings and the date that marks the day as done share this transaction, so a failure
    // cannot leave half the members queued or greet them twice.
    Transaction tx(m_store->connection(), writeKind(m_store->connection()));
    if (!tx.isActive()) {
        show(messages::kWriteFailed);
        return false;
    }
    qint64 next = 0;
    const QString nameMark = QStringLiteral("[会员姓名]");
    // Only a write failure stops the run. A member with an unusable number or a name outside GBK
    // is passed over and the others are still queued.
    auto failed = [](const SmsQueueResult &r) { return r.refusal == SmsQueueResult::Refusal::WriteFailed; };
    if (message.contains(nameMark)) {
        for (qsizetype r = 0; r < names.size(); ++r) {
            QString text = message;
            text.replace(nameMark, names[r]);
            if (failed(queueInTransaction(account, smsfolder::Outbox, std::nullopt, text, mobiles[r], &next)))
                return false;
        }
    } else if (!mobiles.isEmpty()) {
        // Without a name in it the text is the same for everyone, so all numbers go in one call
        // and can share batches.
        QString numbers;
        for (const QString &m : std::as_const(mobiles))
            numbers += m + QLatin1Char(',');
        if (failed(queueInTransaction(account, smsfolder::Outbox, std::nullopt, message, numbers, &next)))
            return false;
    }
    // The date comes from the time read at the start, so a run that crosses midnight marks the day
    // it was for. It is written even when nobody has a birthday, which ends the checks for today.
    if (!SetSetting(QStringLiteral("LastBirthdayDate"), t.date().toString(QStringLiteral("yyyy-MM-dd"))))
        return false;
    if (!tx.commit()) {
        show(messages::kWriteFailed);
        // The date was set through m_settings before the commit failed; loading again brings its
        // values back in line with the store, so today can be retried.
        m_settings->Load(m_personnelId);
        return false;
    }
    emit storeChanged();
    return true;
}

} // namespace tyke
