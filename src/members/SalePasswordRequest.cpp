/*
 * Connects a member editor's kept password with the password dialog: the stored form is deciphered
 * to choose the dialog's mode, and the typed result is enciphered again before it is handed back.
 */
#include "members/SalePasswordRequest.h"

#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"

namespace tyke {

SalePasswordRequest salePasswordRequest(const QString &kept, bool existingMember)
{
    SalePasswordRequest r;
    // A password an older program stored in the clear is still the one to name.
    const QString plain = SecretFromStored(kept);
    // A new member gets the Set mode even when a password is already kept, for instance the
    // studio's default.
    if (existingMember && !plain.isEmpty()) {
        r.mode = TfrmSalePasswordEdit::Change;
        r.current = plain;
    }
    return r;
}

QString storedSalePassword(const QString &plain)
{
    return EncipherText(trimmedPassword(plain));
}

QString defaultSalePassword(const QString &optionValue)
{
    return EncipheredFromStored(optionValue);
}

std::optional<QString> askSalePassword(const QString &kept, bool existingMember, bool canClear, QWidget *parent,
                                       const SalePasswordRunner &run)
{
    const SalePasswordRequest r = salePasswordRequest(kept, existingMember);
    TfrmSalePasswordEdit dlg(r.mode, r.current, canClear, parent);
    const bool ok = run ? run(dlg) : RunModal(dlg) == QDialog::Accepted;
    // Nothing returned means keep the old password, which differs from a returned stored form of
    // an empty one.
    if (!ok)
        return std::nullopt;
    return storedSalePassword(dlg.newPassword());
}

} // namespace tyke
