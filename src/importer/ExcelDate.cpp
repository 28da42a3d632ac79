#include "importer/ExcelDate.h"

#include <cmath>

namespace tyke::importer {

QDateTime dateFromSerial(double serial, bool system1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
        return {};
    double day = std::floor(serial);
    qint64 seconds = qint64(std::llround((serial - day) * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    QDate date;
    if (system1904) {
        date = QDate(1904, 1, 1).addDays(qint64(day));
    } else {
        // Serial 60 is the 29 February 1900 that never was; below it the days
        // count from 1899-12-31, above it from 1899-12-30.
        if (day == 60)
            return {};
        date = day < 60 ? QDate(1899, 12, 31).addDays(qint64(day)) : QDate(1899, 12, 30).addDays(qint64(day));
        if (day == 0)
            date = QDate(1899, 12, 30);   // a bare time of day
    }
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

} // namespace tyke::importer
