// Text as the gateway and Windows files carry it: GBK bytes, refused rather than
// guessed where a character has no GBK form, and lines of files written on Windows.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tyke::gbk {

struct Encoded {
    bool ok = false;
    QByteArray bytes;
    // The characters that have no GBK form, each once, in order of appearance.
    QString refused;
};

// The GBK bytes of the text; nothing is replaced: a character outside GBK makes ok false.
Encoded encode(const QString &text);
// Whether every character of the text has a GBK form.
bool fits(const QString &text);

// application/x-www-form-urlencoded form of bytes: letters, digits and "-._*" as they
// are, a blank as "+", every other byte as %XX (so "+" and "&" arrive as typed).
QByteArray formEncode(const QByteArray &bytes);
// The reverse (what a gateway reads back); malformed escapes are kept as they are.
QByteArray formDecode(const QByteArray &encoded);

// The lines of a text file written on Windows: GBK (UTF-8 when it starts with the
// UTF-8 mark), CR removed, split at LF. exists is false when the file cannot be read.
QStringList readLines(const QString &path, bool *exists = nullptr);
// The same for bytes already read.
QStringList linesOf(const QByteArray &bytes);

} // namespace tyke::gbk
