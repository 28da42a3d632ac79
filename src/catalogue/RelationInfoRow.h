// One master/detail relation of the relation catalogue (S_TableRelationInfo).
#pragma once
#include <QString>

namespace tyke {

struct RelationInfoRow {
    qint64 id = 0;
    QString master;
    QString detail;
    QString detailText;     // caption of the detail tab
    int list = 0;           // order of the tabs of one master
    bool tab = false;       // shown as a detail tab under the master's list
    QString relation;       // empty, a link table "R_...", or the table holding the key
    QString relationMaster;
    QString relationDetail;
    QString fromScript;     // whole condition with one %s, used when relation is empty

    QString key() const { return master + QLatin1Char('.') + detail; } // "U_Sale.U_SaleP"
};

} // namespace tyke
