/*
 * Looks for double bookings in an order and asks the user whether to go on only when some are
 * found; the same slot length drives the search and the message.
 */
#include "orders/DoubleBookingWarning.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "orders/ShootCalendar.h"

namespace tyke {

bool ConfirmDoubleBookings(QWidget *parent, FrameworkContext &context, const OrderModel &order)
{
    if (!context.db)
        return true;
    const int slot = slotMinutesOf(context.option(QStringLiteral("ReserveSlotMinutes")));
    QList<DoubleBooking> found;
    if (!findDoubleBookings(context.db->connection(), order, slot, &found) || found.isEmpty())
        return true;
    return AskYesNo(parent, doubleBookingText(found, slot));
}

} // namespace tyke
