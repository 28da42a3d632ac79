// Copies a studio from its SQLite file into an empty PostgreSQL database and
// checks the copy: every table's row count and every currency column's total
// must come out the same, or nothing is kept.
#pragma once
#include "engine/SchemaDefinition.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tyke {

class Connection;
class PgConnection;

struct CopiedTable {
    QString table;
    qint64 rows = 0;
    // Per currency column: "Column=total" in ten-thousandths, equal on both sides.
    QStringList moneyTotals;
};

// Brings the target to the schema (which must be the source's), adds the
// columns the source gained at run time, copies every row in one transaction
// and compares. False with the reason when the target holds rows already or the
// copy does not match; the target then keeps no copied row.
// onTable, when given, hears of each table once it is copied and checked
// (index from 1 of count); nothing is kept until every table has been.
using CopyProgress = std::function<void(int index, int count, const CopiedTable &table)>;
bool copyStudioToPg(Connection &source, const SchemaDefinition &schema, PgConnection &target,
                    std::vector<CopiedTable> *report, QString *error, const CopyProgress &onTable = {});

} // namespace tyke
