// The storage-card commands a PC/SC reader accepts for SLE4442 memory cards
// (class byte FF, answered by the reader itself), and what their answers mean.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace tyke::card {

// Where the VIP number lives on the card: text, then zero bytes.
inline constexpr int kNumberAddress = 32;
inline constexpr int kNumberLength = 32;
// A write is refused below this many presentation tries: the card must never be locked by us.
inline constexpr int kMinimumTriesToWrite = 2;
// The card type's security code as it leaves the factory.
inline const QString kFactoryCode = QStringLiteral("FFFFFF");

QByteArray selectCardTypeApdu();                         // SLE4432/4442/4436
QByteArray readMemoryApdu(int address, int length);
QByteArray readErrorCounterApdu();
QByteArray presentCodeApdu(const QByteArray &code);      // three bytes
QByteArray updateMemoryApdu(int address, const QByteArray &data);

// The status word of an answer (0 when the answer is shorter than two bytes).
int statusWord(const QByteArray &answer);
// The data in front of the status word when the status is 90 00.
std::optional<QByteArray> answerData(const QByteArray &answer);
// Tries left, from the error counter byte (one bit per try).
int triesLeft(quint8 errorCounter);
// Whether the answer to presentCodeApdu says the code was right (all tries restored).
bool codeAccepted(const QByteArray &answer);

// Six hexadecimal digits to the card's three code bytes; nothing when the text is not that.
std::optional<QByteArray> parseSecurityCode(const QString &text);
// The number as the card holds it (GBK, zero padded to kNumberLength); nothing when it does not fit.
std::optional<QByteArray> numberBytes(const QString &number);
// The number read from the card's bytes: up to the first zero byte, trimmed.
QString numberFromBytes(const QByteArray &bytes);

} // namespace tyke::card
