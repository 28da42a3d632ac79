// The printed order sheet: the studio's title ending in "预约单", the member and
// the order as the editor showed them when it saved (with this save's cash and
// points), the stored items with an empty signature column, the stored shoots
// captioned by their number, and the studio's lines.
#pragma once
#include "framework/ReportData.h"
#include "orders/OrderModel.h"

#include <QString>

namespace tyke {

class Database;
class TCatalogue;

// The template the sheet is laid out with.
QString orderSheetTemplate();

// The sheet of saved order orderId; order is the editor's order as it was saved.
// accountShown: the stored-value payment field is shown (its line is printed when
// not 0). False when the order's rows could not be read (the read message has
// been shown).
bool orderSheetData(Database &db, const TCatalogue *catalogue, const OrderModel &order, qint64 orderId,
                    bool accountShown, ReportData *out);

} // namespace tyke
