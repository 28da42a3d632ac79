// The order editor's warning before a save whose reservations put a photographer
// on two shoots within the studio's slot length. A warning only: the person may
// save all the same.
#pragma once
#include "orders/OrderModel.h"

class QWidget;

namespace tyke {

class FrameworkContext;

// True to go on with the save: no double booking, the check could not be read
// (it must not stand in the way of a save), or the person answered Yes.
bool ConfirmDoubleBookings(QWidget *parent, FrameworkContext &context, const OrderModel &order);

} // namespace tyke
