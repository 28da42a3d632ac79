// Jet date-time values: the canonical stored text and the day serial
// (days since 1899-12-30, fraction = time of day) that date arithmetic uses.
#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

namespace tyke {

namespace jetdate {

// The one stored form of every date-time column: "yyyy-MM-dd HH:mm:ss".
QString canonical(const QDateTime &t);
// Reads the texts the program and stored statements write: ISO dates with or
// without a time ("yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss",
// "yyyy/M/d ..."), US "M/d/yyyy" as in #3/5/2009#, and a bare time ("12:30").
// Impossible dates (2009-02-29) give nothing rather than a guess.
std::optional<QDateTime> parse(const QString &text);
// The canonical form of a text, or nothing when it is not a date.
std::optional<QString> canonicalize(const QString &text);

double toSerial(const QDateTime &t);
QDateTime fromSerial(double serial);

} // namespace jetdate
} // namespace tyke
