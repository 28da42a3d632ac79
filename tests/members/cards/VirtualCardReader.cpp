/*
 * Runs a private pcscd with the vpcd driver and plays the card at the other end of the driver's
 * socket. start() takes a machine-wide lock, writes the configuration, launches the daemon and
 * waits until the reader is listed. insert() then connects to the driver's port and lets a thread
 * run serve(), which hands the commands to the card; remove() ends that thread. Both return only
 * when waitForCard() has seen pcscd report the change, or has given up.
 */
#include "members/cards/VirtualCardReader.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <optional>
#include <unistd.h>
#include <winscard.h>

namespace tyke::test {

namespace {

const char *kDaemon = "/usr/sbin/pcscd";
const char *kDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
const QString kFriendlyName = QStringLiteral("Tykeshot Test Reader");

// Binding to port 0 makes the system choose a free port, and getsockname() tells which. The socket
// is closed again so that the driver can listen there. Returns 0 when either call fails.
quint16 freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// TCP may deliver a message in pieces, so this reads on until length bytes are in. False means the
// other end closed or the call failed.
bool readFully(int s, char *buffer, int length)
{
    while (length > 0) {
        const ssize_t n = ::recv(s, buffer, size_t(length), 0);
        if (n <= 0)
            return false;
        buffer += n;
        length -= int(n);
    }
    return true;
}

// The length goes first, high byte first: a full read of 256 bytes plus status is 258 bytes, sent
// as 01 02. MSG_NOSIGNAL turns a closed connection into a false result, where SIGPIPE would end
// the test program.
bool sendMessage(int s, const QByteArray &payload)
{
    QByteArray m;
    m.append(char((payload.size() >> 8) & 0xFF));
    m.append(char(payload.size() & 0xFF));
    m.append(payload);
    return ::send(s, m.constData(), size_t(m.size()), MSG_NOSIGNAL) == m.size();
}

// The readers pcscd lists, or nothing when no daemon answers.
std::optional<QStringList> listedReaders()
{
    SCARDCONTEXT c = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &c) != SCARD_S_SUCCESS)
        return std::nullopt;
    QStringList names;
    DWORD size = 0;
    // The first call only asks for the size. The second fills the buffer with names that each end
    // in a zero byte, plus one more zero at the end, hence the empty pieces to skip. A daemon
    // without readers gives an empty list, which still differs from no daemon.
    if (SCardListReaders(c, nullptr, nullptr, &size) == SCARD_S_SUCCESS && size > 0) {
        QByteArray buffer(int(size), '\0');
        if (SCardListReaders(c, nullptr, buffer.data(), &size) == SCARD_S_SUCCESS)
            for (const QByteArray &n : buffer.split('\0'))
                if (!n.isEmpty())
                    names << QString::fromLocal8Bit(n);
    }
    SCardReleaseContext(c);
    return names;
}

} // namespace

// Each early return destroys r, whose destructor stops what was started so far and gives the lock
// back.
std::unique_ptr<VirtualCardReader> VirtualCardReader::start(QString *whyNot, QString *failure)
{
    if (::geteuid() != 0) {
        *whyNot = QStringLiteral("pcscd cannot be started here: it needs root for /run/pcscd");
        return nullptr;
    }
    // Test programs run side by side; each waits for its turn before it looks for another daemon.
    std::unique_ptr<VirtualCardReader> r(new VirtualCardReader);
    // O_CLOEXEC keeps the descriptor out of pcscd; a daemon that inherited it would hold the lock
    // as well.
    r->m_turn = ::open("/tmp/tykeshot-test-pcscd.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (r->m_turn < 0 || ::flock(r->m_turn, LOCK_EX) != 0) {
        *failure = QStringLiteral("cannot take the test's pcscd lock file");
        return nullptr;
    }
    // Asks whether a daemon answers, not whether it has readers. Before the lock was taken, this
    // could have been another test's daemon.
    if (listedReaders()) {
        *whyNot = QStringLiteral("another pcscd is running on this machine");
        return nullptr;
    }
    if (!QFile::exists(QString::fromLatin1(kDaemon)) || !QFile::exists(QString::fromLatin1(kDriver))) {
        *failure = QStringLiteral("pcscd or the vpcd driver is missing (scripts/deps installs them)");
        return nullptr;
    }
    r->m_port = freePort();
    QFile conf(r->m_configDir.filePath(QStringLiteral("vpcd")));
    if (r->m_port == 0 || !conf.open(QIODevice::WriteOnly)) {
        *failure = QStringLiteral("no port or configuration file for the virtual reader");
        return nullptr;
    }
    // The driver's port in hex, for both the device name and the channel: 40000 becomes 0x9c40.
    const QString hex = QStringLiteral("0x%1").arg(r->m_port, 4, 16, QLatin1Char('0'));
    conf.write(QStringLiteral("FRIENDLYNAME \"%1\"\nDEVICENAME /dev/null:%2\nLIBPATH %3\nCHANNELID %2\n")
                   .arg(kFriendlyName, hex, QString::fromLatin1(kDriver))
                   .toUtf8());
    // Closing writes the buffered text out, so the daemon finds the whole file.
    conf.close();

    r->m_daemon = std::make_unique<QProcess>();
    r->m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    // With -f pcscd stays in the foreground, as this process's child, so its state can be watched
    // and the destructor can end it.
    r->m_daemon->start(QString::fromLatin1(kDaemon), {QStringLiteral("-f"), QStringLiteral("-c"), r->m_configDir.path()});
    if (!r->m_daemon->waitForStarted(5000)) {
        *failure = QStringLiteral("pcscd did not start: ") + r->m_daemon->errorString();
        return nullptr;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        // A daemon that ends by itself goes into whyNot with its output, so the tests skip; one
        // that runs on without listing the reader goes into failure.
        if (r->m_daemon->state() != QProcess::Running) {
            *whyNot = QStringLiteral("pcscd stopped at once: ") + QString::fromLocal8Bit(r->m_daemon->readAll());
            r->m_daemon.reset();
            return nullptr;
        }
        if (const auto names = listedReaders()) {
            for (const QString &n : *names)
                if (n.startsWith(kFriendlyName)) {
                    // pcscd adds interface and slot numbers to the friendly name, so only the
                    // start is compared. The full name is kept because waitForCard() has to ask
                    // for exactly that one.
                    r->m_readerName = n;
                    return r;
                }
        }
        QThread::msleep(25);
    }
    *failure = QStringLiteral("pcscd never listed the virtual reader: ") + QString::fromLocal8Bit(r->m_daemon->readAll());
    return nullptr;
}

// The card side ends first, then the daemon, and the lock goes last: released earlier, it would
// let the next test find this daemon still running and skip.
VirtualCardReader::~VirtualCardReader()
{
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_daemon && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->terminate();
        if (!m_daemon->waitForFinished(5000)) {
            m_daemon->kill();
            m_daemon->waitForFinished(2000);
        }
    }
    if (m_turn >= 0)
        ::close(m_turn); // gives the turn to the next test
}

bool VirtualCardReader::insert(Sle4442Card *card)
{
    // Ends the thread and socket of a card that is still in; with an empty reader it returns at
    // once.
    remove();
    QElapsedTimer t;
    t.start();
    // vpcd listens once pcscd has loaded it; the card connects to it as vicc does.
    while (t.elapsed() < 5000) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_port);
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
            m_socket = s;
            // The thread uses the caller's card until the socket is shut down.
            m_thread = std::thread([this, s, card] { serve(s, card); });
            return waitForCard(true);
        }
        ::close(s);
        QThread::msleep(25);
    }
    return false;
}

bool VirtualCardReader::remove()
{
    if (m_socket < 0)
        return true;
    ::shutdown(m_socket, SHUT_RDWR);
    // The shutdown above makes the thread's blocked recv() return, without which this join would
    // not end. The socket is closed only afterwards, so its number cannot be reused while the
    // thread still reads from it.
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_socket);
    m_socket = -1;
    return waitForCard(false);
}

void VirtualCardReader::serve(int s, Sle4442Card *card)
{
    for (;;) {
        unsigned char head[2];
        if (!readFully(s, reinterpret_cast<char *>(head), 2))
            return;
        const int length = (head[0] << 8) | head[1];
        QByteArray payload(length, '\0');
        if (length > 0 && !readFully(s, payload.data(), length))
            return;
        // One byte is a control code, anything else a command for the card. The power codes get no
        // reply; only the request for the ATR does.
        if (length == 1) {
            switch (quint8(payload.at(0))) {
            case 0: // off
            case 1: // on
            case 2: // reset
                card->reset();
                break;
            case 4: // the ATR
                if (!sendMessage(s, Sle4442Card::atr()))
                    return;
                break;
            default:
                break;
            }
            continue;
        }
        if (!sendMessage(s, card->answer(payload)))
            return;
    }
}

bool VirtualCardReader::waitForCard(bool present)
{
    SCARDCONTEXT c = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &c) != SCARD_S_SUCCESS)
        return false;
    const QByteArray name = m_readerName.toLocal8Bit();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    // With this state the first call reports the present state at once, so a change that came
    // before the call is not missed.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    bool reached = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        const LONG rc = SCardGetStatusChange(c, 1000, &state, 1);
        if (rc != SCARD_S_SUCCESS && rc != SCARD_E_TIMEOUT)
            break;
        const bool isPresent = state.dwEventState & SCARD_STATE_PRESENT;
        if (rc == SCARD_S_SUCCESS && isPresent == present) {
            reached = true;
            break;
        }
        // Hands the state just seen back, so that the next call waits for a change. With the old
        // value it would return immediately and the loop would spin.
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    }
    SCardReleaseContext(c);
    return reached;
}

} // namespace tyke::test
