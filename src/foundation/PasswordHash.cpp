/*
 * Turns a typed password into a text record that describes itself, and later tests typed text
 * against such a record. Hashing draws a fresh salt from g_random, derives the hash and joins
 * scheme, iteration count, salt and hash with '$'. Checking takes the record apart and derives
 * again with the record's own salt, count and hash length. Stored text that does not parse as a
 * record is compared as plain text.
 */
#include "foundation/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>

namespace tyke {
namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Used for new hashes only: CheckPassword takes the count from each record, so changing this
// leaves existing records verifiable.
constexpr int kIterations = 120000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

bool derive(const QString &plain, const QByteArray &salt, int iterations, int length, QByteArray &out)
{
    const QByteArray pw = plain.toUtf8();
    out.resize(length);
    return PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                             int(salt.size()), iterations, EVP_sha256(), length,
                             reinterpret_cast<unsigned char *>(out.data())) == 1;
}

bool opensslRandom(unsigned char *out, int count)
{
    return RAND_bytes(out, count) == 1;
}
RandomBytesSource g_random = &opensslRandom;

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool parse(const QString &stored, ParsedHash &p)
{
    // Base64 never contains '$', so a well-formed record splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1)
        return false;
    // Without the abort option Qt skips characters outside the alphabet and decodes the rest, so
    // damaged text would still parse.
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.isEmpty())
        return false;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

void setRandomBytesSource(RandomBytesSource source)
{
    // Null puts OpenSSL's generator back, so HashPassword can call g_random without testing it.
    g_random = source ? source : &opensslRandom;
}

std::optional<QString> HashPassword(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (!g_random(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes))
        return std::nullopt;
    QByteArray hash;
    if (!derive(plain, salt, kIterations, kHashBytes, hash))
        return std::nullopt;
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString &stored)
{
    ParsedHash p;
    return parse(stored, p);
}

PasswordCheck CheckPassword(const QString &typed, const QString &stored)
{
    if (stored.isEmpty())
        return typed.isEmpty() ? PasswordCheck::Match : PasswordCheck::Mismatch;
    ParsedHash p;
    if (!parse(stored, p))
        return typed == stored ? PasswordCheck::LegacyMatch : PasswordCheck::Mismatch;
    if (typed.isEmpty())
        return PasswordCheck::Mismatch;
    QByteArray hash;
    // Deriving as many bytes as the record holds makes both buffers equally long, which the
    // comparison below needs: it takes one length for both.
    if (!derive(typed, p.salt, p.iterations, int(p.hash.size()), hash))
        return PasswordCheck::Mismatch;
    // CRYPTO_memcmp's running time does not depend on where the bytes differ.
    return CRYPTO_memcmp(hash.constData(), p.hash.constData(), size_t(hash.size())) == 0 ? PasswordCheck::Match
                                                                                        : PasswordCheck::Mismatch;
}

} // namespace tyke
