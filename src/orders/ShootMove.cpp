/*
 * Moves one shoot to another reserved time, another photographer or both, provided its stored row
 * still matches what the caller saw. MoveShoot turns away unusable and no-op moves before touching
 * the database, then opens a transaction, compares the row with the move's from values, updates
 * the changed columns and commits. Refused means bad input or a row that no longer matches; Failed
 * means a database step went wrong.
 */
#include "orders/ShootMove.h"

#include "engine/Database.h"
#include "orders/OrderSqlText.h"
#include "resources/StringTable.h"

#include <QStringList>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Calendar/") + QLatin1String(key)); }

// Reservations are kept to the minute.
QDateTime toMinute(const QDateTime &t)
{
    // Seconds are cut, not rounded: 10:30:59 becomes 10:30:00, so times within the same minute
    // compare equal.
    return t.isValid() ? QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())) : QDateTime();
}

ShootMoveResult outcome(ShootMoveResult::Outcome o, const QString &message = QString())
{
    return ShootMoveResult{o, message};
}

} // namespace

bool ShootMove::changesTime() const { return toMinute(fromTime) != toMinute(toTime); }

bool ShootMove::changesCamerist() const
{
    return fromCameristId != toCameristId || fromCamerist.trimmed() != toCamerist.trimmed();
}

ShootMoveResult MoveShoot(Database &db, const ShootMove &move)
{
    using O = ShootMoveResult::Outcome;
    if (!move.toTime.isValid() || move.shootId <= 0)
        return outcome(O::Refused, s("MoveGone"));
    if (!move.changesTime() && !move.changesCamerist())
        return outcome(O::Unchanged);
    Connection &conn = db.connection();
    // Immediate is for an outermost transaction; inside one the caller already opened, this one
    // nests.
    Transaction tx(conn, conn.transactionDepth() == 0 ? Transaction::Immediate : Transaction::Nested);
    if (!tx.isActive())
        return outcome(O::Failed, messages::kWriteFailed);
    // Read under the write lock: another desk may have saved the order since the calendar read it.
    ResultSet rs;
    if (!conn.select(s("ShootRowSql").arg(move.shootId), rs))
        return outcome(O::Failed, messages::kReadFailed);
    if (rs.isEmpty())
        return outcome(O::Refused, s("MoveGone"));
    const QDateTime storedTime = toMinute(rs.value(0, QStringLiteral("ReserveDate")).toDateTime());
    const qint64 storedId = rs.integer(0, QStringLiteral("CameristID"));
    const QString storedName = rs.text(0, QStringLiteral("Camerist")).trimmed();
    // All three must match: if the stored time went from 10:00 to 11:00, even a change of
    // photographer alone is refused.
    if (storedTime != toMinute(move.fromTime) || storedId != move.fromCameristId || storedName != move.fromCamerist.trimmed())
        return outcome(O::Refused, s("MoveGone"));

    QStringList sets;
    std::vector<SqlParam> values;
    if (move.changesTime()) {
        sets << QStringLiteral("ReserveDate = ?");
        values.push_back(orderparam::minute(toMinute(move.toTime)));
    }
    if (move.changesCamerist()) {
        sets << QStringLiteral("CameristID = ?") << QStringLiteral("Camerist = ?");
        values.push_back(orderparam::idOrNull(move.toCameristId));
        values.push_back(orderparam::text(move.toCamerist.trimmed()));
    }
    // Values bind by position, so the id comes last: a full move binds time, photographer id,
    // name, shoot id.
    values.push_back(orderparam::id(move.shootId));
    int changed = 0;
    if (!conn.execute(s("MoveSql").arg(sets.join(QStringLiteral(", "))), values, &changed))
        return outcome(O::Failed, messages::kWriteFailed);
    if (changed != 1)
        return outcome(O::Refused, s("MoveGone"));
    if (!tx.commit())
        return outcome(O::Failed, messages::kWriteFailed);
    return outcome(O::Moved);
}

} // namespace tyke
