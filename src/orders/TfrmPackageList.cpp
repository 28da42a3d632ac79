/*
 * Shows the products that match the package condition in a master grid, above a detail grid whose
 * record actions are kept hidden. They are hidden again after a tab change, a selection change and
 * a Refresh.
 */
#include "orders/TfrmPackageList.h"

#include "framework/TframeGrid.h"
#include "orders/DetailActions.h"
#include "orders/TfrmProductEdit.h"
#include "resources/StringTable.h"

#include <QTabBar>

namespace tyke {

namespace {
QString productTable()
{
    // Runs while the base class's arguments are evaluated, so the product editor is registered
    // before the base constructor receives the table name.
    TfrmProductEdit::Register();
    return QStringLiteral("U_Product");
}
} // namespace

TfrmPackageList::TfrmPackageList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGridTab(context, productTable(), parent)
{
    // Package lines are written by the product editor only.
    connect(tbDetail, &QTabBar::currentChanged, this, [this] { hideRecordActions(m_detail); });
    connect(m_master, &TframeGrid::selectionChanged, this, [this] { hideRecordActions(m_detail); });
    Refresh(true);
}

QString TfrmPackageList::PageCondition() const
{
    // The page's own condition stays when the query bar replaces the rest.
    return Str(QStringLiteral("Products/PackageListCondition")) + TfrmPageGrid::PageCondition();
}

void TfrmPackageList::AddContext(const QString &table, QStringList &context) const
{
    TfrmPageGrid::AddContext(table, context);
    if (table.compare(QStringLiteral("U_Product"), Qt::CaseInsensitive) == 0)
        context << QStringLiteral("IsPackage");
}

void TfrmPackageList::Refresh(bool rebuild)
{
    // The base refresh comes first, so that the hiding acts on its result.
    TfrmPageGridTab::Refresh(rebuild);
    hideRecordActions(m_detail);
}

} // namespace tyke
