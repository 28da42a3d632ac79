// Immediate ledger operations: a member column moved at once, the point effect of
// a deleted voucher undone, and the dependent rows of a deleted record removed.
// Each runs as one atomic batch; the statement texts are also available to the
// list delete, which runs them all inside one transaction of its own.
#pragma once
#include "members/LedgerSql.h"

#include <QString>

namespace tyke {

class Connection;
class Database;

// The member column goes up by value (down for a negative value). Money columns
// are written with the currency conversion, the others as points/quantities.
// False, without running anything, when column is not a member column.
bool AdjustMemberColumn(Database &db, const QString &column, qint64 memberId, double value);
// Undoes the points of a voucher being deleted (table U_Sale, U_Point, U_CashIn,
// U_Exchange), including the introducer awards an order gave. Ignores InspectPoint:
// a deleted voucher's points are always reversed.
bool ReverseVoucherPoints(Database &db, qint64 voucherId, qint64 memberId, double points, const QString &table);
// Deletes the rows that depend on a deleted record of table and gives back the
// stock of deleted voucher lines.
bool DeleteCascade(Database &db, const QString &table, qint64 id);

namespace ledger {

// Statement texts of the operations above. ok is false when a column is not a
// member column or a read failed.
QString adjustMemberColumnSql(const Connection &conn, const QString &column, qint64 memberId, double value, bool *ok);
QString reverseVoucherPointsSql(const SqlReader &read, qint64 voucherId, qint64 memberId, double points,
                                const QString &table, bool *ok);
// restoreStock false: an exchange or order that never took its stock (waiting for
// approval) gives none back.
QString deleteCascadeSql(const SqlReader &read, const QString &table, qint64 id, bool *ok, bool restoreStock = true);

// Runs a " GO " batch statement by statement on the connection, inside whatever
// transaction the caller holds; stops at the first failure.
bool runBatch(Connection &conn, const QString &batch);

} // namespace ledger

} // namespace tyke
