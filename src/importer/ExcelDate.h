// Spreadsheet date serials: days since 1899-12-30 (with the 1900 leap-year quirk
// below day 61) or, in the 1904 system, days since 1904-01-01; the fraction is the time.
#pragma once
#include <QDateTime>

namespace tyke::importer {
// An invalid QDateTime for serials no calendar date has (negative, 60 in the 1900 system, too large).
QDateTime dateFromSerial(double serial, bool system1904);
} // namespace tyke::importer
