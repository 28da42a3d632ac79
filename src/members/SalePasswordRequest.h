// The consumption-password button of the member editors: which dialog to show for
// the password an editor keeps, and what it keeps after OK. The kept password is
// in its stored form (enciphered), never in the clear.
#pragma once
#include "members/TfrmSalePasswordEdit.h"

#include <QString>
#include <optional>

class QWidget;

namespace tyke {

struct SalePasswordRequest {
    TfrmSalePasswordEdit::Mode mode = TfrmSalePasswordEdit::Set;
    QString current;   // the plain password the change must name (Change mode)
};

// kept: the editor's password as stored (enciphered, or in the clear from an
// older program); existingMember: the member is stored already. A stored member
// with a password changes it (naming the old one); a new member, or one without
// a password, sets a first one.
SalePasswordRequest salePasswordRequest(const QString &kept, bool existingMember);

// The stored form of a password typed in the dialog (empty: no password).
QString storedSalePassword(const QString &plain);

// A new member's first password: the studio's default from the options, in the
// stored form whichever way the option holds it.
QString defaultSalePassword(const QString &optionValue);

// Runs the dialog for the kept password; the new stored form after OK, nothing
// when the person closed it. canClear: the person holds the clear-password right.
std::optional<QString> askSalePassword(const QString &kept, bool existingMember, bool canClear, QWidget *parent,
                                       const SalePasswordRunner &run = {});

} // namespace tyke
