// Login passwords as salted slow hashes (PBKDF2-HMAC-SHA256); shared by the
// login dialog and the personnel editor.
#pragma once
#include <QString>

#include <optional>

namespace tyke {

enum class PasswordCheck {
    Mismatch,
    Match,        // the stored value is a hash (or empty) and the typed text fits it
    LegacyMatch,  // the stored value is an old plain text equal to the typed text: store its hash now
};

// The value to store for a password: empty for no password, else
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". Nothing when the
// random salt or the derivation failed: the caller must not store anything then
// (an empty value would mean "no password").
std::optional<QString> HashPassword(const QString &plain);

// Where the salt comes from (OpenSSL's generator); tests put a failing source here.
using RandomBytesSource = bool (*)(unsigned char *out, int count);
void setRandomBytesSource(RandomBytesSource source);
// Exact (case-sensitive) comparison of a typed password with a stored value.
PasswordCheck CheckPassword(const QString &typed, const QString &stored);
// True when the stored value has the hash form.
bool IsPasswordHash(const QString &stored);

} // namespace tyke
