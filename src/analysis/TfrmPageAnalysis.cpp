/*
 * Shows one page of analyses: a tree of definitions, a filter bar, a grid with optional grouping
 * and footers, and a chart. Selecting a node copies its definition into m_current, prepares the
 * filters and calls RunAnalysis(), which hands a statement to the runner; onFinished() accepts
 * only the latest run and showResult() fills grid, footers and chart from m_lastResult. Footer
 * sums and chart points are computed in jobs posted to the runner, and widgets are touched only in
 * their replies. m_defs holds the definitions by id, and m_loadingChildren keeps tree changes made
 * by the code from counting as a selection.
 */
#include "analysis/TfrmPageAnalysis.h"

#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisChartData.h"
#include "analysis/AnalysisFilterBar.h"
#include "analysis/AnalysisFooterBar.h"
#include "analysis/AnalysisGroupModel.h"
#include "analysis/AnalysisResultModel.h"
#include "analysis/AnalysisRunner.h"
#include "analysis/AnalysisWhere.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/GridExporter.h"
#include "framework/GridListModel.h"
#include "framework/GridPrinter.h"
#include "framework/TfrmExportOption.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString t(const char *key) { return Str(QStringLiteral("Analysis/") + QLatin1String(key)); }

// The root and a copy not yet saved both carry id 0, a placeholder carries -1, and other nodes
// carry the id of their stored row.
constexpr int kIdRole = Qt::UserRole;
constexpr int kPlaceholderRole = Qt::UserRole + 1;

QAction *makeAction(QWidget *owner, const char *name)
{
    auto *a = new QAction(t(name), owner);
    a->setObjectName(QLatin1String(name));
    const QString hint = Str(QStringLiteral("Analysis/") + QLatin1String(name) + QStringLiteral("Hint"));
    // A text that still begins with "Analysis/" is taken to be the key itself, meaning that no
    // hint exists, so the action gets none.
    if (!hint.startsWith(QLatin1String("Analysis/"))) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    // Adding the action to the page makes its shortcut work even when no menu or toolbar shows it.
    owner->addAction(a);
    return a;
}

bool isPlaceholder(const QTreeWidgetItem *item) { return item && item->data(0, kPlaceholderRole).toBool(); }
} // namespace

// The module name is copied into m_store and then moved into m_module. Members are initialised in
// the order of their declaration, so m_store has to stay declared before m_module.
TfrmPageAnalysis::TfrmPageAnalysis(FrameworkContext &context, QString module, QString caption, QWidget *parent)
    : TfrmPage(context, parent), m_store(*context.db, module), m_module(std::move(module)), m_caption(std::move(caption))
{
    // The reader opens the same file on its own thread; a database only in memory
    // (tests) is read on this thread, queued behind the current event.
    m_runner = new AnalysisRunner(m_ctx.db->connection(),
                                  GridListModel::sameFileReader(m_ctx.db->connection(), mainDatabaseDefinition()), this);
    if (restrictedScope()) {
        QList<RowRestriction> restrictions;
        const QList<qint64> ids = *m_ctx.rights->ScopePersonnelIds();
        for (const QString &table : TRightControl::ScopedTables()) {
            const QString field = TRightControl::ScopeField(table);
            // The scope field is qualified, and the restriction wants table and field apart: for
            // "T.F" section() returns "F".
            restrictions.push_back({table, field.section(QLatin1Char('.'), 1), ids});
        }
        m_runner->setRestrictions(restrictions);
    }
    connect(m_runner, &AnalysisRunner::finished, this, &TfrmPageAnalysis::onFinished);
    m_model = new AnalysisResultModel(this);
    m_model->setRunner(m_runner);
    m_groups = new AnalysisGroupModel(*m_model, this);
    buildActions();
    buildLayout();
    SetCaptions();
}

// As a child object the runner would otherwise be deleted by the base destructor, after this
// class's own members are gone, while a late report could still use them.
TfrmPageAnalysis::~TfrmPageAnalysis()
{
    // The runner's reports reach the models; it goes first.
    delete m_runner;
    m_runner = nullptr;
}

bool TfrmPageAnalysis::restrictedScope() const
{
    // What counts is whether a list exists. An empty list is still a restriction, to nobody's
    // rows, and not the same as having no list.
    return m_ctx.rights && m_ctx.rights->ScopePersonnelIds().has_value();
}

void TfrmPageAnalysis::buildActions()
{
    actAnalysis = makeAction(this, "actAnalysis");
    m_kindGroup = new QActionGroup(this);
    m_kindGroup->setExclusive(true);
    for (int k = 0; k < 8; ++k) {
        actChartKind[k] = makeAction(this, AnalysisChart::kindActionName(k).toLatin1().constData());
        actChartKind[k]->setCheckable(true);
        m_kindGroup->addAction(actChartKind[k]);
        // triggered is used and not toggled: drawChart() checks the action of the drawn kind with
        // setChecked(), which must not count as the user choosing a kind.
        connect(actChartKind[k], &QAction::triggered, this, [this, k] { chooseChartKind(k); });
    }
    actSaveChart = makeAction(this, "actSaveChart");
    actBmp = makeAction(this, "actBmp");
    actClipboard = makeAction(this, "actClipboard");
    actExcel = makeAction(this, "actExcel");
    actPrint = makeAction(this, "actPrint");
    actCopy = makeAction(this, "actCopy");
    actCopy->setShortcut(QKeySequence::Copy);
    // The key works only while the focus is inside this page, so other pages in the same window
    // can use Ctrl+C for themselves. F2 below is limited in the same way.
    actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actRefresh = makeAction(this, "actRefresh");
    actRefresh->setShortcut(QKeySequence::Refresh);
    actRename = makeAction(this, "actRename");
    actRename->setShortcut(Qt::Key_F2);
    actRename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actDel = makeAction(this, "actDel");
    actSaveAs = makeAction(this, "actSaveAs");
    actSaveChart->setEnabled(false);

    connect(actAnalysis, &QAction::triggered, this, [this] { RunAnalysis(true); });
    connect(actSaveChart, &QAction::triggered, this, [this] {
        if (m_selectedId <= 0)
            return;
        // The button is disabled only after a successful save, so a failed one can be tried again.
        if (m_store.saveChartType(m_selectedId, m_current.chartType)) {
            m_defs[m_selectedId].chartType = m_current.chartType;
            actSaveChart->setEnabled(false);
        }
    });
    connect(actBmp, &QAction::triggered, this, &TfrmPageAnalysis::onBmp);
    connect(actClipboard, &QAction::triggered, this, [this] { chartView->copyToClipboard(); });
    connect(actExcel, &QAction::triggered, this, &TfrmPageAnalysis::onExcel);
    connect(actPrint, &QAction::triggered, this, &TfrmPageAnalysis::onPrint);
    connect(actCopy, &QAction::triggered, this, &TfrmPageAnalysis::onCopy);
    connect(actRefresh, &QAction::triggered, this, [this] {
        // In the tree, Refresh reads the children of the current node again. Elsewhere it repeats
        // the statement without asking for a rebuild, so column widths and the chosen grouping
        // stay if the columns are the same.
        if (m_lastArea == Area::Tree)
            reloadChildren(tlTree->currentItem() ? tlTree->currentItem() : m_root);
        else
            RunAnalysis(false);
    });
    connect(actRename, &QAction::triggered, this, [this] {
        QTreeWidgetItem *item = tlTree->currentItem();
        if (!item || item == m_root || isPlaceholder(item))
            return;
        // A name that is not null tells commitNameEdit() that a rename is under way, and it is
        // what the node returns to if the rename fails.
        m_nameBeforeEdit = item->text(0);
        // Nodes are editable only during a rename or while a copy is being named; commitNameEdit()
        // takes the flag away again.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        tlTree->editItem(item, 0);
    });
    connect(actDel, &QAction::triggered, this, [this] { deleteSelected(true); });
    connect(actSaveAs, &QAction::triggered, this, [this] { beginSaveAs(); });
}

void TfrmPageAnalysis::buildLayout()
{
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(actAnalysis);
    toolBar->addAction(actRefresh);
    toolBar->addSeparator();
    auto *kinds = new QMenu(this);
    for (QAction *a : actChartKind)
        kinds->addAction(a);
    auto *kindButton = new QToolButton(toolBar);
    kindButton->setObjectName(QStringLiteral("btnChartKind"));
    kindButton->setText(t("ChartKindMenu"));
    kindButton->setMenu(kinds);
    kindButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(kindButton);
    toolBar->addAction(actSaveChart);
    toolBar->addAction(actBmp);
    toolBar->addAction(actClipboard);
    toolBar->addSeparator();
    toolBar->addAction(actExcel);
    toolBar->addAction(actPrint);
    toolBar->addAction(actCopy);
    toolBar->addSeparator();
    toolBar->addAction(actSaveAs);
    toolBar->addAction(actRename);
    toolBar->addAction(actDel);

    tlTree = new QTreeWidget(this);
    tlTree->setObjectName(QStringLiteral("tlTree"));
    tlTree->setHeaderHidden(true);
    tlTree->setColumnCount(1);
    tlTree->setMinimumWidth(180);
    tlTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {actAnalysis, actSaveAs, actRename, actDel, actRefresh})
        tlTree->addAction(a);
    connect(tlTree, &QTreeWidget::itemExpanded, this, &TfrmPageAnalysis::expandNode);
    connect(tlTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { onCurrentItemChanged(item); });
    // closeEditor comes after the new text has been written to the item, so the item's text is the
    // entered name. It also comes when the edit is cancelled; the text is then the old one and a
    // rename ends without a change.
    connect(tlTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (QTreeWidgetItem *item = tlTree->currentItem())
            commitNameEdit(item, item->text(0));
    });

    filters = new AnalysisFilterBar(m_ctx, m_module == QLatin1String("ListAnalysis") ? 2 : 0, this);
    connect(filters, &AnalysisFilterBar::runRequested, this, [this] { RunAnalysis(false); });

    m_gridPanel = new QWidget(this);
    auto *gl = new QVBoxLayout(m_gridPanel);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    m_groupRow = new QWidget(m_gridPanel);
    auto *groupLayout = new QHBoxLayout(m_groupRow);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    groupLayout->addWidget(new QLabel(t("GroupBy"), m_groupRow));
    cmbGroupBy = new QComboBox(m_groupRow);
    cmbGroupBy->setObjectName(QStringLiteral("cmbGroupBy"));
    cmbGroupBy->setMinimumWidth(140);
    groupLayout->addWidget(cmbGroupBy);
    groupLayout->addStretch(1);
    m_groupRow->hide();
    connect(cmbGroupBy, &QComboBox::currentIndexChanged, this, &TfrmPageAnalysis::applyGrouping);

    grid = new QTableView(m_gridPanel);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->setSortingEnabled(true);
    // Section -1 removes the sort mark, so that no column appears as sorted before the user clicks
    // a header.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {actCopy, actExcel, actPrint, actRefresh})
        grid->addAction(a);
    groupedGrid = new QTreeView(m_gridPanel);
    groupedGrid->setObjectName(QStringLiteral("groupedGrid"));
    groupedGrid->setModel(m_groups);
    groupedGrid->setUniformRowHeights(true);
    groupedGrid->setAlternatingRowColors(true);
    groupedGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    groupedGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    groupedGrid->hide();
    // The grouped view holds only the columns visible in the grid, numbered without gaps. With
    // columns 0, 1, 2 and 1 hidden, the widths of 0 and 2 go to its columns 0 and 1. A reset also
    // loses spans and open groups, so both are set again here.
    connect(m_groups, &QAbstractItemModel::modelReset, this, [this] {
        int c = 0;
        for (int source = 0; source < m_model->columnCount(); ++source)
            if (!grid->isColumnHidden(source))
                groupedGrid->setColumnWidth(c++, grid->columnWidth(source));
        for (int g = 0; g < m_groups->groupCount(); ++g)
            groupedGrid->setFirstColumnSpanned(g, {}, true);
        groupedGrid->expandAll();
    });
    m_footerBar = new AnalysisFooterBar(*grid->horizontalHeader(), m_gridPanel);
    gl->addWidget(m_groupRow);
    gl->addWidget(grid, 1);
    gl->addWidget(groupedGrid, 1);
    gl->addWidget(m_footerBar);

    chartView = new AnalysisChart(this);
    chartView->setObjectName(QStringLiteral("chart"));
    chartView->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : actChartKind)
        chartView->addAction(a);
    for (QAction *a : {actSaveChart, actBmp, actClipboard})
        chartView->addAction(a);

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->addWidget(m_gridPanel);
    m_split->addWidget(chartView);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 1);
    // The chart gets the larger half: a pie drawn in a strip cannot be read.
    m_split->setSizes({400, 460});
    m_split->setChildrenCollapsible(false);

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    rl->addWidget(filters);
    rl->addWidget(m_split, 1);
    lblStatus = new QLabel(right);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setContentsMargins(6, 2, 6, 2);
    rl->addWidget(lblStatus);

    auto *outer = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(tlTree);
    outer->addWidget(right);
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    outer->setSizes({220, 900});
    outer->setChildrenCollapsible(false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(toolBar);
    lay->addWidget(outer, 1);

    // Which area was used last decides what Refresh refreshes.
    for (QWidget *w : {static_cast<QWidget *>(tlTree->viewport()), static_cast<QWidget *>(tlTree),
                       static_cast<QWidget *>(grid->viewport()), static_cast<QWidget *>(grid),
                       static_cast<QWidget *>(groupedGrid->viewport()), static_cast<QWidget *>(chartView->view()),
                       static_cast<QWidget *>(chartView->view()->viewport())})
        w->installEventFilter(this);
}

// Only records the area and passes the event on. Views are watched together with their viewports
// because a mouse press arrives at the viewport while the focus goes to the view. The filters are
// installed at the end of buildLayout(), when the widgets compared here exist.
bool TfrmPageAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == tlTree || watched == tlTree->viewport())
            m_lastArea = Area::Tree;
        else if (watched == chartView->view() || watched == chartView->view()->viewport())
            m_lastArea = Area::Chart;
        else
            m_lastArea = Area::Grid;
    }
    return TfrmPage::eventFilter(watched, event);
}

void TfrmPageAnalysis::SetCaptions()
{
    // Captions and hints come from the string table when the actions are made.
}

void TfrmPageAnalysis::open()
{
    tlTree->clear();
    m_defs.clear();
    AnalysisDefinition root;
    root.chartXY = QStringLiteral("0,1");
    root.module = m_module;
    root.name = m_caption;
    m_current = root;
    m_root = new QTreeWidgetItem(tlTree, {m_caption});
    m_root->setData(0, kIdRole, 0);
    QFont f = m_root->font(0);
    f.setBold(true);
    m_root->setFont(0, f);
    // While the flag is set, onCurrentItemChanged() returns at once, so filling the tree starts no
    // run.
    m_loadingChildren = true;
    LoadAnalysisChildren(m_root);
    m_loadingChildren = false;
    m_root->setExpanded(true);
    // Outside the guard on purpose: this goes through onCurrentItemChanged() like a click on the
    // root.
    tlTree->setCurrentItem(m_root);
    m_selectedId = 0;
    RunAnalysis(true, true);
}

QTreeWidgetItem *TfrmPageAnalysis::addNode(QTreeWidgetItem *parent, const AnalysisDefinition &d, bool withPlaceholder)
{
    auto *item = new QTreeWidgetItem(parent, {d.name});
    item->setData(0, kIdRole, d.id);
    m_defs.insert(d.id, d);
    // The placeholder gives the node its expand arrow before its children have been read;
    // expandNode() replaces it with the stored rows.
    if (withPlaceholder) {
        auto *ph = new QTreeWidgetItem(item, {t("Placeholder")});
        ph->setData(0, kPlaceholderRole, true);
        ph->setData(0, kIdRole, -1);
        // Without the selectable flag the placeholder cannot be chosen as if it were an analysis.
        ph->setFlags(Qt::ItemIsEnabled);
    }
    return item;
}

void TfrmPageAnalysis::LoadAnalysisChildren(QTreeWidgetItem *node)
{
    const qint64 id = node->data(0, kIdRole).toLongLong();
    // The analyses under the root may hold saved copies, read when first opened;
    // the copies hold nothing, so the tree is three levels deep at most.
    for (const AnalysisDefinition &d : m_store.children(id))
        addNode(node, d, node == m_root);
}

void TfrmPageAnalysis::expandNode(QTreeWidgetItem *node)
{
    // Only a placeholder as first child starts a read, so a node is read once and opening it again
    // costs nothing. Later changes in the database appear through reloadChildren().
    if (!node || node->childCount() == 0 || !isPlaceholder(node->child(0)))
        return;
    const QString caption = node->text(0);
    m_loadingChildren = true;
    // The caption is saved first and put back after the read, since the node's text serves as the
    // progress message.
    node->setText(0, caption + t("Expanding"));
    delete node->takeChild(0);
    LoadAnalysisChildren(node);
    node->setText(0, caption);
    m_loadingChildren = false;
}

void TfrmPageAnalysis::reloadChildren(QTreeWidgetItem *node)
{
    if (!node || isPlaceholder(node))
        return;
    m_loadingChildren = true;
    // The children are deleted and made anew, so the selection is remembered by id and not by item
    // pointer.
    const qint64 keep = m_selectedId;
    const bool keepSelection = tlTree->currentItem() == node;
    while (node->childCount() > 0) {
        QTreeWidgetItem *child = node->takeChild(0);
        m_defs.remove(child->data(0, kIdRole).toLongLong());
        delete child;
    }
    LoadAnalysisChildren(node);
    node->setExpanded(true);
    m_loadingChildren = false;
    // Runs after the guard is lifted. If the selected analysis was among the children, its new
    // item becomes current and onCurrentItemChanged() picks up the definition just read.
    if (keepSelection)
        tlTree->setCurrentItem(node);
    else if (QTreeWidgetItem *again = itemOf(keep))
        tlTree->setCurrentItem(again);
}

// Searches breadth first through the nodes already loaded; a copy below a node never opened is not
// found. Id 0 gives the root, because it is tested before a copy being named that also carries 0.
QTreeWidgetItem *TfrmPageAnalysis::itemOf(qint64 id) const
{
    QList<QTreeWidgetItem *> todo{m_root};
    while (!todo.isEmpty()) {
        QTreeWidgetItem *item = todo.takeFirst();
        if (!item)
            continue;
        if (!isPlaceholder(item) && item->data(0, kIdRole).toLongLong() == id)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            todo << item->child(i);
    }
    return nullptr;
}

bool TfrmPageAnalysis::selectAnalysis(qint64 id)
{
    QTreeWidgetItem *item = itemOf(id);
    if (!item) {
        // A saved copy: its parent's children are read when the parent opens.
        for (int i = 0; i < m_root->childCount() && !item; ++i) {
            // Expanding emits itemExpanded, which calls expandNode() before setExpanded() returns,
            // so the copies are in the tree for the next search. The loop stops at the first
            // parent that yields the id.
            m_root->child(i)->setExpanded(true);
            item = itemOf(id);
        }
    }
    if (!item)
        return false;
    tlTree->setCurrentItem(item);
    return true;
}

void TfrmPageAnalysis::onCurrentItemChanged(QTreeWidgetItem *item)
{
    if (m_loadingChildren || !item || isPlaceholder(item))
        return;
    const qint64 id = item->data(0, kIdRole).toLongLong();
    // With id 0 RunAnalysis() uses the statement for no selection.
    if (item == m_root || !m_defs.contains(id)) {
        m_selectedId = 0;
        updateActions();
        RunAnalysis(true);
        return;
    }
    // For a copy still being named this is 0 as well, so nothing of it runs until commitNameEdit()
    // has stored it and selects it again.
    m_selectedId = id;
    // The root keeps a copy of the chosen analysis's settings.
    m_current = m_defs.value(id);
    // The order matters: the filters are built from m_current, grouping is switched off before
    // AfterSelect() may switch it on, and the run comes last because its WHERE clause is read from
    // the filters.
    BuildDateFields();
    BuildFastQueryTables();
    BuildExtraFilters();
    showGroupBy(false);
    AfterSelect();
    actSaveChart->setEnabled(false);
    updateActions();
    RunAnalysis(true);
}

void TfrmPageAnalysis::BuildDateFields()
{
    filters->setDateQuery(m_current.dateQuery);
}

void TfrmPageAnalysis::BuildFastQueryTables()
{
    filters->setFastQuery(m_current.fastQuery);
}

QString TfrmPageAnalysis::ComposeAnalysisWhere()
{
    AnalysisWhere::ScopeFn scope;
    // Without a rights object the function stays empty and compose() adds no scope text.
    if (m_ctx.rights)
        scope = [this](const QString &table) { return m_ctx.rights->ScopeFilter(table); };
    return AnalysisWhere::compose(m_current.tables(), scope, filters->fastCondition(), filters->dateCondition());
}

AnalysisStatement TfrmPageAnalysis::BuildStatement(bool)
{
    // Pages without built-in analyses keep this version and run only stored statements.
    return {};
}

void TfrmPageAnalysis::RunAnalysis(bool rebuild, bool initial)
{
    const bool showGrid = m_current.showsGrid();
    const bool showChart = m_current.showsChart();
    m_gridPanel->setVisible(showGrid);
    chartView->setVisible(showChart);
    if (!showGrid)
        m_model->clear();  // a chart-only analysis leaves the grid unbound
    AnalysisStatement st;
    bool stored = false;
    if (m_selectedId <= 0) {
        st = AnalysisStatement::of(Str(QStringLiteral("AnalysisSql/NoSelection")));
    } else if (m_current.hasStoredStatement()) {
        // A stored script takes precedence over BuildStatement(), so a saved copy repeats the SQL
        // it was saved with and ignores the filters. The flag asks the runner to apply the
        // person's restrictions, which a built statement has in its WHERE clause already.
        st = AnalysisStatement::of(m_current.sqlScript);
        stored = true;
    } else {
        st = BuildStatement(initial);
    }
    // A request to rebuild survives until a result is shown. If a selection asks for one and a
    // filter starts a second run before the first has finished, the second result still rebuilds
    // the columns.
    m_rebuildPending = m_rebuildPending || rebuild;
    lblStatus->setText(t("Running"));
    grid->setCursor(Qt::BusyCursor);
    // A stored statement may have been saved by someone who sees more: it reads
    // within this person's scope.
    m_run = m_runner->run(st, stored && restrictedScope());
    updateActions();
}

bool TfrmPageAnalysis::isRunning() const
{
    return m_runner->isBusy();
}

void TfrmPageAnalysis::waitForRun()
{
    m_runner->waitUntilIdle();
}

void TfrmPageAnalysis::onFinished(int run, const AnalysisResult &result)
{
    // A report of an earlier run leaves the cursor, the status text and the shown rows to the run
    // that replaced it.
    if (run != m_run)
        return;
    grid->unsetCursor();
    switch (result.status) {
    case AnalysisResult::Status::Superseded:
        // m_rebuildPending stays set here, so the next result that is shown still gets its
        // rebuild.
        return;
    case AnalysisResult::Status::Refused:
        ShowWarning(this, t("StoredRefused").arg(m_current.name));
        break;
    case AnalysisResult::Status::Failed:
        ShowInformation(this, messages::kReadFailed);
        break;
    case AnalysisResult::Status::Ok:
        break;
    }
    // Refused and failed runs come here too; showResult() then empties the grid, so the previous
    // rows do not stand under the new selection.
    showResult(result);
}

void TfrmPageAnalysis::showResult(const AnalysisResult &result)
{
    const bool rebuild = m_rebuildPending;
    m_rebuildPending = false;
    // The rows shown until now are freed on the reader's thread: a long list
    // takes a while to let go of.
    std::shared_ptr<const GridRowBlock> old = std::move(m_lastResult.rows);
    m_lastResult = result;
    if (!result.ok()) {
        // A failed statement leaves an empty result of no shape.
        m_lastResult.columns.clear();
        m_lastResult.rows = std::make_shared<GridRowBlock>();
    }
    if (m_current.showsGrid()) {
        // Taken before setResult() replaces the columns, for the comparison below.
        const QStringList before = m_model->resultColumns();
        m_model->setResult(m_lastResult.columns, m_lastResult.rows);
        // The model must have let go of the old block first. The empty job then holds the
        // remaining reference, and the rows are released with it.
        if (old && old != m_lastResult.rows)
            m_runner->post([held = std::move(old)](Connection &) {}, {});
        // With the same columns and no rebuild, the user's widths, sort mark and grouping are left
        // alone.
        if (rebuild || before != m_lastResult.columns) {
            const GridColumns &cols = m_model->columns();
            for (int i = 0; i < cols.size(); ++i) {
                grid->setColumnHidden(i, !cols[i].visible);
                // The column is at least as wide as its caption plus 24 pixels: a width of 60 with
                // a caption of 50 pixels becomes 74.
                grid->setColumnWidth(i, std::max(cols[i].width, grid->fontMetrics().horizontalAdvance(cols[i].caption) + 24));
            }
            grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
            // Clearing and filling the list would otherwise call applyGrouping() for a half-filled
            // list.
            cmbGroupBy->blockSignals(true);
            cmbGroupBy->clear();
            // Each entry carries its model column as data, and -1 means no grouping. The position
            // in the list cannot serve, since hidden columns are skipped.
            cmbGroupBy->addItem(t("GroupNone"), -1);
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].visible)
                    cmbGroupBy->addItem(cols[i].caption, i);
            cmbGroupBy->blockSignals(false);
            // The old footers go before the page's AfterGridLoad() sets its own; a page that sets
            // none is left without any.
            m_footers.clear();
            AfterGridLoad();
        }
        updateFooters();
        applyGrouping();
    }
    if (m_current.showsChart()) {
        if (rebuild || chartView->seriesCount() != 1) {
            chartView->clear();
            BuildChart();
        } else {
            // The same chart, its kind as chosen, over the new rows.
            drawChart(chartView->kind(), chartView->isThreeD());
        }
    }
    lblStatus->setText(result.ok() ? t("RowsShown").arg(m_lastResult.rowCount()) : QString());
    updateActions();
    emit analysisShown();
}

void TfrmPageAnalysis::BuildChart()
{
    const int kind = m_current.chartType;
    // The number of result columns is passed along so that the pair can be checked against them.
    // For "0,1" the points are read from the first two columns.
    const std::optional<std::pair<int, int>> xy = AnalysisChartData::parseXY(m_current.chartXY, int(m_lastResult.columns.size()));
    if (!AnalysisChartData::isDrawnKind(kind) || !xy) {
        chartView->clear();
        chartView->hide();
        return;
    }
    drawChart(kind, false);
}

void TfrmPageAnalysis::drawChart(int kind, bool threeD)
{
    const std::optional<std::pair<int, int>> xy = AnalysisChartData::parseXY(m_current.chartXY, int(m_lastResult.columns.size()));
    if (!xy)
        return;
    // The job takes its own reference to the rows, so they stay alive even if a newer result
    // replaces m_lastResult before the job has run.
    auto rows = m_lastResult.rows;
    const QStringList columns = m_lastResult.columns;
    const int cap = AnalysisChartData::categoryCap(kind);
    auto points = std::make_shared<AnalysisChartData>();
    // The first function reads the rows and touches no widget; the second draws. They share the
    // points through a shared pointer, which lives until both are done.
    m_runner->post([rows, columns, xy, cap, points](Connection &) { *points = AnalysisChartData::fromRows(*rows, columns, xy->first, xy->second, cap); },
                   [this, points, kind, threeD] {
                       chartView->build(*points, kind, m_current.name, threeD);
                       chartView->show();
                       for (int k = 0; k < 8; ++k)
                           actChartKind[k]->setChecked(k == kind);
                       updateActions();
                   });
}

void TfrmPageAnalysis::chooseChartKind(int kind)
{
    // Without exactly one series there is nothing to convert, and choosing the current kind again
    // changes nothing.
    if (chartView->seriesCount() != 1 || kind == chartView->kind())
        return;
    const bool recount = AnalysisChartData::categoryCap(kind) != AnalysisChartData::categoryCap(chartView->kind());
    chartView->setKind(kind);
    // A pie shows fewer slices than a bar chart shows bars: the points are read again.
    if (recount)
        drawChart(kind, true);
    // The choice is kept in memory, so it is still there when the analysis is selected again. The
    // stored row changes only when actSaveChart is used.
    m_current.chartType = kind;
    if (m_selectedId > 0)
        m_defs[m_selectedId].chartType = kind;
    actChartKind[kind]->setChecked(true);
    actSaveChart->setEnabled(m_selectedId > 0);
}

void TfrmPageAnalysis::setFooters(const QList<FooterEntry> &entries)
{
    m_footers = entries;
    updateFooters();
}

void TfrmPageAnalysis::updateFooters()
{
    struct Item {
        FooterEntry entry;
        int resultColumn;
        int modelColumn;
    };
    QList<Item> items;
    for (const FooterEntry &e : std::as_const(m_footers)) {
        // An entry names a result column. Its position in the result is used for reading the
        // values and its position in the grid for placing the text; the two can differ. Entries
        // whose column the result lacks are skipped.
        const int resultColumn = int(m_lastResult.columns.indexOf(e.column));
        if (resultColumn < 0)
            continue;
        int modelColumn = -1;
        for (int i = 0; i < m_model->columnCount(); ++i)
            if (m_model->resultColumn(i) == resultColumn)
                modelColumn = i;
        items.push_back({e, resultColumn, modelColumn});
    }
    if (items.isEmpty()) {
        // Cleared at once, so the sums of the previous analysis do not remain below the grid.
        m_footerBar->setTexts({});
        return;
    }
    // Summed off the window's thread: a list can have hundreds of thousands of rows.
    auto rows = m_lastResult.rows;
    auto texts = std::make_shared<QList<QPair<int, QString>>>();
    // Rows and items are captured by value, because m_lastResult and m_footers may change while
    // the job waits.
    m_runner->post(
        [rows, items, texts](Connection &) {
            for (const Item &i : items)
                texts->push_back({i.modelColumn, AnalysisFooters::text(i.entry, AnalysisFooters::value(i.entry, *rows, i.resultColumn))});
        },
        [this, texts] { m_footerBar->setTexts(*texts); });
}

QStringList TfrmPageAnalysis::footerTexts() const
{
    return m_footerBar->texts();
}

void TfrmPageAnalysis::showGroupBy(bool shown)
{
    // Set before applyGrouping(), which reads the row's hidden state to decide whether grouping
    // applies.
    m_groupRow->setVisible(shown);
    if (!shown && cmbGroupBy->currentIndex() > 0)
        cmbGroupBy->setCurrentIndex(0);
    applyGrouping();
}

void TfrmPageAnalysis::applyGrouping()
{
    // isHidden() tells whether the row was switched off; isVisible() would also be false while the
    // page itself is not on screen.
    const int column = !m_groupRow->isHidden() ? cmbGroupBy->currentData().toInt() : -1;
    const bool grouped = column >= 0 && m_current.showsGrid();
    QVector<int> shown;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            shown << c;
    m_groups->setGroupColumn(grouped ? column : -1, m_footers, shown);
    // Exactly one of the two views is switched on, and selectedRows() relies on this to know which
    // selection to read.
    grid->setVisible(!grouped);
    groupedGrid->setVisible(grouped);
}

void TfrmPageAnalysis::updateActions()
{
    QTreeWidgetItem *item = tlTree->currentItem();
    const bool below = item && item != m_root && !isPlaceholder(item);
    const bool topLevel = below && item->parent() == m_root;
    actRename->setEnabled(below);
    actDel->setEnabled(below);
    // A copy stores the statement of the last result, so it can be made only when no run is under
    // way and that result succeeded. It also has to hang below a node directly under the root.
    actSaveAs->setEnabled(topLevel && filters->anyRowShown() && !m_runner->isBusy() && m_lastResult.ok());
    const bool kindsEnabled = m_current.chartType >= 0 && m_current.chartType <= 7 && chartView->seriesCount() == 1;
    for (QAction *a : actChartKind)
        a->setEnabled(kindsEnabled);
    // isHidden, not isVisible: a page not yet on screen still has its chart to save.
    const bool hasChart = !chartView->isHidden() && chartView->seriesCount() == 1;
    actBmp->setEnabled(hasChart);
    actClipboard->setEnabled(hasChart);
    const bool hasRows = m_current.showsGrid() && m_model->rowCount() > 0;
    actExcel->setEnabled(hasRows);
    actPrint->setEnabled(hasRows);
    actCopy->setEnabled(hasRows);
}

QTreeWidgetItem *TfrmPageAnalysis::beginSaveAs()
{
    QTreeWidgetItem *parent = tlTree->currentItem();
    if (!actSaveAs->isEnabled() || !parent || parent == m_root || parent->parent() != m_root)
        return nullptr;
    // Opened first so that expandNode() replaces the placeholder with the stored copies; the new
    // item is then appended after them.
    parent->setExpanded(true);
    // Everything is collected before the new item becomes current: selecting it overwrites
    // m_current and sets m_selectedId to 0.
    AnalysisDefinition copy = m_current;
    copy.id = 0;
    copy.parentId = m_selectedId;
    copy.name = t("CopyPrefix") + m_current.name;
    copy.chartType = chartView->kind() >= 0 ? chartView->kind() : m_current.chartType;
    // The filter settings are left out because their conditions are already written into the
    // statement that the copy stores.
    copy.dateQuery.clear();
    copy.fastQuery.clear();
    copy.myQuery.clear();
    copy.sqlScript = m_lastResult.statement;
    m_loadingChildren = true;
    auto *item = new QTreeWidgetItem(parent, {copy.name});
    item->setData(0, kIdRole, 0);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_loadingChildren = false;
    m_pendingCopy = item;
    // The copy has no id until it is saved, so it waits under 0, where commitNameEdit() takes it
    // out again.
    m_defs.insert(0, copy);
    tlTree->setCurrentItem(item);
    tlTree->editItem(item, 0);
    return item;
}

void TfrmPageAnalysis::commitNameEdit(QTreeWidgetItem *item, const QString &name)
{
    if (!item)
        return;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const QString trimmed = name.trimmed();
    if (item == m_pendingCopy) {
        // Cleared before any of the returns below, so a later edit cannot be mistaken for the
        // naming of this copy.
        m_pendingCopy = nullptr;
        AnalysisDefinition copy = m_defs.take(0);
        QTreeWidgetItem *parent = item->parent();
        // An empty name gives the copy up and the selection returns to its parent. A name left as
        // proposed is stored as it is.
        if (trimmed.isEmpty()) {
            delete item;
            if (parent)
                tlTree->setCurrentItem(parent);
            return;
        }
        copy.name = trimmed;
        if (!m_store.saveCopy(copy)) {
            delete item;
            if (parent)
                tlTree->setCurrentItem(parent);
            return;
        }
        m_loadingChildren = true;
        item->setText(0, copy.name);
        // saveCopy() has written the new id into copy; from here on the item and m_defs use it in
        // place of 0.
        item->setData(0, kIdRole, copy.id);
        m_defs.insert(copy.id, copy);
        m_loadingChildren = false;
        // The copy now runs its stored statement.
        onCurrentItemChanged(item);
        return;
    }
    const qint64 id = item->data(0, kIdRole).toLongLong();
    // A null earlier name means that no rename was started, so a closing editor changes nothing.
    if (item == m_root || !m_defs.contains(id) || m_nameBeforeEdit.isNull())
        return;
    const QString before = m_nameBeforeEdit;
    // Reset to null at once, so one rename is handled once even if the editor reports closing
    // again.
    m_nameBeforeEdit = QString();
    if (trimmed == before)
        return;
    if (trimmed.isEmpty()) {
        ShowInformation(this, t("RenameEmpty"));
        item->setText(0, before);
        return;
    }
    if (!m_store.rename(id, trimmed)) {
        item->setText(0, before);
        return;
    }
    item->setText(0, trimmed);
    m_defs[id].name = trimmed;
    if (id == m_selectedId) {
        m_current.name = trimmed;
        // The chart carries the analysis name as its title and is drawn again to show the new one.
        if (chartView->seriesCount() == 1)
            BuildChart();
    }
}

bool TfrmPageAnalysis::deleteSelected(bool ask)
{
    QTreeWidgetItem *item = tlTree->currentItem();
    if (!item || item == m_root || isPlaceholder(item))
        return false;
    if (ask && !AskYesNo(this, t("ConfirmDelete")))
        return false;
    const qint64 id = item->data(0, kIdRole).toLongLong();
    // The database comes first: if the deletion fails there, the tree and m_defs stay as they
    // were.
    if (!m_store.remove(id))
        return false;
    QTreeWidgetItem *parent = item->parent();
    QList<QTreeWidgetItem *> gone{item};
    // The list grows while it is walked, so copies below the deleted node lose their definitions
    // too. Placeholders have none and are left out.
    for (int i = 0; i < gone.size(); ++i) {
        m_defs.remove(gone[i]->data(0, kIdRole).toLongLong());
        for (int c = 0; c < gone[i]->childCount(); ++c)
            if (!isPlaceholder(gone[i]->child(c)))
                gone << gone[i]->child(c);
    }
    // Deleting the item makes Qt pick another current item, which must not start a run by itself.
    m_loadingChildren = true;
    delete item;
    m_loadingChildren = false;
    tlTree->setCurrentItem(parent ? parent : m_root);
    // Called directly because setCurrentItem() emits nothing if the parent has already become
    // current; the deleted analysis would then stay on show.
    onCurrentItemChanged(tlTree->currentItem());
    return true;
}

QList<int> TfrmPageAnalysis::selectedRows() const
{
    QList<int> rows;
    if (!grid->isHidden()) {
        for (const QModelIndex &i : grid->selectionModel()->selectedIndexes())
            if (!rows.contains(i.row()))
                rows << i.row();
    } else {
        for (const QModelIndex &i : groupedGrid->selectionModel()->selectedIndexes()) {
            // A row below 0 stands for no row of the result, and several selected cells of one row
            // count once.
            const int row = m_groups->sourceViewRow(i);
            if (row >= 0 && !rows.contains(row))
                rows << row;
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

GridSnapshot TfrmPageAnalysis::snapshot(bool allRows) const
{
    GridSnapshot s;
    const GridColumns &cols = m_model->columns();
    QList<int> visible;
    const QHeaderView *h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // Walks the header in visual order, so the output follows columns the user has moved: with
        // A, B, C and C dragged to the front, visual 0 is logical 2 and the order is C, A, B.
        const int logical = h->logicalIndex(v);
        if (logical >= 0 && logical < cols.size() && !grid->isColumnHidden(logical))
            visible << logical;
    }
    for (int c : visible) {
        s.captions << cols[c].caption;
        s.kinds << cols[c].kind;
        s.widths << grid->columnWidth(c);
    }
    QList<int> rows;
    if (allRows) {
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows << r;
    } else {
        rows = selectedRows();
    }
    for (int r : rows) {
        QVector<QVariant> out;
        // The edit role is asked for so that the exporter and printer get the value and its kind,
        // where onCopy() takes the displayed text.
        for (int c : visible)
            out << m_model->data(m_model->index(r, c), Qt::EditRole);
        s.rows.push_back(out);
    }
    return s;
}

bool TfrmPageAnalysis::exportTo(const QString &file, bool allRows, QString *error) const
{
    return GridExporter::writeXlsx(file, m_current.name, snapshot(allRows), error);
}

bool TfrmPageAnalysis::askAllRows(bool *all)
{
    TfrmExportOption dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *all = dlg.allRows();
    return true;
}

void TfrmPageAnalysis::onExcel()
{
    bool all = false;
    if (!askAllRows(&all))
        return;
    const QString proposed = m_ctx.cacheDir + GridExporter::proposedName(m_current.name, m_ctx.db->ServerTime()) + QStringLiteral(".xlsx");
    // The ampersand that marks the menu shortcut is removed, since the dialog title would show it.
    const QString file = QFileDialog::getSaveFileName(this, actExcel->text().remove(QLatin1Char('&')), proposed,
                                                      Str(QStringLiteral("Grid/ExportFilter")));
    if (file.isEmpty())
        return;
    QString error;
    if (!exportTo(file, all, &error))
        ShowWarning(this, t("SaveFailed").arg(file));
}

void TfrmPageAnalysis::onPrint()
{
    bool all = false;
    if (!askAllRows(&all))
        return;
    QPrinter printer(QPrinter::HighResolution);
    GridPrinter::preparePrinter(&printer);
    // The rows are copied before the preview opens, so a result arriving meanwhile does not change
    // the pages.
    GridPrinter p(m_current.name, snapshot(all), m_ctx.db->ServerTime());
    QPrintPreviewDialog preview(&printer, this);
    bool ok = true;
    // The preview can ask for painting many times. print() stands first so that it runs each time,
    // and ok stays false after a single failure. The captured locals are valid because exec()
    // returns only when the preview closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *pr) { ok = p.print(pr) && ok; });
    preview.exec();
    if (!ok)
        ShowInformation(this, Str(QStringLiteral("Grid/PreviewFailed")));
}

void TfrmPageAnalysis::onCopy()
{
    // The selected cells as tab-separated text: one cell is the focused cell's text.
    QModelIndexList cells = grid->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && grid->currentIndex().isValid())
        cells << grid->currentIndex();
    // The selection comes in the order of the clicks; sorting by row and then column is what makes
    // the separators below correct.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = -1;
    for (const QModelIndex &i : cells) {
        if (grid->isColumnHidden(i.column()))
            continue;
        // The first cell gets no separator, a cell in the same row a tab and one in a new row a
        // line break: a and b in row 0 and c in row 1 give "a\tb\nc".
        if (row >= 0)
            text += i.row() == row ? QStringLiteral("\t") : QStringLiteral("\n");
        row = i.row();
        text += i.data(Qt::DisplayRole).toString();
    }
    QApplication::clipboard()->setText(text);
}

void TfrmPageAnalysis::onBmp()
{
    const QString proposed = m_ctx.cacheDir + GridExporter::proposedName(m_current.name, m_ctx.db->ServerTime()) + QStringLiteral(".bmp");
    const QString file = QFileDialog::getSaveFileName(this, actBmp->text().remove(QLatin1Char('&')), proposed, t("BitmapFilter"));
    if (file.isEmpty())
        return;
    if (!chartView->saveImage(file))
        ShowWarning(this, t("SaveFailed").arg(file));
}

} // namespace tyke
