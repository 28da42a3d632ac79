/*
 * Talks to a memory card through PC/SC, from picking a reader to reading, unlocking and rewriting
 * the number. A CardReader goes through fixed stages: open() finds the reader, initMemoryCard()
 * connects and selects the card type, and then read(), triesLeft(), presentCode() and update()
 * each send one command through transmit(). The free functions share the single object from
 * programCardReader(). Apart from OpenCardReader and CloseCardReader, they run a whole
 * open-to-close cycle per call, so they also end a session opened earlier.
 */
#include "members/CardReader.h"

#include "members/MemoryCardCommands.h"

#include <QStringList>

#include <winscard.h>

namespace tyke {

// The hasContext and hasCard flags, not the handle values, say what must be released; a handle
// means something only while its flag is true.
struct CardReader::State {
    SCARDCONTEXT context = 0;
    bool hasContext = false;
    QByteArray reader;
    SCARDHANDLE card = 0;
    bool hasCard = false;
    DWORD protocol = 0;
};

CardReader::CardReader() : d(std::make_unique<State>()) {}

// Defined here because unique_ptr can only destroy State where the type is complete.
CardReader::~CardReader() { close(); }

// Closes the previous reader before looking at the port, so a failed open() leaves nothing open.
// Port 3 becomes index 2; ports such as 0 or 5 keep index -1 and are refused.
bool CardReader::open(int port)
{
    close();
    int index = -1;
    if (port == 100 || port == -1)
        index = 0;
    else if (port >= 1 && port <= 4)
        index = port - 1;
    if (index < 0)
        return false;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &d->context) != SCARD_S_SUCCESS)
        return false;
    d->hasContext = true;
    DWORD size = 0;
    // The first call only asks for the length of the name list; the second fills a buffer of that
    // size. From here on the context exists, so each failing path goes through close() to release
    // it.
    if (SCardListReaders(d->context, nullptr, nullptr, &size) != SCARD_S_SUCCESS || size == 0) {
        close();
        return false;
    }
    QByteArray names(int(size), '\0');
    if (SCardListReaders(d->context, nullptr, names.data(), &size) != SCARD_S_SUCCESS) {
        close();
        return false;
    }
    // A multi-string: names separated by zero bytes, ended by an empty one.
    const QList<QByteArray> list = names.left(int(size)).split('\0');
    // Counts only names that are not empty, since split() also yields the empty pieces at the end.
    // For "A", "B" and the closing zero, index 1 passes A with seen 0 and takes B with seen 1. An
    // index past the last name falls through to close().
    int seen = 0;
    for (const QByteArray &name : list) {
        if (name.isEmpty())
            continue;
        if (seen++ == index) {
            d->reader = name;
            return true;
        }
    }
    close();
    return false;
}

void CardReader::close()
{
    // The card connection was made within the context, so it is ended before the context goes. The
    // flags make a second close() harmless, which open() and the destructor rely on.
    releaseCard();
    if (d->hasContext)
        SCardReleaseContext(d->context);
    d->hasContext = false;
    d->context = 0;
    d->reader.clear();
}

bool CardReader::isOpen() const { return d->hasContext && !d->reader.isEmpty(); }

QString CardReader::readerName() const { return QString::fromLocal8Bit(d->reader); }

int CardReader::status()
{
    if (!isOpen())
        return -1;
    SCARD_READERSTATE state{};
    state.szReader = d->reader.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    // The zero timeout makes this a poll: with SCARD_STATE_UNAWARE the call reports the present
    // state instead of waiting for a change.
    const LONG rc = SCardGetStatusChange(d->context, 0, &state, 1);
    if (rc != SCARD_S_SUCCESS)
        return -1;
    if (state.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_UNAVAILABLE))
        return -1;
    return (state.dwEventState & SCARD_STATE_PRESENT) ? 0 : 1;
}

void CardReader::releaseCard()
{
    if (d->hasCard)
        SCardDisconnect(d->card, SCARD_LEAVE_CARD);
    d->hasCard = false;
    d->card = 0;
}

bool CardReader::initMemoryCard()
{
    if (!isOpen())
        return false;
    // A second call starts from a fresh connection, and the old handle is not lost when
    // SCardConnect overwrites it.
    releaseCard();
    if (SCardConnect(d->context, d->reader.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                     &d->card, &d->protocol)
        != SCARD_S_SUCCESS)
        return false;
    // Set before the select command because transmit() refuses to run without it. If the card then
    // refuses the selection, the connection stays until releaseCard() or close().
    d->hasCard = true;
    QByteArray answer;
    return transmit(card::selectCardTypeApdu(), &answer) && card::statusWord(answer) == 0x9000;
}

bool CardReader::transmit(const QByteArray &command, QByteArray *answer)
{
    // Cleared first, so after a failure the caller holds an empty answer and not an older one.
    // True means only that the exchange took place; the status word in the answer still has to be
    // checked.
    answer->clear();
    if (!d->hasCard)
        return false;
    // Room for 256 data bytes and the two status bytes of a short answer.
    QByteArray buffer(258, '\0');
    DWORD length = DWORD(buffer.size());
    // The header structure must match the protocol that SCardConnect negotiated.
    const SCARD_IO_REQUEST *pci = d->protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG rc = SCardTransmit(d->card, pci, reinterpret_cast<const BYTE *>(command.constData()),
                                  DWORD(command.size()), nullptr, reinterpret_cast<BYTE *>(buffer.data()), &length);
    if (rc != SCARD_S_SUCCESS)
        return false;
    *answer = buffer.left(int(length));
    return true;
}

bool CardReader::read(int address, int length, QByteArray *out)
{
    QByteArray answer;
    if (!transmit(card::readMemoryApdu(address, length), &answer))
        return false;
    const auto data = card::answerData(answer);
    // A short answer counts as a failure, and *out is then left untouched.
    if (!data || data->size() != length)
        return false;
    *out = *data;
    return true;
}

// The -1 for an unreadable counter is also below the minimum that writeOpen() asks for, so an
// unknown count blocks the write.
int CardReader::triesLeft()
{
    QByteArray answer;
    if (!transmit(card::readErrorCounterApdu(), &answer))
        return -1;
    const auto data = card::answerData(answer);
    if (!data || data->isEmpty())
        return -1;
    return card::triesLeft(quint8(data->at(0)));
}

bool CardReader::presentCode(const QByteArray &code)
{
    QByteArray answer;
    return transmit(card::presentCodeApdu(code), &answer) && card::codeAccepted(answer);
}

bool CardReader::update(int address, const QByteArray &data)
{
    QByteArray answer;
    return transmit(card::updateMemoryApdu(address, data), &answer) && card::statusWord(answer) == 0x9000;
}

CardReader &programCardReader()
{
    static CardReader reader;
    return reader;
}

bool OpenCardReader(int port) { return programCardReader().open(port); }

void CloseCardReader() { programCardReader().close(); }

bool CardReaderPresent(int port)
{
    CardReader &r = programCardReader();
    // Any status from 0 up will do: an empty reader (1) is present too.
    const bool present = r.open(port) && r.status() >= 0;
    r.close();
    return present;
}

QString ReadCardNumber(int port)
{
    CardReader &r = programCardReader();
    QString number;
    QByteArray bytes;
    // The order matters: each step needs the one before it, and && stops at the first failure with
    // number still empty.
    if (r.open(port) && r.status() == 0 && r.initMemoryCard()
        && r.read(card::kNumberAddress, card::kNumberLength, &bytes))
        number = card::numberFromBytes(bytes);
    r.close();
    return number;
}

namespace {

// Expects an open reader and leaves closing it to the caller. Number and code are checked before
// the card is touched, so a typing mistake is reported even with no card inserted and costs no
// try.
CardWriteOutcome writeOpen(CardReader &r, const QString &code, const QString &number)
{
    const auto data = card::numberBytes(number.trimmed());
    if (!data)
        return CardWriteOutcome::BadNumber;
    const auto codeBytes = card::parseSecurityCode(code);
    if (!codeBytes)
        return CardWriteOutcome::BadCode;
    const int status = r.status();
    if (status == 1)
        return CardWriteOutcome::NoCard;
    if (status < 0)
        return CardWriteOutcome::NoReader;
    if (!r.initMemoryCard())
        return CardWriteOutcome::NotAMemoryCard;
    // Each wrong code costs a try and the third locks the card for good: never spend the last ones.
    if (r.triesLeft() < card::kMinimumTriesToWrite)
        return CardWriteOutcome::TooFewTries;
    if (!r.presentCode(*codeBytes))
        return CardWriteOutcome::CodeRefused;
    if (!r.update(card::kNumberAddress, *data))
        return CardWriteOutcome::WriteFailed;
    // Success is reported only after the bytes read back equal those sent.
    QByteArray back;
    if (!r.read(card::kNumberAddress, card::kNumberLength, &back) || back != *data)
        return CardWriteOutcome::WriteFailed;
    return CardWriteOutcome::Written;
}

} // namespace

CardWriteOutcome writeCardNumber(int port, const QString &code, const QString &number)
{
    CardReader &r = programCardReader();
    CardWriteOutcome outcome = CardWriteOutcome::NoReader;
    if (r.open(port))
        outcome = writeOpen(r, code, number);
    r.close();
    return outcome;
}

bool WriteCardNumber(int port, const QString &code, const QString &number)
{
    return writeCardNumber(port, code, number) == CardWriteOutcome::Written;
}

// " 2 " gives 2, while empty text or "USB" gives 100. A number outside the known ports, such as 7,
// is passed on and refused later by open().
int cardPortFromText(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 100;
}

} // namespace tyke
