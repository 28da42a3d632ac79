/*
 * Converts text to and from an enciphered hexadecimal form that can be stored as a string.
 * Enciphering goes from text to GBK bytes, zero padding, AES-192 blocks, an 8-byte length in front
 * and finally upper-case hex; deciphering runs the same path backwards. The overloads without a
 * key use one key text shared by the process and guarded by a mutex. Failures come back as an
 * empty string, which the functions for stored values use to tell enciphered text from plain.
 */
#include "foundation/StoredTextCipher.h"

#include <openssl/evp.h>
#include <unicode/ucnv.h>

#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace tyke {
namespace {

QMutex g_keyMutex;
QString g_keyText = kDefaultCipherKeyText;

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr openGbk()
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("GBK", &status));
    if (U_FAILURE(status))
        return nullptr;
    return c;
}

// The key text's bytes at the start of 24 zero bytes, cut after 24.
QByteArray keyBytes(const QString &keyText)
{
    // The cut is made in GBK bytes, not characters: 30 bytes keep their first 24, and 5 bytes are
    // followed by 19 zeros. The cipher reads exactly 24 bytes through a bare pointer, so the
    // length must not vary.
    QByteArray key = toGbk(keyText).left(24);
    key.append(QByteArray(24 - key.size(), '\0'));
    return key;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};

// Whole 16-byte blocks through AES-192 one by one (ECB, no padding of OpenSSL's own).
bool aesBlocks(const QByteArray &key, const QByteArray &in, bool encrypt, QByteArray &out)
{
    // With padding switched off OpenSSL accepts whole blocks only; empty input is refused as well.
    if (in.isEmpty() || in.size() % 16 != 0)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // OpenSSL's default padding would add a block to full input, and on deciphering it would
    // reject data filled up with zeros.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // The spare block is room that OpenSSL may ask for beyond the input length; the resize below
    // removes it again.
    out.resize(in.size() + 16);
    int len = 0;
    int tail = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(in.constData()),
                         int(in.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
        return false;
    out.resize(len + tail);
    return out.size() == in.size();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Two digits per byte from the first character; a final lone digit is a byte of its own.
bool parseHex(const QString &text, QByteArray &out)
{
    // "41F" gives the bytes 0x41 and 0x0F. Any character that is not a hex digit, a space
    // included, fails the whole text.
    out.clear();
    out.reserve(text.size() / 2 + 1);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text.at(i));
        if (hi < 0)
            return false;
        if (i + 1 == text.size()) {
            out.append(char(hi));
            break;
        }
        const int lo = hexDigit(text.at(i + 1));
        if (lo < 0)
            return false;
        out.append(char(hi * 16 + lo));
    }
    return true;
}

// Removes the zero padding, and with it blanks and control codes at both ends of the text.
// Two-byte GBK characters stay whole, since neither of their bytes is as low as 32.
QByteArray trimLowCodes(const QByteArray &b)
{
    qsizetype from = 0;
    qsizetype to = b.size();
    while (from < to && quint8(b.at(from)) <= 32)
        ++from;
    while (to > from && quint8(b.at(to - 1)) <= 32)
        --to;
    return b.mid(from, to - from);
}

} // namespace

void setCipherKeyText(const QString &keyText)
{
    QMutexLocker lock(&g_keyMutex);
    g_keyText = keyText.isEmpty() ? kDefaultCipherKeyText : keyText;
}

QString cipherKeyText()
{
    // The caller gets its own copy, so the lock is not held while text is enciphered.
    QMutexLocker lock(&g_keyMutex);
    return g_keyText;
}

QString EncipherText(const QString &text) { return EncipherText(text, cipherKeyText()); }
QString DecipherText(const QString &text) { return DecipherText(text, cipherKeyText()); }

QString SecretFromStored(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // An empty result means the value is not in enciphered form, so it is returned as it was
    // stored.
    const QString plain = DecipherText(stored);
    return plain.isEmpty() ? stored : plain;
}

QString EncipheredFromStored(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // A value that already deciphers is kept, so passing a result in again does not encipher it
    // twice.
    return DecipherText(stored).isEmpty() ? EncipherText(stored) : stored;
}

QString EncipherText(const QString &text, const QString &keyText)
{
    if (text.isEmpty())
        return {};
    const QByteArray plain = toGbk(text);
    if (plain.isEmpty())
        return {};
    const qint64 n = plain.size();
    QByteArray layout;
    // Lowest byte first: a length of 5 starts the output with 0500000000000000.
    for (int i = 0; i < 8; ++i)
        layout.append(char((quint64(n) >> (8 * i)) & 0xff));
    QByteArray padded = plain;
    // 5 bytes grow to 16, so the result has (8 + 16) * 2 = 48 digits. The test leaves 16 bytes as
    // they are; without it they would gain a whole block of zeros.
    if (padded.size() % 16 != 0)
        padded.append(QByteArray(16 - padded.size() % 16, '\0'));
    QByteArray enciphered;
    if (!aesBlocks(keyBytes(keyText), padded, true, enciphered))
        return {};
    layout.append(enciphered);
    return QString::fromLatin1(layout.toHex().toUpper());
}

QString DecipherText(const QString &text, const QString &keyText)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes;
    // Exactly 8 bytes pass here but leave an empty body, which aesBlocks refuses.
    if (!parseHex(text, bytes) || bytes.size() < 8)
        return {};
    // The length prefix is only skipped: the padding is trimmed away below.
    const QByteArray body = bytes.mid(8);
    QByteArray plain;
    if (!aesBlocks(keyBytes(keyText), body, false, plain))
        return {};
    return fromGbk(trimLowCodes(plain));
}

QByteArray toGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    ConverterPtr c = openGbk();
    if (!c)
        return text.toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    // A first pass without a buffer only measures. ICU reports the needed length together with the
    // overflow status, so that status is expected here.
    const int32_t need = ucnv_fromUChars(c.get(), nullptr, 0, src, int32_t(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QByteArray out(need, '\0');
    // ICU functions return at once when the status passed in holds a failure, so the overflow from
    // measuring has to be cleared.
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminator; ICU reports that as a warning, which U_FAILURE does
    // not count.
    ucnv_fromUChars(c.get(), out.data(), need, src, int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return {};
    return out;
}

QString fromGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    ConverterPtr c = openGbk();
    if (!c)
        return QString::fromLatin1(bytes);
    UErrorCode status = U_ZERO_ERROR;
    // Measures first in the same way as toGbk; the length is in UTF-16 units, which is also how
    // QString counts.
    const int32_t need = ucnv_toUChars(c.get(), nullptr, 0, bytes.constData(), int32_t(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QString out(need, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_toUChars(c.get(), reinterpret_cast<UChar *>(out.data()), need, bytes.constData(), int32_t(bytes.size()),
                  &status);
    if (U_FAILURE(status))
        return {};
    return out;
}

} // namespace tyke
