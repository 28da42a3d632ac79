// One row of the table catalogue (S_TableInfo) as loaded at sign-in.
#pragma once
#include <QString>

namespace tyke {

struct TableInfoRow {
    qint64 id = 0;
    QString tableName; // physical name, e.g. U_Member
    QString name;      // display name used in page captions
};

} // namespace tyke
