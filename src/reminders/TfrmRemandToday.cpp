/*
 * Shows the reminder nodes in a tree and the rows of the chosen node in a grid. BuildTree fills
 * m_nodes and the tree from the options, and selecting an item leads to loadGrid, which renews the
 * date window, adds the extra, quick query and rights conditions and hands the query to the grid.
 * Rows may arrive in steps, so signals of the grid's model keep the toolbar actions up to date.
 * The constructor loads nothing: the tree stays empty until BuildTree is called.
 */
#include "reminders/TfrmRemandToday.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/AppFolders.h"
#include "foundation/TOptionStore.h"
#include "foundation/TfrmOptionEdit.h"
#include "framework/FrameworkContext.h"
#include "framework/GridColumn.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Remind/") + QLatin1String(key)); }
// Holds the item's index into m_nodes.
constexpr int kNodeRole = Qt::UserRole;
} // namespace

// Builds the widgets and connects them. composeSms and editWindows are still empty here and are
// looked at only when needed, so they can be set after construction.
TfrmRemandToday::TfrmRemandToday(FrameworkContext &context, QWidget *parent) : TfrmPage(context, parent)
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(tools);

    auto *split = new QSplitter(Qt::Horizontal, this);
    tvRemind = new QTreeWidget(split);
    tvRemind->setHeaderLabel(s("TreeCaption"));
    tvRemind->setRootIsDecorated(false);
    // With this policy the tree's context menu consists of the actions added to the tree itself.
    tvRemind->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvRemind->setMinimumWidth(190);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    auto *bar = new QWidget(right);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 4, 6, 2);
    m_queryLabel = new QLabel(bar);
    fastQuery = new TframeFastQuery(bar);
    fastQuery->setDatabase(m_ctx.db);
    bl->addWidget(m_queryLabel);
    bl->addWidget(fastQuery, 1);
    grid = new TframeGrid(m_ctx, right);
    rl->addWidget(bar);
    rl->addWidget(grid, 1);
    split->addWidget(tvRemind);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    split->setSizes({210, 900});
    lay->addWidget(split, 1);

    actSetRemind = new QAction(s("SetWindows"), this);
    actSetRemind->setToolTip(s("SetWindowsHint"));
    actSMS = new QAction(s("SendSms"), this);
    actSMS->setToolTip(s("SendSmsHint"));
    actPrint = new QAction(s("Print"), this);
    actExcel = new QAction(s("Excel"), this);
    actRefresh = new QAction(s("Refresh"), this);
    actRefresh->setToolTip(s("RefreshHint"));
    for (QAction *a : {actSetRemind, actSMS, actPrint, actExcel, actRefresh})
        tools->addAction(a);
    tvRemind->addAction(actRefresh);
    // The grid's own menu gets the page's send action beside export and print.
    grid->addAction(actSMS);
    grid->view()->addAction(actSMS);

    connect(actRefresh, &QAction::triggered, this, &TfrmRemandToday::BuildTree);
    // Print and export pass through the grid's own actions, so the toolbar and the grid run the
    // same code.
    connect(actPrint, &QAction::triggered, grid->actPrint, &QAction::trigger);
    connect(actExcel, &QAction::triggered, grid->actExcel, &QAction::trigger);
    connect(actSMS, &QAction::triggered, this, &TfrmRemandToday::sendSms);
    connect(actSetRemind, &QAction::triggered, this, [this] {
        // Uses editWindows when it is set; otherwise the second lambda runs on the spot and opens
        // the options dialog. Without an option store it returns false and the tree stays as it
        // is.
        const bool saved = editWindows ? editWindows(this) : [this] {
            if (!m_ctx.options)
                return false;
            TfrmOptionEdit dialog(*m_ctx.options, appFolders().BackupDir, this);
            return dialog.exec() == QDialog::Accepted;
        }();
        // Captions and windows both come from the saved days, so the whole tree is rebuilt.
        if (saved)
            BuildTree();
    });
    connect(tvRemind, &QTreeWidget::currentItemChanged, this, [this] {
        // Clearing and filling the tree can change the current item while m_nodes still holds the
        // old nodes; such changes must not load a list.
        if (m_building)
            return;
        extraCondition.clear();
        loadGrid();
    });
    connect(fastQuery, &TframeFastQuery::queryRequested, this, [this] {
        // A quick query replaces the page's extra condition as well; loadGrid then reads the new
        // condition from the query bar.
        extraCondition.clear();
        loadGrid();
    });
    // These three signals cover an emptied list, added rows and the end of loading, each of which
    // can change whether there is anything to print or send.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &TfrmRemandToday::updateActions);
    connect(grid->model(), &QAbstractItemModel::rowsInserted, this, &TfrmRemandToday::updateActions);
    connect(grid->model(), &GridListModel::rowsComplete, this, &TfrmRemandToday::updateActions);
    updateActions();
}

// Afterwards the first node is the current one, whichever was chosen before.
void TfrmRemandToday::BuildTree()
{
    m_building = true;
    tvRemind->clear();
    // The server's clock decides what today is, so all workstations see the same reminders; the
    // local clock serves only when there is no database.
    const QDate today = m_ctx.db ? m_ctx.db->ServerTime().date() : QDate::currentDate();
    const TCatalogue *cat = m_ctx.catalogue;
    m_nodes = RemindToday::buildNodes([this](const QString &key) { return m_ctx.option(key); },
                                      [cat](const QString &t, const QString &f) {
                                          return cat ? cat->FieldDisplayNameOrMarker(t, f) : TCatalogue::DisplayNameMarker(t, f);
                                      },
                                      today);
    for (int i = 0; i < m_nodes.size(); ++i) {
        // Constructing the item with the tree as parent appends it and hands it over to the tree,
        // whose clear() deletes it.
        auto *item = new QTreeWidgetItem(tvRemind, {m_nodes[i].caption});
        item->setData(0, kNodeRole, i);
    }
    // Has to be reset before the selection below, or the change handler would return without
    // loading.
    m_building = false;
    // Focusing the first node loads its list.
    if (tvRemind->topLevelItemCount() > 0) {
        // Setting an item that is already current sends no signal, so in that case the list is
        // loaded directly.
        if (tvRemind->currentItem() == tvRemind->topLevelItem(0))
            loadGrid();
        else
            tvRemind->setCurrentItem(tvRemind->topLevelItem(0));
    }
}

// Gives -1 when no item is current, which callers have to check before using it as an index.
int TfrmRemandToday::currentNode() const
{
    const QTreeWidgetItem *item = tvRemind->currentItem();
    return item ? item->data(0, kNodeRole).toInt() : -1;
}

// An index out of range is ignored. Loading happens through the change signal, so choosing the
// node that is already current does not read the list again.
void TfrmRemandToday::selectNode(int index)
{
    if (index >= 0 && index < tvRemind->topLevelItemCount())
        tvRemind->setCurrentItem(tvRemind->topLevelItem(index));
}

// Does nothing without a valid node. The query bar has to be bound to the node's table before its
// condition is read further down, or a condition on the previous table's fields would end up in
// the query.
void TfrmRemandToday::loadGrid()
{
    const int n = currentNode();
    if (n < 0 || n >= m_nodes.size())
        return;
    // A copy, so the renewed statement below leaves the stored node unchanged.
    RemindNode node = m_nodes[n];
    const RemindKind &kind = RemindToday::kinds()[node.kind];
    // The window runs from today's date, whenever the list is read.
    const QDate today = m_ctx.db ? m_ctx.db->ServerTime().date() : QDate::currentDate();
    // Keeps the column list and rebuilds everything behind it. A page left open past midnight thus
    // lists the new day, while the number of days stays as it was when the tree was built.
    const int from = node.statement.indexOf(QStringLiteral(" FROM "));
    node.statement = node.statement.left(from) + RemindToday::fromPart(kind)
        + RemindToday::windowCondition(kind, node.days, today);
    // The bar is reset only when the table changes: going from one order kind to another keeps the
    // entered condition, going from members to orders drops it. m_boundTable starts empty, so the
    // first load binds the bar.
    if (node.table != m_boundTable) {
        m_boundTable = node.table;
        fastQuery->resetCondition();
        if (m_ctx.catalogue)
            fastQuery->LoadFields(*m_ctx.catalogue, node.table);
        m_queryLabel->setText(s("QueryCaption").arg(m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(node.table) : node.table));
    }
    const QString scope = m_ctx.rights ? m_ctx.rights->ScopeFilter(node.table) : QString();
    RemindToday::ColumnSources sources;
    const TCatalogue *cat = m_ctx.catalogue;
    // Called only to fill sources; the returned text is not needed. The names must be formed as in
    // BuildTree, so that the keys match the columns of the statement.
    RemindToday::columnList(kind,
                            [cat](const QString &t, const QString &f) {
                                return cat ? cat->FieldDisplayNameOrMarker(t, f) : TCatalogue::DisplayNameMarker(t, f);
                            },
                            &sources);
    Connection &conn = m_ctx.db->connection();
    grid->setKey(node.table);
    grid->setCaption(node.caption);
    // Columns typed and sized as their fields are in the catalogue.
    grid->setStatement(RemindToday::gridQuery(node, extraCondition + fastQuery->condition() + scope),
                       QStringLiteral("RemandToday.") + kind.optionKey, [sources, &conn, cat](GridColumn &c) {
                           // The callback owns a copy of sources, which is local to this method. A
                           // column without an entry, such as ID, keeps its settings.
                           const QString src = sources.value(c.field);
                           if (src.isEmpty())
                               return;
                           // "U_SaleD.TakeDate" becomes table "U_SaleD" and field "TakeDate".
                           const QString table = src.section(QLatin1Char('.'), 0, 0), field = src.section(QLatin1Char('.'), 1);
                           c.kind = conn.columnKind(table, field);
                           // The qualified field is given because a select alias cannot be used in
                           // a WHERE clause.
                           c.filterExpression = src;
                           if (const FieldInfoRow *f = cat ? cat->FindField(table, field) : nullptr; f && f->width > 0)
                               c.width = f->width;
                       });
    // Keeps mouse and keyboard input away from the grid while the refresh call runs.
    grid->setEnabled(false);
    grid->Refresh(true);
    grid->setEnabled(true);
    updateActions();
}

// Removes the brackets of a marker, as columnList does for its sources, so the result is the name
// the column has in the grid.
QString TfrmRemandToday::mobileColumn() const
{
    const QString name = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayNameOrMarker(QStringLiteral("U_Member"), QStringLiteral("Mobile"))
                                         : TCatalogue::DisplayNameMarker(QStringLiteral("U_Member"), QStringLiteral("Mobile"));
    return name.startsWith(QLatin1Char('[')) ? name.mid(1, name.size() - 2) : name;
}

// Waits for the complete list first, since selecting all can reach only rows the model already
// has. When nothing was selected, all rows stay selected afterwards. Values "A", empty and "B"
// give "A,B,"; a number found in two rows appears twice.
QString TfrmRemandToday::smsRecipients()
{
    GridListModel *model = grid->model();
    if (!model->isComplete())
        model->waitUntilComplete();
    QList<int> rows = grid->selectedRows();
    if (rows.isEmpty()) {
        grid->view()->selectAll();
        rows = grid->selectedRows();
    }
    if (rows.isEmpty())
        return QString();
    // Makes the model fetch the span from the first to the last chosen row before values are read.
    model->waitForRows(rows.first(), rows.last());
    const QString column = mobileColumn();
    QString out;
    for (int r : rows) {
        const QString mobile = model->value(r, column).toString().trimmed();
        if (!mobile.isEmpty())
            out += mobile + QLatin1Char(',');
    }
    return out;
}

// The recipients are collected before composeSms is checked, so the wait and the selection of all
// rows happen in either case.
void TfrmRemandToday::sendSms()
{
    const QString numbers = smsRecipients();
    if (numbers.isEmpty() || !composeSms)
        return;
    const int n = currentNode();
    composeSms(s("SmsCaption").arg(n >= 0 ? m_nodes[n].caption : QString()), numbers);
}

// Print and export also follow the visibility of the grid's own actions, so an action hidden there
// is disabled here. Setting composeSms does not call this; the send action is enabled at the next
// update.
void TfrmRemandToday::updateActions()
{
    const bool rows = grid->model()->rowCount() > 0;
    actSMS->setEnabled(rows && bool(composeSms));
    actPrint->setEnabled(rows && grid->actPrint->isVisible());
    actExcel->setEnabled(rows && grid->actExcel->isVisible());
}

} // namespace tyke
