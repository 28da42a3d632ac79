// A source value turned into what the target column stores, by the column's kind:
// text as written (13812345678, not 1.3812345678e+10), whole numbers, exact
// money to four places, dates in the stored form; or the reason it cannot be.
#pragma once
#include "engine/ColumnKind.h"
#include "importer/SourceReader.h"

#include <QVariant>

namespace tyke::importer {

struct TargetColumn {
    ColumnKind kind = ColumnKind::Text;
    bool memo = false;           // long text: no 255-character limit
};

struct Converted {
    bool ok = true;
    QVariant value;   // null QVariant for NULL; else qint64, double or QString
    QString reason;   // why not, when !ok
};

Converted convertValue(const SourceValue &v, const TargetColumn &column, bool dates1904);

// A number as text without exponent or trailing zeros ("13812345678", "12.5").
QString numberText(double d);
// Reads "2009-03-05", "2009/3/5", "2009年3月5日", "2009.3.5", "20090305", with or without a time.
std::optional<QDateTime> parseDateText(const QString &text);

} // namespace tyke::importer
