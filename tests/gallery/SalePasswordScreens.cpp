// The consumption password dialog as the member panel and the saves show it: a
// first password, a change naming the old one (with the clear button of the
// clear-password right), and the check before a save.
#include "gallery/Gallery.h"

#include "members/TfrmSalePasswordEdit.h"

#include <QLineEdit>

using namespace tyke;

GALLERY_SCREEN("sale-password-set")
{
    auto *dlg = new TfrmSalePasswordEdit(TfrmSalePasswordEdit::Set, QString());
    dlg->newEdit()->setText(QStringLiteral("1357"));
    return dlg;
}

GALLERY_SCREEN("sale-password-change")
{
    auto *dlg = new TfrmSalePasswordEdit(TfrmSalePasswordEdit::Change, QStringLiteral("1357"), true);
    dlg->oldEdit()->setText(QStringLiteral("1357"));
    return dlg;
}

GALLERY_SCREEN("sale-password-check")
{
    return new TfrmSalePasswordEdit(TfrmSalePasswordEdit::Check, QStringLiteral("1357"));
}
