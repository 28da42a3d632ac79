// The printed slips of an exchange voucher: the detailed sheet (A4) and the small
// ticket (80 mm roll), filled from the saved voucher and its lines.
#pragma once
#include "framework/ReportData.h"

#include <QString>

namespace tyke {

class Database;
class TCatalogue;

enum class ExchangeSlipKind { Standard, Ticket };

struct ExchangeSlipOptions {
    bool showCode = false;  // voucher numbers are in use
    bool showPoint = true;  // the total is shown on the form
};

// The template the slip is laid out with.
QString exchangeSlipTemplate(ExchangeSlipKind kind);
// The slip's data for saved voucher id: studio title, member, date, staff, the
// lines captioned as the line grid captions them, the total. False when the
// voucher could not be read (the read message has been shown).
bool exchangeSlipData(Database &db, const TCatalogue *catalogue, qint64 voucherId, ExchangeSlipKind kind,
                      const ExchangeSlipOptions &options, ReportData *out);

} // namespace tyke
