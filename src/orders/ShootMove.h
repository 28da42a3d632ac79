// Moving one reserved shoot to another time or photographer: one transaction that
// writes only what changed of that shoot's row, and only while the row is still
// as the calendar showed it.
#pragma once
#include <QDateTime>
#include <QString>

namespace tyke {

class Database;

struct ShootMove {
    qint64 shootId = 0;
    // As shown when the move began.
    QDateTime fromTime;
    qint64 fromCameristId = 0;
    QString fromCamerist;
    // Where it goes; the photographer as the staff list names it (ID 0: none).
    QDateTime toTime;
    qint64 toCameristId = 0;
    QString toCamerist;

    bool changesTime() const;
    bool changesCamerist() const;
};

struct ShootMoveResult {
    enum class Outcome {
        Moved,      // committed
        Unchanged,  // nothing to write
        Refused,    // the row is gone or no longer as shown; nothing written
        Failed,     // the database failed; rolled back
    };
    Outcome outcome = Outcome::Failed;
    QString message;
    bool ok() const { return outcome == Outcome::Moved || outcome == Outcome::Unchanged; }
};

ShootMoveResult MoveShoot(Database &db, const ShootMove &move);

} // namespace tyke
