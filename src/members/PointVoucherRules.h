// What saving or deleting a manual point voucher does to the member's points:
// a voucher moves points only while it is approved, and only what it moved is
// ever taken back.
#pragma once
#include "engine/Money.h"

#include <QString>

namespace tyke {

class Connection;

struct PointVoucherSave {
    bool isNew = true;
    bool approvedAtOpening = false; // an existing voucher's Inspected when it was opened
    double pointsAtOpening = 0;
    double pointsNow = 0;
    bool inspectPoint = false;      // point approval (option InspectPoint)
};

struct PointVoucherEffect {
    bool approveNow = false;     // a new voucher is approved as it is saved
    bool checkPointStart = false; // ...and must then reach the PointStart threshold
    double delta = 0;            // points the member gains (negative: loses)
};

// New: approved at once unless point approval is on, and then it moves its points.
// Existing: an approved voucher moves the difference to its points at opening;
// one still waiting for approval moves nothing.
PointVoucherEffect pointVoucherEffect(const PointVoucherSave &save);

// The member's spending has not reached the start amount of the point rules.
bool belowPointStart(bool usePointStart, Money pointStart, Money allPayment);

// Statements that move the member's points by delta: up through the ledger's
// relative statement, down guarded so that the points never go below zero.
// Empty for 0.
QString pointDeltaSql(qint64 memberId, double delta);

enum class PointMove { Done, NotEnough, Failed };
// Runs pointDeltaSql inside the caller's transaction.
PointMove movePoints(Connection &conn, qint64 memberId, double delta);

// Vouchers an order, an exchange or a cash-in wrote (linked through R_Point):
// they belong to that voucher and are changed or deleted with it only.
QString pointVoucherLinkSql(qint64 pointId);
// True when linked; false also when the link could not be read and ok is false.
bool isLinkedPointVoucher(Connection &conn, qint64 pointId, bool *ok = nullptr);

} // namespace tyke
