/*
 * Decides how many points saving a voucher moves, then carries out that move on the caller's
 * connection. pointVoucherEffect only computes: when it sets checkPointStart, the caller has to
 * apply belowPointStart itself before moving anything. movePoints then turns the signed delta into
 * one batch and reports how it ended.
 */
#include "members/PointVoucherRules.h"

#include "engine/Connection.h"
#include "members/LedgerOperations.h"
#include "members/LedgerOptions.h"
#include "members/LedgerSql.h"
#include "resources/StringTable.h"

namespace tyke {

PointVoucherEffect pointVoucherEffect(const PointVoucherSave &save)
{
    PointVoucherEffect e;
    // An approved voucher opened with 50 points and saved with 30 gives -20; the same edit on a
    // waiting voucher gives 0.
    if (save.isNew) {
        e.approveNow = !save.inspectPoint;
        e.checkPointStart = e.approveNow;
        e.delta = e.approveNow ? save.pointsNow : 0;
    } else if (save.approvedAtOpening) {
        // Its points were applied when it was approved; a change moves the difference.
        e.delta = save.pointsNow - save.pointsAtOpening;
    }
    return e;
}

bool belowPointStart(bool usePointStart, Money pointStart, Money allPayment)
{
    // Reaching the amount is enough: with a start of 100, spending of exactly 100 is not below it.
    return usePointStart && pointStart > allPayment;
}

QString pointDeltaSql(qint64 memberId, double delta)
{
    if (delta > 0)
        return PointChangeSql(memberId, Money(), delta, LedgerOptions{}); // rules were decided by the caller
    // The decrease takes a positive amount, so a delta of -20 is passed as 20.
    if (delta < 0)
        return PointDecreaseGuardedSql(memberId, -delta);
    return QString();
}

PointMove movePoints(Connection &conn, qint64 memberId, double delta)
{
    const QString batch = pointDeltaSql(memberId, delta);
    if (batch.isEmpty())
        return PointMove::Done;
    if (delta > 0)
        return ledger::runBatch(conn, batch) ? PointMove::Done : PointMove::Failed;
    // Only a decrease can be refused, which lets the caller tell too few points from a failed
    // statement.
    switch (ledger::runGuarded(conn, batch)) {
    case ledger::GuardedRun::Done: return PointMove::Done;
    case ledger::GuardedRun::Refused: return PointMove::NotEnough;
    case ledger::GuardedRun::Failed: return PointMove::Failed;
    }
    return PointMove::Failed;
}

QString pointVoucherLinkSql(qint64 pointId)
{
    return Str(QStringLiteral("Point/LinkSql")).arg(pointId);
}

bool isLinkedPointVoucher(Connection &conn, qint64 pointId, bool *ok)
{
    ResultSet rs;
    const bool read = conn.select(pointVoucherLinkSql(pointId), rs);
    if (ok)
        *ok = read;
    return read && !rs.isEmpty() && rs.integer(0, QStringLiteral("CountID")) > 0;
}

} // namespace tyke
