// Checks of the values that the query bars write into a condition without quotes:
// the editor masks guide typing, these decide what may reach the SQL text.
#pragma once
#include <QDate>
#include <QString>
#include <optional>

namespace tyke::queryvalue {

// "-12", "7": an optional minus and digits.
bool isWholeNumber(const QString &v);
// "-1.5", "12": as written; "12." is read as "12.0". Nothing when it is not a decimal.
std::optional<QString> decimal(const QString &v);
// Digits only (counts N and record ids).
bool isCount(const QString &v);
// A typed date "yyyy/M/d" or "yy/M/d" ("-" also separates) that exists and lies
// between 1900-01-01 and 2079-06-06.
std::optional<QDate> date(const QString &v);
// The text a checked date is written as between "#" signs.
QString dateLiteral(const QDate &d);
// 1 to 12, and 1 to 31, with or without a leading zero.
bool isMonth(const QString &v);
bool isDay(const QString &v);

} // namespace tyke::queryvalue
