// The program's link to the SMS gateway: one form-encoded POST per batch, an integer
// code in reply. Requests are asynchronous; the answer arrives through a callback.
#pragma once
#include "sms/SmsContentFilter.h"
#include "sms/SmsGatewayReply.h"
#include "sms/SmsNumbers.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace tyke {

struct SmsEntry;

class TSMSYFControl : public QObject {
    Q_OBJECT
public:
    using ResultFn = std::function<void(const GatewayResult &result)>;

    explicit TSMSYFControl(QObject *parent = nullptr);
    ~TSMSYFControl() override;

    // ---- gateway kinds (U_Account.SPID)
    static int KindFromName(const QString &name);
    static QString NameOfKind(int kind);
    static bool IsSupportedKind(int kind) { return kind == 1; }
    static bool IsSupportedName(const QString &name) { return KindFromName(name) == 1; }

    // ---- where and how requests go
    // The gateway's base address: http:// or https://, without a trailing slash. False
    // (address unchanged) for anything else.
    bool setBaseAddress(const QString &address);
    const QString &baseAddress() const { return m_base; }
    void clearBaseAddress() { m_base.clear(); }
    static bool isValidBaseAddress(const QString &address);
    // A request that has had no data for this long is given up (10 minutes by default).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    // Certificates trusted besides the system's (a gateway with a certificate of its own).
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }

    // Address, time-out, trusted certificates and word filter of another client.
    void copySettingsFrom(const TSMSYFControl &other);

    // ---- account
    void SetAccount(const QString &enterpriseCode, const QString &userName, const QString &password);

    // ---- text preparation
    SmsContentFilter &filter() { return m_filter; }
    bool FilterContent(const QString &text, QString *filtered) const { return m_filter.FilterContent(text, filtered); }
    static bool ClassifyNumbers(const QString &numbers, NumberGroups *groups) { return SmsNumbers::ClassifyNumbers(numbers, groups); }
    // Filters the content, then batches it for the three group lines.
    bool PrepareBatches(const QString &content, const QStringList &groupLines, QVector<SmsEntry> *entries) const;

    // ---- requests
    void ApplyRequestHeaders(QNetworkRequest &request) const;
    // The form bodies, fields in the gateway's order, values as GBK bytes form-encoded;
    // empty when a value has a character without a GBK form.
    QByteArray balanceBody() const;
    QByteArray sendBody(const QString &numbers, const QString &content) const;
    // The remaining message count of the account; done runs once, later.
    void QueryBalance(ResultFn done);
    // One piece to one batch of numbers; done runs once, later (at once for an empty text).
    void SendMessage(const QString &numbers, const QString &content, ResultFn done);
    // Requests under way are dropped without calling back.
    void abortAll();
    int pendingRequests() const { return int(m_replies.size()); }

private:
    void post(const QString &path, const QByteArray &body, std::function<void(const GatewayReply &)> done);

    QNetworkAccessManager *m_net = nullptr;
    QString m_base;
    int m_timeout = 600000;
    QList<QSslCertificate> m_extraCa;
    QString m_code, m_user, m_password;
    SmsContentFilter m_filter;
    QList<QNetworkReply *> m_replies;
};

} // namespace tyke
