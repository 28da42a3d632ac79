#include "orders/TfrmPointList.h"

#include "framework/TframeFastQuery.h"
#include "members/TfrmPointEdit.h"

#include <QComboBox>

namespace tyke {

namespace {
// The point voucher editor is known before the list asks whether it may add and edit.
QString pointTable()
{
    TfrmPointEdit::Register();
    return QStringLiteral("U_Point");
}
} // namespace

TfrmPointList::TfrmPointList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGrid(context, pointTable(), parent)
{
    // Vouchers are looked for by the day they were made.
    const int created = fastQuery->cmbField->findData(QStringLiteral("CreateDate"));
    if (created >= 0)
        fastQuery->cmbField->setCurrentIndex(created);
    Refresh(true);
}

} // namespace tyke
