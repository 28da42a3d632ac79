// The SMS data module: the message store in its own database, the gateway accounts
// and settings, queueing, the scheduled sender and the birthday greetings.
//
// A message goes out at most once: a row is claimed ("发送中") in a committed write
// before its request, and settled after the answer. Rows still claimed when the
// module starts were cut off by a crash: they go to the failed folder as
// "发送结果未知" and are never sent again without a person asking.
#pragma once
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "sms/SmsQueueResult.h"
#include "sms/TSMSYFControl.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace tyke {

// Folders of the message store (U_SMS.TypeID).
namespace smsfolder {
constexpr int Outbox = 2;
constexpr int Sent = 3;
constexpr int Drafts = 4;
constexpr int Deleted = 5;
constexpr int Failed = 6;
} // namespace smsfolder

class TdmSMS : public QObject {
    Q_OBJECT
public:
    // store: the SMS database (null: the module stays inert); studio: the main
    // database, for the birthday greetings and the organisation name.
    TdmSMS(Database *store, Database *studio, qint64 personnelId, QObject *parent = nullptr);
    ~TdmSMS() override;

    // Moves rows a crash cut off to the failed folder, starts the sender, loads the
    // settings. False (module inert) without a message database.
    bool ConnectStore();
    bool isConnected() const { return m_connected; }
    Database *store() const { return m_store; }
    Database *studio() const { return m_studio; }
    TSMSYFControl &gateway() { return *m_gateway; }
    // A client of its own with the sender's address and trust, for balance queries
    // (the sender's account stays as it is while a run is under way).
    std::unique_ptr<TSMSYFControl> newGatewayClient() const;

    // ---- statements on the message database (fixed messages on failure)
    bool OpenQuery(const QString &sql, ResultSet &out);
    bool ExecuteBatch(const QString &sql);

    // ---- settings (global rows of the message database)
    QString GetSetting(const QString &key) const;
    bool SetSetting(const QString &key, const QString &value);
    bool LoadSettings();
    // "AutoSendTime" in 1..100 (5 when absent or not a number).
    int autoSendMinutes() const;
    bool autoResend() const { return m_resend; }
    QTime birthdayTime() const { return m_birthdayTime; }

    bool FilterContent(const QString &text, QString *filtered) const { return m_gateway->FilterContent(text, filtered); }

    // ---- queueing
    // Stores the text for the numbers in the folder (outbox or drafts), one row per
    // batch and piece, in one transaction. timing: nothing for as soon as possible.
    SmsQueueResult QueueMessages(qint64 accountId, int folder, const std::optional<QDateTime> &timing,
                                 const QString &content, const QString &numbers);
    // Saving an edited message: the old row goes only when it is still in its folder and
    // not being sent, and only together with the new rows (one transaction).
    SmsQueueResult ReplaceMessage(qint64 rowId, int rowFolder, qint64 accountId, int folder,
                                  const std::optional<QDateTime> &timing, const QString &content, const QString &numbers);
    // The account that sends when the caller has none: the first active one; 0 when none.
    qint64 firstAccountId();

    // ---- sending
    enum class RunStart { Started, Busy, NoGateway, Inert };
    // Sends what is due for the account (0: every account). A run goes on in the
    // background; sendRunFinished tells its end.
    RunStart SendPending(qint64 accountId);
    bool isSending() const { return m_run != nullptr; }
    // Rows the module found cut off when it connected.
    int interruptedAtStart() const { return m_interrupted; }

    // ---- birthday greetings
    // Queues today's greetings once a day, at or after the set time. True when it queued
    // or found nothing to do for today; false when it is not yet time, or it failed.
    bool BirthdayRun();
    QDate lastGreetingDate() const;

    // The application clock (CreateDate, due times, the greeting time).
    std::function<QDateTime()> clock;
    // The organisation's name for "[单位名称]" (the company record by default).
    std::function<QString()> organisationName;
    // Messages of the module (the data module's fixed failure texts); an information box by default.
    MessageHandler onMessage;

    QTimer tmSender;
    QTimer tmSMSTimes;

signals:
    void sendRunFinished(int sent, int failed);
    // Rows were added, moved or settled: lists of the store show them again.
    void storeChanged();

private:
    struct SendRun;
    SmsQueueResult checkAccount(qint64 accountId);
    // Queues for an account already checked, inside the caller's transaction; nextId
    // carries the next free id from one call to the next (0: read it).
    SmsQueueResult queueInTransaction(qint64 accountId, int folder, const std::optional<QDateTime> &timing,
                                      const QString &content, const QString &numbers, qint64 *nextId);
    void sendNext();
    void finishRun();
    void show(const QString &text) const;
    QDateTime now() const;
    QString companyName();

    Database *m_store = nullptr;
    Database *m_studio = nullptr;
    qint64 m_personnelId = 0;
    bool m_connected = false;
    std::unique_ptr<TOptionStore> m_settings;
    TSMSYFControl *m_gateway = nullptr;
    bool m_resend = false;
    QTime m_birthdayTime;
    int m_interrupted = 0;
    QDateTime m_stampTime;
    QString m_stamp;
    std::unique_ptr<SendRun> m_run;
};

} // namespace tyke
