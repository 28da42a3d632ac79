/*
 * Talks to the SMS gateway by HTTP form posts and gives each result to a callback. QueryBalance
 * and SendMessage check their input, build a GBK form body and pass it to post, which turns the
 * finished reply into a GatewayReply for SmsGatewayReply to interpret. The base address and
 * account must be set before a request. Refusals found beforehand reach the callback too, through
 * the event loop. Running replies are listed in m_replies so that abortAll can drop them without
 * calling back.
 */
#include "sms/TSMSYFControl.h"

#include "resources/StringTable.h"
#include "sms/GbkText.h"
#include "sms/SmsBatches.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Sms/") + QLatin1String(key)); }

// Fields as name=value&..., each value from its GBK bytes; empty when one has no GBK form.
QByteArray formBody(const QList<std::pair<const char *, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        const gbk::Encoded e = gbk::encode(value);
        // One value without a GBK form empties the whole body. Callers take an empty body as a
        // refusal, since a finished one holds at least the field names.
        if (!e.ok)
            return {};
        if (!body.isEmpty())
            body += '&';
        body += name;
        body += '=';
        body += gbk::formEncode(e.bytes);
    }
    return body;
}

GatewayReply::Transport transportOf(QNetworkReply::NetworkError e)
{
    // The choice decides whether a message may be sent again: SmsGatewayReply::send reports
    // NotDelivered as Failed and CutOff as Unknown.
    switch (e) {
    case QNetworkReply::NoError:
        return GatewayReply::Transport::Answered;
    // The request never left, or the gateway refused the connection or its certificate.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    // This code and the next lie inside the number range tested under default, so they have to be
    // named here to count as not delivered.
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::UnknownProxyError:
        return GatewayReply::Transport::NotDelivered;
    default:
        // HTTP errors carry a status and are judged by it.
        if (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownServerError)
            return GatewayReply::Transport::Answered;
        // Everything else, such as a time-out or a lost connection, may have happened after the
        // gateway took the request.
        return GatewayReply::Transport::CutOff;
    }
}
} // namespace

TSMSYFControl::TSMSYFControl(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
{
    // A redirect is an answer of its own: never followed (an https gateway must not send
    // the password on to a plain address).
    m_net->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TSMSYFControl::~TSMSYFControl()
{
    // Must happen while this object is still whole: the network manager is its child and is
    // deleted later by QObject.
    abortAll();
}

int TSMSYFControl::KindFromName(const QString &name)
{
    // Compared without regard to letter case; an unknown name gives -1, for which NameOfKind
    // returns an empty text.
    return name.compare(s("KindYF"), Qt::CaseInsensitive) == 0 ? 1 : -1;
}

QString TSMSYFControl::NameOfKind(int kind)
{
    return kind == 1 ? s("KindYF") : QString();
}

bool TSMSYFControl::isValidBaseAddress(const QString &address)
{
    // Strict mode refuses a malformed address where the tolerant mode would try to repair it.
    const QUrl u(address.trimmed(), QUrl::StrictMode);
    // Request paths are appended to the address, so a query or fragment at its end would swallow
    // them.
    return u.isValid() && (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"))
        && !u.host().isEmpty() && u.query().isEmpty() && u.fragment().isEmpty() && u.userInfo().isEmpty();
}

bool TSMSYFControl::setBaseAddress(const QString &address)
{
    // Kept without trailing slashes because the request paths begin with one. A refused address
    // leaves the previous one in place.
    QString a = address.trimmed();
    while (a.endsWith(QLatin1Char('/')))
        a.chop(1);
    if (!isValidBaseAddress(a))
        return false;
    m_base = a;
    return true;
}

void TSMSYFControl::copySettingsFrom(const TSMSYFControl &other)
{
    // Account data and running requests are not copied; SetAccount has to be called on this object
    // itself.
    m_base = other.m_base;
    m_timeout = other.m_timeout;
    m_extraCa = other.m_extraCa;
    m_filter.setFile(other.m_filter.file());
}

void TSMSYFControl::SetAccount(const QString &enterpriseCode, const QString &userName, const QString &password)
{
    // The values are read when a body is built, so requests already posted keep the old account.
    m_code = enterpriseCode;
    m_user = userName;
    m_password = password;
}

bool TSMSYFControl::PrepareBatches(const QString &content, const QStringList &groupLines, QVector<SmsEntry> *entries) const
{
    QString filtered;
    // The return value is not needed, as the filtered text is used whether or not a word was
    // removed. Filtering comes before the split because it changes the length.
    FilterContent(content, &filtered);
    return SmsBatches::PrepareBatches(filtered, groupLines, entries);
}

void TSMSYFControl::ApplyRequestHeaders(QNetworkRequest &request) const
{
    // Accept-Encoding is left to Qt, which then also undoes the encoding it asked for.
    request.setRawHeader("Connection", "Keep-Alive");
    request.setRawHeader("User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The base address goes out in this header, another reason why isValidBaseAddress allows no
    // user name or password in it.
    request.setRawHeader("Referer", m_base.toUtf8());
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                                   "application/vnd.ms-excel, application/msword, */*");
    request.setRawHeader("Accept-Language", "zh-cn");
    request.setRawHeader("Cache-Control", "no-cache");
    // The Connection header set above belongs to HTTP/1.1 and has no place in HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect thus ends as a 3xx answer, which balance reports as -2 and send as Failed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // When the time runs out Qt aborts the request, and transportOf reports it as CutOff.
    request.setTransferTimeout(m_timeout);
    if (!m_extraCa.isEmpty()) {
        // Starting from the default configuration keeps its certificate authorities; the extra
        // ones are added for this request.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraCa);
        request.setSslConfiguration(tls);
    }
}

QByteArray TSMSYFControl::balanceBody() const
{
    // Empty when any of the three values has no GBK form.
    return formBody({{"ECODE", m_code}, {"USERNAME", m_user}, {"PASSWORD", m_password}});
}

QByteArray TSMSYFControl::sendBody(const QString &numbers, const QString &content) const
{
    // EXTNO is sent by name with an empty value. The numbers form one comma-separated field.
    return formBody({{"ECODE", m_code}, {"USERNAME", m_user}, {"PASSWORD", m_password}, {"EXTNO", QString()},
                     {"MOBILE", numbers}, {"CONTENT", content}, {"SEQ", QStringLiteral("1")}});
}

void TSMSYFControl::post(const QString &path, const QByteArray &body, std::function<void(const GatewayReply &)> done)
{
    // The paths end in "?" with nothing after it: the fields travel in the body, not in the
    // address.
    QNetworkRequest request(QUrl(m_base + path));
    ApplyRequestHeaders(request);
    QNetworkReply *reply = m_net->post(request, body);
    m_replies << reply;
    // With this object as context, the handler is not called once the object is gone.
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
        // Taken off the list before the callback runs, so that an abortAll from there does not
        // touch a finished reply. deleteLater leaves the reply usable for the rest of the handler.
        m_replies.removeOne(reply);
        reply->deleteLater();
        GatewayReply r;
        r.transport = transportOf(reply->error());
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // No error but no HTTP status either means that no real answer came, so the outcome must
        // count as unknown.
        if (r.transport == GatewayReply::Transport::Answered && r.status == 0)
            r.transport = GatewayReply::Transport::CutOff;
        // An aborted reply may already be closed, and a closed device cannot be read.
        if (reply->isOpen())
            r.body = reply->readAll();
        // Called last, as the callback may start another request.
        done(r);
    });
}

void TSMSYFControl::QueryBalance(ResultFn done)
{
    const QByteArray body = balanceBody();
    // Puts the callback off until control is back in the event loop, so callers see the same order
    // as with a real reply: the call returns first, the result follows.
    auto later = [this, done](GatewayResult r) {
        QTimer::singleShot(0, this, [done, r] { done(r); });
    };
    if (m_base.isEmpty()) {
        GatewayResult r;
        r.code = -50;
        r.text = s("NoGateway");
        later(r);
        return;
    }
    // Something in the account data has no GBK form; this is reported as -5 without contacting the
    // gateway.
    if (body.isEmpty()) {
        GatewayResult r;
        r.code = -5;
        r.text = SmsGatewayReply::messageOf(-5);
        later(r);
        return;
    }
    post(QStringLiteral("/Account.asp?"), body, [done](const GatewayReply &reply) { done(SmsGatewayReply::balance(reply)); });
}

void TSMSYFControl::SendMessage(const QString &numbers, const QString &content, ResultFn done)
{
    auto later = [this, done](GatewayResult r) {
        QTimer::singleShot(0, this, [done, r] { done(r); });
    };
    // Outcome starts as Failed, which fits each refusal below: nothing has been sent.
    GatewayResult refused;
    // Code stays 0 here, so only the text tells the reason.
    if (content.trimmed().isEmpty()) {
        refused.text = s("EmptyContent");
        later(refused);
        return;
    }
    if (m_base.isEmpty()) {
        refused.code = -50;
        refused.text = s("NoGateway");
        later(refused);
        return;
    }
    const QByteArray body = sendBody(numbers, content);
    if (body.isEmpty()) {
        // A character the gateway cannot be given is refused here, not turned into "?".
        refused.code = -4;
        refused.text = SmsGatewayReply::messageOf(-4);
        later(refused);
        return;
    }
    post(QStringLiteral("/YFMsg.asp?"), body, [done](const GatewayReply &reply) { done(SmsGatewayReply::send(reply)); });
}

void TSMSYFControl::abortAll()
{
    // Works on a copy with the member already cleared, so the list cannot change during the loop.
    const QList<QNetworkReply *> replies = m_replies;
    m_replies.clear();
    for (QNetworkReply *r : replies) {
        // Must precede abort, which emits finished at once and would otherwise run the handler.
        // Callers therefore get no result for a dropped request.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

} // namespace tyke
