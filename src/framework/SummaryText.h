// Footer texts of summed list columns: the display format by summary and value
// kind, and the value put through it.
#pragma once
#include "engine/ColumnKind.h"

#include <QString>

namespace tyke {

enum class SummaryKind { None, Sum, Count, Min, Max, Average };

class SummaryText {
public:
    // "合计总金额: 0.00;合计总金额: -,0.00" and the like.
    static QString format(SummaryKind summary, ColumnKind valueKind, const QString &caption);
    // The value through such a format: the first section for zero and above, the
    // second for negatives; ",0" groups thousands, ".00" gives the decimals.
    static QString apply(const QString &format, double value);
};

} // namespace tyke
