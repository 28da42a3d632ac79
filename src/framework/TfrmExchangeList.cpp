/*
 * Presets the CreateDate query before the first Refresh(), so the first load already carries that
 * condition.
 */
#include "framework/TfrmExchangeList.h"

#include "framework/TframeFastQuery.h"

namespace tyke {

TfrmExchangeList::TfrmExchangeList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGridTab(context, QStringLiteral("U_Exchange.U_ExchangeD"), parent)
{
    fastQuery->PresetQuery(QStringLiteral("CreateDate"), 0, QString());
    Refresh(true);
}

} // namespace tyke
