// The member photo column: bytes go through a bound parameter, never SQL text.
#pragma once
#include <QByteArray>
#include <QString>

namespace tyke {

class Connection;

// JPEG bytes of a picture file: a .BMP file is converted, any other file is kept as it is.
// Empty when the file cannot be read or converted.
QByteArray photoBytesFromFile(const QString &file);
// Writes (or with empty bytes clears) the member's photo.
bool writeMemberPhoto(Connection &connection, qint64 memberId, const QByteArray &jpeg);

} // namespace tyke
