#include "framework/TfrmCashInList.h"

#include "framework/TframeFastQuery.h"

namespace tyke {

TfrmCashInList::TfrmCashInList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGrid(context, QStringLiteral("U_CashIn"), parent)
{
    // The first date operator is "today".
    fastQuery->PresetQuery(QStringLiteral("CashInDate"), 0, QString());
    Refresh(true);
}

} // namespace tyke
