// One column of a list: the result field it shows, its caption, width and visibility.
#pragma once
#include "engine/ColumnKind.h"

#include <QString>
#include <QVector>

namespace tyke {

struct GridColumn {
    QString field;             // result column name (matched without regard to ASCII case)
    QString caption;           // header text
    int width = 100;           // pixels
    bool visible = true;
    ColumnKind kind = ColumnKind::Unknown;
    QString filterExpression;  // SQL expression a column filter tests; empty: bracketed field
};

using GridColumns = QVector<GridColumn>;

} // namespace tyke
