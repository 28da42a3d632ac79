/*
 * Builds the byte commands that read, unlock and write a memory card, and decodes the answers that
 * come back; nothing here talks to a reader or keeps state. Each builder takes the same four-byte
 * header and appends a length byte, followed by the data if there is any. On the way back,
 * answerData releases data only behind status 90 00, whereas the answer to a presented code has
 * its own test.
 */
#include "members/MemoryCardCommands.h"

#include "foundation/StoredTextCipher.h"

#include <QRegularExpression>
#include <bit>

namespace tyke::card {

namespace {

QByteArray apdu(quint8 ins, quint8 p1, quint8 p2)
{
    QByteArray a;
    a.append(char(0xFF));
    a.append(char(ins));
    a.append(char(p1));
    a.append(char(p2));
    return a;
}

} // namespace

QByteArray selectCardTypeApdu()
{
    QByteArray a = apdu(0xA4, 0x00, 0x00);
    a.append(char(0x01));
    a.append(char(0x06));
    return a;
}

QByteArray readMemoryApdu(int address, int length)
{
    QByteArray a = apdu(0xB0, 0x00, quint8(address));
    a.append(char(quint8(length)));
    return a;
}

QByteArray readErrorCounterApdu()
{
    QByteArray a = apdu(0xB1, 0x00, 0x00);
    a.append(char(0x04));
    return a;
}

QByteArray presentCodeApdu(const QByteArray &code)
{
    QByteArray a = apdu(0x20, 0x00, 0x00);
    a.append(char(quint8(code.size())));
    a.append(code);
    return a;
}

QByteArray updateMemoryApdu(int address, const QByteArray &data)
{
    QByteArray a = apdu(0xD6, 0x00, quint8(address));
    a.append(char(quint8(data.size())));
    a.append(data);
    return a;
}

int statusWord(const QByteArray &answer)
{
    if (answer.size() < 2)
        return 0;
    // The quint8 casts stop a signed char from sign-extending, so the bytes 90 00 give 0x9000.
    return (quint8(answer.at(answer.size() - 2)) << 8) | quint8(answer.at(answer.size() - 1));
}

std::optional<QByteArray> answerData(const QByteArray &answer)
{
    if (statusWord(answer) != 0x9000)
        return std::nullopt;
    return answer.left(answer.size() - 2);
}

int triesLeft(quint8 errorCounter)
{
    // Only the low three bits count: 0x07 gives 3, 0x03 gives 2 and 0x00 gives 0.
    return std::popcount(unsigned(errorCounter & 0x07));
}

bool codeAccepted(const QByteArray &answer)
{
    // The reader answers 90 and the counter after the comparison; a right code restores all three tries.
    return answer.size() == 2 && quint8(answer.at(0)) == 0x90 && quint8(answer.at(1)) == 0x07;
}

std::optional<QByteArray> parseSecurityCode(const QString &text)
{
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    const QString t = text.trimmed();
    if (!sixHex.match(t).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

std::optional<QByteArray> numberBytes(const QString &number)
{
    // The limit is in GBK bytes, not characters, so a Chinese character uses two. Exactly 32 bytes
    // fit, with no closing zero; an embedded zero is refused because numberFromBytes would cut the
    // number there.
    QByteArray bytes = toGbk(number);
    if (bytes.size() > kNumberLength || bytes.contains('\0'))
        return std::nullopt;
    bytes.append(QByteArray(kNumberLength - bytes.size(), '\0'));
    return bytes;
}

QString numberFromBytes(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return fromGbk(end < 0 ? bytes.left(kNumberLength) : bytes.left(std::min(end, kNumberLength))).trimmed();
}

} // namespace tyke::card
