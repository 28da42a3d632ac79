// A gateway of our own for the tests: an HTTP (or HTTPS) server on 127.0.0.1 that
// reads each POST, decodes its GBK form and answers from a script.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>

class QTcpServer;
class QTcpSocket;

// Failures print texts as text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace tyke::test {

struct GatewayRequest {
    QByteArray method;
    QByteArray path;                      // "/YFMsg.asp?"
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;                      // as it arrived
    QHash<QString, QString> form;         // fields decoded from their GBK bytes
    QStringList fieldOrder;               // field names in body order
};

struct GatewayAnswer {
    enum class Kind {
        Text,            // status and body, with Content-Length
        Gzip,            // the body gzip-compressed, Content-Encoding: gzip
        Stall,           // reads the request and never answers
        CloseAfterBody,  // status line, headers without a length, body, then the connection closes
        Redirect,        // 302 to location
    };
    Kind kind = Kind::Text;
    int status = 200;
    QByteArray body;
    QByteArray location;
    QByteArray contentType = "text/plain";

    static GatewayAnswer text(const QByteArray &body, int status = 200) { return {Kind::Text, status, body, {}, "text/plain"}; }
    static GatewayAnswer html(const QByteArray &page) { return {Kind::Text, 200, page, {}, "text/html"}; }
    static GatewayAnswer gzip(const QByteArray &body) { return {Kind::Gzip, 200, body, {}, "text/plain"}; }
    static GatewayAnswer stall() { return {Kind::Stall, 0, {}, {}, {}}; }
    static GatewayAnswer closeAfter(const QByteArray &body) { return {Kind::CloseAfterBody, 200, body, {}, "text/plain"}; }
    static GatewayAnswer redirect(const QByteArray &to) { return {Kind::Redirect, 302, {}, to, "text/plain"}; }
};

// A self-signed certificate for 127.0.0.1 made with libcrypto, used once and thrown away.
struct ThrowawayCertificate {
    QSslCertificate certificate;
    QSslKey key;
    static ThrowawayCertificate make();
};

class TestGateway : public QObject {
    Q_OBJECT
public:
    // tls: serve HTTPS with the certificate.
    explicit TestGateway(const ThrowawayCertificate *tls = nullptr, QObject *parent = nullptr);
    ~TestGateway() override;

    bool listening() const;
    QUrl url() const;      // http(s)://127.0.0.1:port
    QString address() const { return url().toString(); }

    // Answers in order; when the script is used up, defaultAnswer.
    void script(const QList<GatewayAnswer> &answers) { m_script = answers; }
    GatewayAnswer defaultAnswer = GatewayAnswer::text("1");

    const QList<GatewayRequest> &requests() const { return m_requests; }
    int sendRequests() const;  // requests to /YFMsg.asp

    // Waits (running the event loop) until the gateway has received n requests in all.
    bool waitForRequests(int n, int timeoutMs = 5000);

signals:
    void requestReceived();

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const GatewayAnswer &a);

    std::unique_ptr<QTcpServer> m_server;
    QList<GatewayAnswer> m_script;
    QList<GatewayRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    bool m_tls = false;
};

// Runs the event loop until pred() holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

} // namespace tyke::test
