#include "orders/TfrmPointList.h"

#include "framework/TframeFastQuery.h"

#include <QComboBox>

namespace tyke {

TfrmPointList::TfrmPointList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGrid(context, QStringLiteral("U_Point"), parent)
{
    // Vouchers are looked for by the day they were made.
    const int created = fastQuery->cmbField->findData(QStringLiteral("CreateDate"));
    if (created >= 0)
        fastQuery->cmbField->setCurrentIndex(created);
    Refresh(true);
}

} // namespace tyke
