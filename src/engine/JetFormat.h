// Jet's texts of values: CStr/Str of numbers and the FORMAT masks for dates and numbers.
#pragma once
#include "engine/JetDateMath.h"
#include <QString>

namespace tyke::jetformat {

// CStr of a number: integers plainly, others with up to 15 significant digits ("0.1", "1E-05").
QString numberText(double v);
QString integerText(long long v);
// True when the mask formats dates (has d m y h n s w q or AM/PM outside quotes).
bool isDateMask(const QString &mask);
QString formatDate(const jetdate::Moment &m, const QString &mask);
// Numeric masks: 0 # . , % and literals, up to four ';' sections (positive;negative;zero;null).
QString formatNumber(double v, const QString &mask);

} // namespace tyke::jetformat
