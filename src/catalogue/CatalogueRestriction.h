// Which catalogue rows a signed-in person may load: everything, or the listed ids.
#pragma once
#include <QList>

namespace tyke {

struct CatalogueRestriction {
    bool restricted = false;     // false: rights are off, every row is loaded
    QList<qint64> tableIds;      // S_TableInfo.ID values allowed
    QList<qint64> relationIds;   // S_TableRelationInfo.ID values allowed
};

} // namespace tyke
