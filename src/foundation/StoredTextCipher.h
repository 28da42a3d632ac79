// The cipher of stored texts (sale passwords, gateway passwords, card data):
// AES-192, each 16-byte block on its own, length prefix, upper-case hex text.
#pragma once
#include <QByteArray>
#include <QString>

namespace tyke {

// The key text every stored value was written with; SettingsFile may name another.
inline const QString kDefaultCipherKeyText = QStringLiteral("QZRTU Lockfield");

// The key text EncipherText/DecipherText use from now on (empty restores the default).
void setCipherKeyText(const QString &keyText);
QString cipherKeyText();

// Empty for an empty text; otherwise 2 x (8 + 16 x ceil(n / 16)) hex digits.
QString EncipherText(const QString &text);
// The plain text trimmed of codes 0..32 at both ends; empty on any failure.
QString DecipherText(const QString &text);

// Secrets kept in options (the default sale password) are written enciphered;
// a value written in the clear by an older program is still read correctly.
QString SecretFromStored(const QString &stored);      // the plain text
QString EncipheredFromStored(const QString &stored);  // its enciphered form

QString EncipherText(const QString &text, const QString &keyText);
QString DecipherText(const QString &text, const QString &keyText);

// Plain texts are stored as GBK bytes (the studio's Windows code page).
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

} // namespace tyke
