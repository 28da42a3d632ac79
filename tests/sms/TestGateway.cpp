/*
 * Serves scripted HTTP or HTTPS answers on a loopback port, entirely on the event loop of the
 * thread that created the gateway. Bytes collect in one buffer per socket until a request is
 * complete; it is then recorded, the next scripted answer or the default is written back, and
 * requestReceived is emitted. For HTTPS, a key and a self-signed certificate are built in memory
 * and passed to the constructor. As there is no server thread, a test has to wait through
 * waitUntil, which keeps the loop turning; a blocking wait would stop the gateway too.
 */
#include "TestGateway.h"

#include "sms/GbkText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

namespace tyke::test {

namespace {

QByteArray gzipOf(const QByteArray &data)
{
    // The zeroed structure makes zlib use its own allocation functions; they are read during
    // deflateInit2.
    z_stream z{};
    // 16 + 15: a gzip wrapper around the deflate stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest possible result, so a single deflate call with Z_FINISH can
    // complete the stream without a loop. total_out then tells how much of the buffer was really
    // used.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// BIO_get_mem_data points into memory the BIO owns, so the bytes are copied here and stay valid
// after BIO_free.
QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

} // namespace

ThrowawayCertificate ThrowawayCertificate::make()
{
    ThrowawayCertificate out;
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    // Both free functions accept null, so one branch covers either failure. The caller then gets a
    // null certificate and a null key.
    if (!key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        return out;
    }
    // The version field counts from zero: 2 means X.509 version 3, the one that allows the
    // extensions added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour before now to an hour after, so a small difference between clocks does
    // not matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject is what makes it self-signed. The name is copied, so its CN has to
    // be in place first.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients compare an IP address with the subject alternative name, and CA:TRUE lets a test
    // install the certificate as its own root.
    for (const auto &[nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        if (X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // The signature covers all the fields and extensions above, so a change after this call would
    // make it invalid.
    X509_sign(cert, key, EVP_sha256());
    BIO *cb = BIO_new(BIO_s_mem());
    BIO *kb = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cb, cert);
    PEM_write_bio_PrivateKey(kb, key, nullptr, nullptr, 0, nullptr, nullptr);
    out.certificate = QSslCertificate(bioText(cb), QSsl::Pem);
    out.key = QSslKey(bioText(kb), QSsl::Ec, QSsl::Pem);
    BIO_free(cb);
    BIO_free(kb);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

TestGateway::TestGateway(const ThrowawayCertificate *tls, QObject *parent) : QObject(parent)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(tls->certificate);
        conf.setPrivateKey(tls->key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(conf);
        // Sockets whose handshake fails are dropped by the server itself.
        m_server = std::move(server);
        m_tls = true;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // Connected before listen so that no connection is missed. In HTTPS mode a socket arrives here
    // after its handshake, so the reading code sees plain bytes in both modes.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = m_server->nextPendingConnection())
            accept(s);
    });
    // Port 0 lets the system choose a free port, which url() reads back. listening() tells whether
    // this worked.
    m_server->listen(QHostAddress::LocalHost, 0);
}

// Defined here because the header only declares QTcpServer, and the unique_ptr needs the full type
// to delete it.
TestGateway::~TestGateway() = default;

bool TestGateway::listening() const { return m_server->isListening(); }

QUrl TestGateway::url() const
{
    QUrl u;
    u.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(m_server->serverPort());
    return u;
}

int TestGateway::sendRequests() const
{
    int n = 0;
    for (const GatewayRequest &r : m_requests)
        if (r.path.startsWith("/YFMsg.asp"))
            ++n;
    return n;
}

void TestGateway::accept(QTcpSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // The socket is still emitting its signal at this point, so it is deleted later, from the
    // event loop.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
    // A request may have arrived before readyRead was connected; without this read it could wait
    // for a signal that has already gone by.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

// One read may bring part of a request or several at once. The loop takes off complete requests
// and returns when the rest is incomplete, leaving it in the buffer for the next readyRead.
void TestGateway::readFrom(QTcpSocket *socket)
{
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    for (;;) {
        const int headEnd = int(buf.indexOf("\r\n\r\n"));
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buf.left(headEnd).split('\n');
        GatewayRequest r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = int(lines[i].indexOf(':'));
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A request without Content-Length gives 0 and is complete at the blank line. The 4 below
        // is the length of that blank line's CR LF CR LF.
        const int length = r.headers.value("content-length").toInt();
        if (buf.size() < headEnd + 4 + length)
            return;
        r.body = buf.mid(headEnd + 4, length);
        buf.remove(0, headEnd + 4 + length);
        // Fields are split at & and = before decoding, so an escaped %26 or %3D stays inside its
        // value.
        for (const QByteArray &field : r.body.split('&')) {
            const int eq = int(field.indexOf('='));
            if (eq < 0)
                continue;
            const QString name = QString::fromLatin1(field.left(eq));
            // Line ends within a value come out as a plain line feed, whether they were sent as CR
            // LF or LF.
            const QStringList decoded = gbk::linesOf(gbk::formDecode(field.mid(eq + 1)));
            r.form.insert(name, decoded.join(QLatin1Char('\n')));
            r.fieldOrder << name;
        }
        m_requests << r;
        // The script is used up in order of arrival across all connections, not per connection.
        const GatewayAnswer a = m_script.isEmpty() ? defaultAnswer : m_script.takeFirst();
        answer(socket, a);
        emit requestReceived();
        // Closing may already have run the disconnected handler, which removes this socket's
        // buffer, so buf must not be touched again.
        if (a.kind == GatewayAnswer::Kind::Stall || a.kind == GatewayAnswer::Kind::CloseAfterBody)
            return;
    }
}

void TestGateway::answer(QTcpSocket *socket, const GatewayAnswer &a)
{
    auto statusLine = [](int status) {
        const char *reason = status == 200 ? "OK" : status == 302 ? "Found" : status == 500 ? "Internal Server Error" : "Status";
        return QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason + "\r\n";
    };
    QByteArray out;
    switch (a.kind) {
    case GatewayAnswer::Kind::Stall:
        // Nothing is written and the connection stays open, so the client runs into its own
        // timeout.
        return;
    case GatewayAnswer::Kind::Text:
        out = statusLine(a.status) + "Content-Type: " + a.contentType + "\r\nContent-Length: "
            + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body;
        break;
    case GatewayAnswer::Kind::Gzip: {
        // Content-Length must count the compressed bytes, not the original body.
        const QByteArray z = gzipOf(a.body);
        out = statusLine(200) + "Content-Type: text/plain\r\nContent-Encoding: gzip\r\nContent-Length: "
            + QByteArray::number(z.size()) + "\r\n\r\n" + z;
        break;
    }
    // With no length given, the end of the connection is what ends the body. disconnectFromHost
    // closes only after the pending bytes are written.
    case GatewayAnswer::Kind::CloseAfterBody:
        out = statusLine(200) + "Content-Type: text/plain\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return;
    case GatewayAnswer::Kind::Redirect:
        // The body is the same 1 as the default answer, so a client that ignores the status would
        // take the redirect for an ordinary reply.
        out = statusLine(302) + "Location: " + a.location + "\r\nContent-Length: 1\r\n\r\n1";
        break;
    }
    socket->write(out);
}

bool TestGateway::waitForRequests(int n, int timeoutMs)
{
    // n counts from the creation of the gateway, not from this call.
    return waitUntil([this, n] { return m_requests.size() >= n; }, timeoutMs);
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0, and one that comes true in the last slice still counts.
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace tyke::test
