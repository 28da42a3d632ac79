/*
 * Shows a table or a given statement as a list with record buttons, and lets it be printed,
 * exported and copied. Refresh only starts a read: the old rows stay on screen, and onFirstScreen
 * builds the columns and picks the view once the result is known, with m_built and
 * m_rebuildPending marking how far that has come. The table, the cards and the nested tree work on
 * the same list model, and the table's selection is the one that actions and signals go by. Output
 * takes rows already held where it can, and otherwise reads them again through a reader of its
 * own.
 */
#include "framework/TframeGrid.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/CatalogueNotifier.h"
#include "framework/EditorRegistry.h"
#include "framework/FrameworkContext.h"
#include "framework/GridColumnBuilder.h"
#include "framework/GridExporter.h"
#include "framework/GridOutputRead.h"
#include "framework/GridXlsxWriter.h"
#include "engine/BackgroundReader.h"
#include "framework/GridFilterRow.h"
#include "framework/GridLayoutFile.h"
#include "framework/GridListModel.h"
#include "framework/GridNestedModel.h"
#include "framework/GridPrinter.h"
#include "framework/GridStatements.h"
#include "framework/NiceAxisScale.h"
#include "framework/PageHost.h"
#include "framework/TfrmExportOption.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include "framework/GridCardDelegate.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSet>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QListView>
#include <utility>
#include <QStackedWidget>
#include <QValueAxis>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
QString lists(const char *key) { return Str(QStringLiteral("Lists/") + QLatin1String(key)); }

// The action is also added to the owner widget, because a shortcut works only for an action that
// belongs to a widget.
QAction *makeAction(QWidget *owner, const QString &caption, const QString &hint)
{
    auto *a = new QAction(caption, owner);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    owner->addAction(a);
    return a;
}
} // namespace

// The model comes first, since the table, the cards, the filter row and the nested model are all
// built on it. The action states are set last, when the widgets they touch exist.
TframeGrid::TframeGrid(FrameworkContext &context, QWidget *parent) : QWidget(parent), m_ctx(context)
{
    m_model = std::make_unique<GridListModel>(m_ctx.db->connection());

    // The three record actions start without text. ApplyRights gives them their captions, which
    // depend on the table.
    actNew = makeAction(this, QString(), g("GridNewHint"));
    actEdit = makeAction(this, QString(), g("GridEditHint"));
    actDel = makeAction(this, QString(), g("GridDelHint"));
    actRefresh = makeAction(this, g("GridRefresh"), g("GridRefreshHint"));
    actPrint = makeAction(this, g("GridPrint"), g("GridPrintHint"));
    actExcel = makeAction(this, g("GridExcel"), g("GridExcelHint"));
    actCopy = makeAction(this, g("GridCopy"), g("GridCopyHint"));
    actSaveLayout = makeAction(this, g("GridSaveLayout"), g("GridSaveLayoutHint"));
    actResetLayout = makeAction(this, g("GridResetLayout"), g("GridResetLayoutHint"));
    actCopy->setShortcut(QKeySequence::Copy);
    // Copy answers only while the focus is inside this list. With a window-wide shortcut, two
    // lists on one page would compete for the same keys.
    actCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    m_view = new QTableView(this);
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // no measuring of rows
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_btnNew = new QPushButton(this);
    m_btnEdit = new QPushButton(this);
    m_btnDel = new QPushButton(this);
    m_buttons = new QHBoxLayout;
    m_buttons->setContentsMargins(4, 4, 4, 4);
    m_buttons->addWidget(m_btnNew);
    m_buttons->addWidget(m_btnEdit);
    m_buttons->addWidget(m_btnDel);
    m_buttons->addStretch(1);
    // The busy mark: rows being read, how many so far, and a way to stop.
    m_busyBar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar run without an end, as the number of rows is not known
    // beforehand.
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedSize(72, 12);
    m_busyBar->hide();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("gridStatus"));
    m_btnStop = new QToolButton(this);
    m_btnStop->setText(lists("Stop"));
    m_btnStop->setToolTip(lists("StopHint"));
    m_btnStop->hide();
    m_buttons->addWidget(m_busyBar);
    m_buttons->addWidget(m_status);
    m_buttons->addWidget(m_btnStop);
    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(kBusyMarkDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, &TframeGrid::showBusyMark);
    connect(m_btnStop, &QToolButton::clicked, this, [this] { m_model->stopReading(); });
    connect(m_model.get(), &GridListModel::firstScreenReady, this, &TframeGrid::onFirstScreen);
    connect(m_model.get(), &GridListModel::busyChanged, this, &TframeGrid::onBusyChanged);
    connect(m_model.get(), &GridListModel::rowsComplete, this, &TframeGrid::updateStatus);
    connect(m_model.get(), &GridListModel::progressed, this, [this](qint64 n) {
        m_rowsRead = n;
        updateStatus();
    });
    // The other view kinds share the table's rows and selection.
    m_band = new QLabel(this);
    m_band->setAlignment(Qt::AlignCenter);
    m_band->setStyleSheet(QStringLiteral("QLabel { background: palette(midlight); border: 1px solid palette(mid); padding: 3px; font-weight: bold; }"));
    m_band->hide();
    m_cards = new QListView(this);
    m_cards->setModel(m_model.get());
    // Must follow setModel, which gives the cards a selection model of their own. With the table's
    // in its place, a card picked is a table row picked, and the handlers connected to the table's
    // selection below work for the cards too.
    m_cards->setSelectionModel(m_view->selectionModel());
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setUniformItemSizes(true);
    m_cards->setMovement(QListView::Static);
    m_cards->setSpacing(4);
    m_cards->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_cards->setItemDelegate(new GridCardDelegate(*m_model, m_cards));
    m_chart = new QChartView(this);
    m_chart->setRenderHint(QPainter::Antialiasing);
    // Neither view may make a list taller than its page: a chart's own minimum is large.
    m_chart->setMinimumSize(40, 40);
    m_cards->setMinimumSize(40, 40);
    m_stack = new QStackedWidget(this);
    auto *tablePage = new QWidget(m_stack);
    auto *tl = new QVBoxLayout(tablePage);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    m_filterRow = new GridFilterRow(*m_model, *m_view->horizontalHeader(), tablePage);
    m_filterRow->hide();
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_filterRow, &GridFilterRow::place);
    tl->addWidget(m_band);
    tl->addWidget(m_filterRow);
    tl->addWidget(m_view, 1);
    // The order of adding gives the page numbers used in applyViewKind: table 0, cards 1, chart 2,
    // and the tree, added by buildNestedView, 3.
    m_stack->addWidget(tablePage);
    m_stack->addWidget(m_cards);
    m_stack->addWidget(m_chart);
    buildNestedView();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addLayout(m_buttons);
    lay->addWidget(m_stack, 1);

    connect(m_btnNew, &QPushButton::clicked, actNew, &QAction::trigger);
    connect(m_btnEdit, &QPushButton::clicked, actEdit, &QAction::trigger);
    connect(m_btnDel, &QPushButton::clicked, actDel, &QAction::trigger);
    // The numbers 1 and 4 are the same operation numbers for which ApplyRights asks the captions
    // of new and edit.
    connect(actNew, &QAction::triggered, this, [this] { emit recordRequested(1); });
    connect(actEdit, &QAction::triggered, this, [this] { emit recordRequested(4); });
    connect(actDel, &QAction::triggered, this, &TframeGrid::onDelete);
    connect(actRefresh, &QAction::triggered, this, [this] { Refresh(false); });
    connect(actPrint, &QAction::triggered, this, &TframeGrid::onPrint);
    connect(actExcel, &QAction::triggered, this, &TframeGrid::onExcel);
    connect(actCopy, &QAction::triggered, this, &TframeGrid::onCopy);
    connect(actSaveLayout, &QAction::triggered, this, [this] {
        if (saveLayout())
            ShowInformation(this, g("GridLayoutSaved"));
    });
    connect(actResetLayout, &QAction::triggered, this, &TframeGrid::resetLayout);
    // A double click edits only where the edit action is shown and enabled, so rights and a
    // lacking editor count here too.
    connect(m_view, &QTableView::doubleClicked, this, [this] {
        if (actEdit->isVisible() && actEdit->isEnabled())
            actEdit->trigger();
    });
    // The menu is put together at each click, so it follows the rights as they stand at that
    // moment. The tree forwards its own requests to this handler.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        for (QAction *a : {actNew, actEdit, actDel})
            if (a->isVisible())
                menu.addAction(a);
        menu.addSeparator();
        menu.addAction(actRefresh);
        for (QAction *a : {actCopy, actExcel, actPrint})
            if (a->isVisible())
                menu.addAction(a);
        menu.addSeparator();
        menu.addAction(actSaveLayout);
        menu.addAction(actResetLayout);
        menu.exec(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateActionState();
        emit selectionChanged();
    });
    // The focused row can move without a change of the selection, as when onFirstScreen sets it,
    // and listeners must hear of that too. One click may therefore emit selectionChanged twice.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit selectionChanged(); });
    // A model reset clears the selection without a selectionChanged signal, so the actions would
    // otherwise stay enabled with nothing selected.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &TframeGrid::updateActionState);
    connect(&CatalogueNotifier::instance(), &CatalogueNotifier::fieldCatalogueReloaded, this,
            &TframeGrid::applyCatalogueCaptions);
    updateActionState();
}

// Brings changed display names into the columns already shown, without reading rows again. If
// columns are still to be built, it only leaves a mark, and onFirstScreen calls it again.
void TframeGrid::applyCatalogueCaptions()
{
    if (!m_ctx.catalogue)
        return;
    if (!m_built || m_rebuildPending) {
        // The columns come with the first screen being read.
        m_captionsPending = true;
        return;
    }
    GridColumns cols = m_model->columns();
    const QString t = table();
    bool any = false;
    for (GridColumn &c : cols) {
        const FieldInfoRow *f = m_ctx.catalogue->FindField(t, c.field);
        // Fields the catalogue does not know, such as computed ones of a statement, keep their
        // caption.
        if (!f || c.caption == f->setName)
            continue;
        c.caption = f->setName;
        // A field whose name was cleared disappears from the list.
        if (f->setName.isEmpty())
            c.visible = false;
        any = true;
    }
    // With no caption changed the columns are not set again, which spares the view a needless
    // rebuild.
    if (!any)
        return;
    m_model->setColumns(cols);
    applyColumnsToView();
}

TframeGrid::~TframeGrid()
{
    // The tree's model reads the list model, which goes before the child widgets.
    m_tree->setModel(nullptr);
    // The tree has let go of the nested model by now, so it can be deleted while the list model it
    // reads is still there.
    delete m_nested;
    m_nested = nullptr;
    // The list model is a member and is destroyed before QWidget deletes the child views, so the
    // table gives it up first.
    m_view->setModel(nullptr);
}

// Nothing is read here. Clearing m_built makes the next Refresh build the columns of the new key.
void TframeGrid::setKey(const QString &key)
{
    m_key = key;
    m_built = false;
}

QString TframeGrid::table() const
{
    return GridStatements::tableOfKey(m_key);
}

// Starts a read and returns before the rows are there. With rebuild false, the columns, their
// widths and the user's filters are kept, unless the columns are due to be built anyway.
void TframeGrid::Refresh(bool rebuild)
{
    const QString t = table();
    const QString scope = m_ctx.rights ? m_ctx.rights->ScopeFilter(t) : QString();
    const TCatalogue *cat = m_ctx.catalogue;
    // Without a catalogue each field gets the marker name, and buildColumns leaves the leading
    // columns out when they carry such a marker.
    GridStatements::NameOrMarker names = [cat](const QString &tb, const QString &f) {
        return cat ? cat->FieldDisplayNameOrMarker(tb, f) : TCatalogue::DisplayNameMarker(tb, f);
    };
    // A statement from setStatement runs as it was given. The condition and the scope go only into
    // masterQuery, so the caller of setStatement has to put any restriction into the statement
    // itself.
    m_model->setQuery(m_hasStatement ? m_statement : GridStatements::masterQuery(t, m_condition, scope, names));
    // The third case is a refresh while an earlier one still waits for its first screen: the
    // columns are still owed, even though this call did not ask for them.
    const bool newColumns = rebuild || !m_built || m_rebuildPending;
    if (newColumns) {
        // Options of the view: sorting unless switched off, filters only when asked for.
        // Sorting starts from the statement's own order (no column chosen yet).
        const bool sorting = m_ctx.option(t + QStringLiteral(".Sorting")) != QLatin1String("False");
        // Switching sorting on sorts at once by the header's indicator, so that is set to no
        // column beforehand. If sorting was on already, the user's sort column is left alone.
        if (sorting && !m_view->isSortingEnabled())
            m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        m_view->setSortingEnabled(sorting);
        // Filters name columns by position; a new set of columns starts unfiltered.
        m_model->clearColumnFilters(false);
        m_rebuildPending = true;
    }
    // The rows on screen stay until the new ones are read; the columns are
    // built when the first screen tells which the statement has.
    m_model->reload(newColumns);
    // Rights and captions depend on the key and on whether a statement is set, not on the rows, so
    // they need not wait for the read.
    ApplyRights();
    updateActionState();
}

// Runs when the first rows of a read have arrived. The columns are built before the view kind is
// applied, because the filter row and the tree need them. The row focused at the end is not
// selected with it, so edit and delete stay disabled until the user picks a row.
void TframeGrid::onFirstScreen()
{
    if (m_rebuildPending) {
        m_rebuildPending = false;
        buildColumns();
        applyViewKind();
        // Set before the pending captions are applied; otherwise applyCatalogueCaptions would find
        // the list unbuilt and only leave its mark again.
        m_built = true;
        // Display names changed while the rows were read apply now.
        if (std::exchange(m_captionsPending, false))
            applyCatalogueCaptions();
    }
    // The chart holds copies of the values, so it is drawn anew after every read and not just
    // after new columns.
    if (m_viewKind == ViewKind::Chart)
        rebuildChart();
    // A list always has a focused row when it has rows (details follow it).
    if (m_model->rowCount() > 0 && !m_view->currentIndex().isValid())
        m_view->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
    updateActionState();
    updateStatus();
}

void TframeGrid::onBusyChanged(bool busy)
{
    // The pointer says so at once; the bar and the stop button only for reads
    // long enough to notice, so that a quick one does not flicker.
    m_view->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    m_tree->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    if (busy) {
        // The count of the last read is dropped, or the status would show it until the first
        // progress of this one.
        m_rowsRead = 0;
        m_busyDelay->start();
    } else {
        m_busyDelay->stop();
        m_busyBar->hide();
        m_btnStop->hide();
    }
    updateStatus();
}

void TframeGrid::showBusyMark()
{
    // The read may have ended by the time the delay runs out, and then no mark must appear.
    if (!m_model->isBusy())
        return;
    m_busyBar->show();
    m_btnStop->show();
    updateStatus();
}

bool TframeGrid::isBusyMarkShown() const
{
    // Asks for the bar's own state. isVisible would also be false whenever the page around the
    // list is not on screen.
    return !m_busyBar->isHidden();
}

QString TframeGrid::statusText() const
{
    return m_status->text();
}

// A running read comes first, then a stopped one, then the plain row count. Before the first build
// and after an error the text is empty, so no row count is shown for a list that was not read.
void TframeGrid::updateStatus()
{
    QString text;
    if (m_model->isBusy()) {
        text = m_rowsRead > 0 ? lists("ReadingRows").arg(QLocale().toString(m_rowsRead)) : lists("Reading");
    } else if (m_model->stopped()) {
        text = lists("Stopped").arg(QLocale().toString(m_model->rowCount()));
    } else if (m_built && m_model->lastError().isEmpty()) {
        text = lists("RowCount").arg(QLocale().toString(m_model->rowCount()));
    }
    m_status->setText(text);
}

TframeGrid::ViewKind TframeGrid::viewKindOf(const QString &optionText)
{
    if (optionText == QLatin1String("BandedTableView"))
        return ViewKind::Banded;
    if (optionText == QLatin1String("CardView"))
        return ViewKind::Card;
    if (optionText == QLatin1String("ChartView"))
        return ViewKind::Chart;
    // An empty or unknown option text gives the plain table.
    return ViewKind::Table;
}

// Chooses the view from the table's options and prepares its parts. The filter row and the nested
// detail rows exist only for the plain table, so any other kind hides them.
void TframeGrid::applyViewKind()
{
    const QString t = table();
    m_viewKind = viewKindOf(m_ctx.option(t));
    m_band->setVisible(m_viewKind == ViewKind::Banded);
    m_filtering = m_viewKind == ViewKind::Table && m_ctx.option(t + QStringLiteral(".Filtering")) == QLatin1String("True");
    m_filterRow->setVisible(m_filtering);
    if (m_filtering)
        m_filterRow->rebuild();
    m_band->setText(m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(t) : t);
    // Detail rows nest under the master rows of a plain table view.
    const QString detail = GridStatements::detailOfKey(m_key);
    m_nestedShown = m_viewKind == ViewKind::Table && !detail.isEmpty();
    // The nested model is set up only when the detail table differs from the one it has, so a
    // rebuild with the same key keeps it.
    if (m_nestedShown && (m_nested->detailTable() != detail)) {
        m_nested->setTables(t, detail);
        const TCatalogue *cat = m_ctx.catalogue;
        Connection &conn = m_ctx.db->connection();
        // The function is kept and called later, when detail columns are known. It holds the
        // catalogue pointer and a reference to the connection, so both must live as long as the
        // nested model. A detail table without catalogue rows gives no columns.
        m_nested->setDetailColumns([cat, &conn, detail](const QStringList &result) {
            GridColumns cols;
            const QList<FieldInfoRow> rows = cat ? cat->ListColumns(detail, result) : QList<FieldInfoRow>();
            if (!rows.isEmpty())
                cols = GridColumnBuilder::fromCatalogue(rows, result, QString());
            for (GridColumn &c : cols)
                c.kind = conn.columnKind(detail, c.field);
            return cols;
        });
    }
    if (m_nestedShown) {
        // Sorting is off while the tree takes over the table's indicator; with it on, that step
        // would already sort. Switching it on afterwards sorts once, by the right column.
        m_tree->setSortingEnabled(false);
        m_tree->header()->setSortIndicator(m_view->horizontalHeader()->sortIndicatorSection(),
                                           m_view->horizontalHeader()->sortIndicatorOrder());
        m_tree->setSortingEnabled(m_view->isSortingEnabled());
    }
    m_stack->setCurrentIndex(m_nestedShown ? 3 : m_viewKind == ViewKind::Card ? 1 : m_viewKind == ViewKind::Chart ? 2 : 0);
    // Quick customisation of columns (moving them) unless switched off.
    m_view->horizontalHeader()->setSectionsMovable(m_ctx.option(t + QStringLiteral(".QueryCustomization")) != QLatin1String("False"));
}

void TframeGrid::rebuildChart()
{
    // Categories from the first visible text column, values from the first visible number column.
    const GridColumns &cols = m_model->columns();
    // -1 means not found. With the visible columns text, date, integer and money, label becomes 0
    // and value 2: the date is passed over and the money column comes too late.
    int label = -1, value = -1;
    for (int i = 0; i < cols.size(); ++i) {
        if (!cols[i].visible)
            continue;
        const bool number = cols[i].kind == ColumnKind::Money || cols[i].kind == ColumnKind::Double || cols[i].kind == ColumnKind::Integer;
        if (number && value < 0)
            value = i;
        if (!number && cols[i].kind != ColumnKind::Date && label < 0)
            label = i;
    }
    auto *chart = new QChart;
    chart->setTitle(m_caption);
    chart->legend()->hide();
    if (value >= 0) {
        // At most 30 bars are drawn. Those rows are waited for, because a row not yet loaded has
        // no value to plot.
        const int n = std::min(m_model->rowCount(), 30);
        m_model->waitForRows(0, n - 1);
        auto *set = new QBarSet(cols[value].caption);
        QStringList categories;
        // Both ends start at 0, so the axis always takes in zero: values from 5 to 9 give 0 to 9,
        // values from -3 to 4 give -3 to 4.
        double low = 0, high = 0;
        for (int r = 0; r < n; ++r) {
            const double v = m_model->data(m_model->index(r, value), Qt::EditRole).toDouble();
            low = std::min(low, v);
            high = std::max(high, v);
            *set << v;
            // Without a text column the bars are numbered from 1.
            categories << (label >= 0 ? m_model->data(m_model->index(r, label)).toString() : QString::number(r + 1));
        }
        auto *series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(categories);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto *y = new QValueAxis;
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        NiceAxisScale::compute(low, high).applyTo(y);
    }
    // The view hands back the chart it held before instead of deleting it, so it is deleted here,
    // after the new one is in place.
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

// Gives each selected row once, in ascending order, whatever the order of the clicks. Row 7 picked
// first and then rows 2 to 3 give 2, 3, 7.
QList<int> TframeGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!m_view->selectionModel())
        return rows;
    // By ranges: a whole list selected is one range, not a million indexes per column.
    QSet<int> seen;
    for (const QItemSelectionRange &r : m_view->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!seen.contains(row)) {
                seen.insert(row);
                rows << row;
            }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Keeps the query for the next Refresh and reads nothing itself. The layout name stands for the
// set of columns: under an unchanged name the columns are not built again, so a statement with
// other columns needs another name.
void TframeGrid::setStatement(const GridQuery &query, const QString &layoutName, ColumnAdjust adjust)
{
    // Other columns than the last statement's: built anew at the next refresh.
    if (!m_hasStatement || layoutName != m_statementLayout)
        m_built = false;
    m_hasStatement = true;
    m_statement = query;
    m_statementLayout = layoutName;
    m_statementAdjust = std::move(adjust);
}

// Takes the columns from one of three sources: the statement's result, the catalogue, or the bare
// result when the catalogue has nothing for the table. Whatever the source, a saved layout is laid
// over them last, so the user's widths and visibility win.
void TframeGrid::buildColumns()
{
    const QString t = table();
    const QStringList result = m_model->resultColumns();
    GridColumns cols;
    // A key expression with a table name in front marks a query over detail and master table. For
    // U_ExchangeD.ID the part before the dot is U_ExchangeD, so the master is U_Exchange; any
    // other prefix is taken as U_Sale.
    const bool joined = !m_hasStatement && m_model->query().keyExpression.contains(QLatin1Char('.'));
    if (joined) {
        // The voucher's seller and date lead, under their display names.
        const QString master = m_model->query().keyExpression.section(QLatin1Char('.'), 0, 0) == QLatin1String("U_ExchangeD")
            ? QStringLiteral("U_Exchange") : QStringLiteral("U_Sale");
        const QStringList fields{QStringLiteral("Sales"), QStringLiteral("CreateDate")};
        // Depends on the query returning the seller first and the date second. A shorter result
        // ends the loop early.
        for (int i = 0; i < 2 && i < result.size(); ++i) {
            if (GridColumnBuilder::isMarkerColumn(result[i]))
                continue;
            GridColumn c;
            c.field = result[i];
            c.caption = result[i];
            // The filter has to name the master table's field, because the result column bears a
            // display name: the second column filters on U_Sale.CreateDate or its U_Exchange
            // counterpart.
            c.filterExpression = master + QLatin1Char('.') + fields[i];
            c.kind = i == 1 ? ColumnKind::Date : ColumnKind::Text;
            cols.push_back(c);
        }
    }
    QList<FieldInfoRow> rows = m_ctx.catalogue && !m_hasStatement ? m_ctx.catalogue->ListColumns(t, result) : QList<FieldInfoRow>();
    if (m_hasStatement) {
        QList<ColumnKind> kinds;
        QList<bool> memo;
        for (const QString &c : result) {
            kinds << m_ctx.db->connection().columnKind(t, c);
            memo << m_ctx.db->connection().isMemoColumn(t, c);
        }
        cols = GridColumnBuilder::fromResult(result, kinds, memo);
        // The caller's adjustment runs before the saved layout is applied, so it sets defaults
        // that the user's layout can still change.
        if (m_statementAdjust)
            for (GridColumn &c : cols)
                m_statementAdjust(c);
    } else if (!rows.isEmpty()) {
        GridColumns fromCat = GridColumnBuilder::fromCatalogue(rows, result, joined ? t : QString());
        // The catalogue gives captions and order, but the kind of each value comes from the
        // database connection.
        for (GridColumn &c : fromCat)
            c.kind = m_ctx.db->connection().columnKind(t, c.field);
        cols += fromCat;
    } else {
        QList<ColumnKind> kinds;
        QList<bool> memo;
        for (const QString &c : result) {
            kinds << m_ctx.db->connection().columnKind(t, c);
            memo << m_ctx.db->connection().isMemoColumn(t, c);
        }
        // Assigned and not appended: the result already holds the two leading columns of a joined
        // query, which would otherwise appear twice.
        cols = GridColumnBuilder::fromResult(result, kinds, memo);
    }
    // A saved layout wins; one that no longer fits is removed.
    const QString file = layoutFile();
    if (QFile::exists(file)) {
        QList<LayoutColumn> stored;
        if (!GridLayoutFile::read(file, &stored) || !GridLayoutFile::apply(stored, &cols))
            QFile::remove(file);
    }
    m_model->setColumns(cols);
    applyColumnsToView();
}

// Carries width and visibility from the model's columns to the table and the tree, which number
// their columns alike. Called after every setColumns, or the views would keep the settings of the
// columns before.
void TframeGrid::applyColumnsToView()
{
    const GridColumns &cols = m_model->columns();
    QVector<int> shown;
    for (int i = 0; i < cols.size(); ++i) {
        m_view->setColumnHidden(i, !cols[i].visible);
        m_view->setColumnWidth(i, cols[i].width);
        m_tree->setColumnHidden(i, !cols[i].visible);
        m_tree->setColumnWidth(i, cols[i].width);
        if (cols[i].visible)
            shown << i;
    }
    m_nested->setShownColumns(shown);
    // The expand marks go in the first shown column (the key column is usually hidden).
    m_tree->setTreePosition(shown.isEmpty() ? 0 : shown.first());
}

// Called from the constructor after the other three pages are in the stack. The tree is built even
// if no detail table ever comes, so other methods use m_tree and m_nested without a test.
void TframeGrid::buildNestedView()
{
    m_nested = new GridNestedModel(*m_model, m_ctx.db->connection(), this);
    m_tree = new QTreeView(m_stack);
    m_tree->setModel(m_nested);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(true); // no measuring of rows
    m_tree->setWordWrap(false);
    m_tree->setTextElideMode(Qt::ElideRight);
    m_tree->setAllColumnsShowFocus(true);
    // A double click opens the editor here, so it must not unfold the row as well.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->header()->setHighlightSections(false);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_stack->addWidget(m_tree);
    // The table's selection stays the one the actions and detail tabs read.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TframeGrid::syncTreeSelection);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TframeGrid::syncTreeSelection);
    // Only a master row, one without a parent, opens the editor.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && !i.parent().isValid() && actEdit->isVisible() && actEdit->isEnabled())
            actEdit->trigger();
    });
    // The point is turned into the table's coordinates, and the table's handler turns it back into
    // a screen position. The menu so opens at the pointer although the table itself is hidden.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        emit m_view->customContextMenuRequested(m_view->viewport()->mapFromGlobal(m_tree->viewport()->mapToGlobal(pos)));
    });
}

// Copies the tree's selection and focus to the table, in that direction only. Master rows have the
// same row number in both; selected detail rows are left out, so a selection of nothing but
// details leaves the table without one and disables edit and delete.
void TframeGrid::syncTreeSelection()
{
    if (m_syncing || !m_nestedShown)
        return;
    // Changing the table below emits signals whose listeners could touch the tree again; the flag
    // ends such a round at once.
    m_syncing = true;
    QItemSelection sel;
    const int last = std::max(0, m_model->columnCount() - 1);
    for (const QModelIndex &i : m_tree->selectionModel()->selectedRows())
        if (!i.parent().isValid())
            sel.select(m_model->index(i.row(), 0), m_model->index(i.row(), last));
    const QModelIndex cur = m_tree->currentIndex();
    // A focused detail row counts as its master: the second detail under master row 5 gives 5.
    // With no focus the result is -1 and the table's current row stays.
    const int curRow = !cur.isValid() ? -1 : cur.parent().isValid() ? cur.parent().row() : cur.row();
    if (curRow >= 0)
        m_view->selectionModel()->setCurrentIndex(m_model->index(curRow, 0), QItemSelectionModel::NoUpdate);
    // Done after the focus is moved. Moving it with NoUpdate does not alter the selection, which
    // is then replaced as a whole.
    m_view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

// Sets captions and visibility of the actions from the table's rights, then copies them to the
// buttons. A record action is shown only if record actions are wanted, no statement is set, the
// page host has a caption for it, and the user holds the right.
void TframeGrid::ApplyRights()
{
    const QString t = table();
    const PageHost *host = m_ctx.pages;
    // Operations 1, 4 and 7 are new, edit and delete. Without a host the captions are empty, and
    // that alone hides all three.
    auto caption = [&](int op) { return host ? host->OperationCaption(t, op) : QString(); };
    const QString cNew = caption(1), cEdit = caption(4), cDel = caption(7);
    // The access key goes behind the caption, so Add becomes Add(&N).
    actNew->setText(cNew.isEmpty() ? QString() : cNew + QStringLiteral("(&N)"));
    actEdit->setText(cEdit.isEmpty() ? QString() : cEdit + QStringLiteral("(&E)"));
    actDel->setText(cDel.isEmpty() ? QString() : cDel + QStringLiteral("(&D)"));
    const bool records = m_recordActions && !m_hasStatement;
    actNew->setVisible(records && !cNew.isEmpty() && m_ctx.hasTableRight(t, 0));
    actEdit->setVisible(records && !cEdit.isEmpty() && m_ctx.hasTableRight(t, 1));
    actDel->setVisible(records && !cDel.isEmpty() && m_ctx.hasTableRight(t, 2));
    // One right governs printing, exporting and copying, since all three take rows out of the
    // list.
    const bool print = m_ctx.hasTableRight(t, 4);
    actPrint->setVisible(print);
    actExcel->setVisible(print);
    actCopy->setVisible(print);
    const QList<std::pair<QPushButton *, QAction *>> pairs{{m_btnNew, actNew}, {m_btnEdit, actEdit}, {m_btnDel, actDel}};
    for (const auto &[b, a] : pairs) {
        const QString text = ButtonCaption(a->text());
        b->setText(text);
        b->setToolTip(a->toolTip());
        // The width rule counts code-page bytes; never narrower than the text in this font.
        b->setFixedWidth(std::max(ButtonWidth(text), b->fontMetrics().horizontalAdvance(text) + 24));
        b->setVisible(a->isVisible());
    }
    updateActionState();
}

// New needs an editor but no selection, edit needs both, and delete and copy need only a
// selection. Called after a change of selection, rights or rows.
void TframeGrid::updateActionState()
{
    const bool any = m_view->selectionModel() && m_view->selectionModel()->hasSelection();
    // Tables whose editor is not there open nothing.
    const bool hasEditor = m_ownEditor || bool(EditorRegistry::find(table()));
    actNew->setEnabled(hasEditor);
    actEdit->setEnabled(any && hasEditor);
    actDel->setEnabled(any);
    actCopy->setEnabled(any);
    if (m_btnNew)
        m_btnNew->setEnabled(actNew->isEnabled());
    if (m_btnEdit)
        m_btnEdit->setEnabled(actEdit->isEnabled());
    if (m_btnDel)
        m_btnDel->setEnabled(any);
}

QList<qint64> TframeGrid::selectedKeys() const
{
    QList<qint64> keys;
    if (!m_view->selectionModel())
        return keys;
    for (int r : selectedRowNumbers())
        keys << m_model->keyAt(r);
    return keys;
}

// Gives -1 when no row is focused; onDelete takes any negative key as nothing to delete.
qint64 TframeGrid::focusedKey() const
{
    const QModelIndex cur = m_view->currentIndex();
    return cur.isValid() ? m_model->keyAt(cur.row()) : -1;
}

QVariant TframeGrid::focusedValue(const QString &field) const
{
    const QModelIndex cur = m_view->currentIndex();
    if (!cur.isValid())
        return {};
    // The focused row may not be loaded yet, for instance after a long scroll, so the call can
    // wait for the database here.
    m_model->waitForRows(cur.row(), cur.row());
    return m_model->value(cur.row(), field);
}

// Describes the visible columns in the order on screen and leaves the rows empty. With columns A,
// B and C, where C was dragged to the front and B is hidden, it gives C, A. The field names go to
// the list passed in, in the same order, and that pointer must not be null.
GridSnapshot TframeGrid::snapshotColumns(QStringList *fields) const
{
    GridSnapshot s;
    const GridColumns &cols = m_model->columns();
    const QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c < 0 || c >= cols.size() || m_view->isColumnHidden(c))
            continue;
        s.captions << cols[c].caption;
        s.kinds << cols[c].kind;
        s.widths << m_view->columnWidth(c);
        *fields << cols[c].field;
    }
    return s;
}

// Tells whether the output can be made from the rows the model holds, without another read.
bool TframeGrid::rowsAtHand(bool allRows, const QList<int> &rows) const
{
    // Rows without a key cannot be fetched again one by one, so chosen ones are always taken from
    // the model, and a whole list as soon as it is complete.
    if (!m_model->isKeyed())
        return m_model->isComplete() || !allRows;
    // A list of at most one page is fully held once its first row is loaded, so testing row 0 is
    // enough.
    if (allRows)
        return m_model->isComplete() && m_model->rowCount() <= GridListModel::kPageSize && m_model->isLoaded(0);
    // One missing row sends the whole selection to the database. An empty selection counts as at
    // hand and gives an output without rows.
    for (int r : rows)
        if (!m_model->isLoaded(r))
            return false;
    return true;
}

GridOutputRead TframeGrid::outputPlan(bool allRows, const QList<int> &rows, const QStringList &fields) const
{
    GridOutputRead plan;
    plan.fields = fields;
    plan.keyField = m_model->query().keyField;
    if (allRows) {
        plan.statement = m_model->selectStatement();
        // 0 stands for an unknown number, and runOutputRead then starts with an endless progress
        // bar.
        plan.expectedRows = m_model->isComplete() ? m_model->rowCount() : 0;
    } else {
        for (int r : rows)
            plan.keys << m_model->keyAt(r);
        plan.expectedRows = plan.keys.size();
        // The keys are split so that no statement grows too long. Were kKeyBatch 100, then 250
        // keys would give three statements with 100, 100 and 50 keys.
        for (int from = 0; from < plan.keys.size(); from += GridOutputRead::kKeyBatch) {
            const QVector<qint64> batch(plan.keys.begin() + from,
                                        plan.keys.begin() + std::min<int>(from + GridOutputRead::kKeyBatch, int(plan.keys.size())));
            plan.batchStatements << m_model->rowsStatement(batch);
        }
    }
    return plan;
}

// Reads for output in the background while a modal progress window is up, and returns only when
// the result is there or the user cancels. Events go on being handled meanwhile. True means a
// complete result; after a cancel, result has cancelled set and ok cleared.
bool TframeGrid::runOutputRead(const GridOutputRead &plan, GridOutputRead::Result *result,
                               const std::function<bool(GridOutputRead::Result &)> &finishOffThread)
{
    // A reader of its own: a sort or refresh of the list meanwhile must not cancel it.
    BackgroundReader reads(m_ctx.db->connection());
    QProgressDialog progress(lists("OutputReading"), lists("OutputCancel"), 0, 0, this);
    progress.setWindowTitle(m_caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Otherwise the dialog would close itself at the last row, although the file may still have to
    // be finished.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    if (plan.expectedRows > 0)
        progress.setRange(0, int(std::min<qint64>(plan.expectedRows, INT_MAX)));
    QEventLoop loop;
    bool delivered = false;
    connect(&reads, &BackgroundReader::progressed, &progress, [&](qint64 done, qint64 total) {
        if (total > 0) {
            progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            progress.setValue(int(std::min<qint64>(done, total)));
            progress.setLabelText(lists("OutputReadingRows").arg(QLocale().toString(done), QLocale().toString(total)));
        }
    });
    connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        reads.cancel();
        loop.quit();
    });
    reads.replace(
        [plan, finishOffThread](Connection &c, const ReadControl &rc) {
            // Runs on the reader's thread, so neither the plan nor finishOffThread may touch
            // widgets. The finishing step is called only after a complete read, and its failure
            // turns the whole result into a failure.
            GridOutputRead::Result r = plan.run(c, rc);
            if (r.ok && !r.cancelled && finishOffThread && !finishOffThread(r))
                r.ok = false;
            return r;
        },
        [&](GridOutputRead::Result r) {
            *result = std::move(r);
            delivered = true;
            loop.quit();
        });
    // A result delivered before this point has already called quit, which does nothing on a loop
    // not yet running. Entering the loop then would wait for ever.
    if (!delivered)
        loop.exec();
    progress.hide();
    if (!delivered) {
        result->cancelled = true;
        result->ok = false;
    }
    return delivered && result->ok;
}

// Fills a snapshot with all or only the selected rows, from the model if they are at hand and
// otherwise by a separate read. cancelled may be null; if given, it tells a cancel from an error.
bool TframeGrid::readSnapshot(bool allRows, GridSnapshot *out, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    QStringList fields;
    *out = snapshotColumns(&fields);
    QList<int> rows;
    if (allRows) {
        // Without keys there is no second way to the rows, so the list's own read has to finish
        // first.
        if (!m_model->isKeyed())
            m_model->waitUntilComplete();
    } else {
        rows = selectedRowNumbers();
    }
    if (rowsAtHand(allRows, rows)) {
        // Small lists and chosen rows on screen: what is held is what goes out.
        if (allRows)
            for (int r = 0; r < m_model->rowCount(); ++r)
                rows << r;
        // The fields are in screen order but the model is asked by column number, so each name is
        // looked up once here and not again for every row.
        const GridColumns &cols = m_model->columns();
        QVector<int> shown;
        for (const QString &f : fields)
            for (int c = 0; c < cols.size(); ++c)
                if (cols[c].field == f) {
                    shown << c;
                    break;
                }
        for (int r : rows) {
            QVector<QVariant> vals;
            // The edit role gives the raw value and not the display text, so numbers and dates
            // keep their type in the output.
            for (int c : shown)
                vals << m_model->data(m_model->index(r, c), Qt::EditRole);
            out->rows.push_back(vals);
        }
        return true;
    }
    GridOutputRead::Result result;
    const bool ok = runOutputRead(outputPlan(allRows, rows, fields), &result);
    if (cancelled)
        *cancelled = result.cancelled;
    out->rows = std::move(result.rows);
    return ok;
}

GridSnapshot TframeGrid::snapshot(bool allRows)
{
    GridSnapshot s;
    readSnapshot(allRows, &s);
    return s;
}

// Writes the list to a file and returns false with a message in error if that fails. Small or
// unkeyed lists go through a snapshot in memory; others are written row by row while they are
// read, so that the rows need not all be held.
bool TframeGrid::exportTo(const QString &file, bool allRows, QString *error)
{
    QStringList fields;
    const GridSnapshot head = snapshotColumns(&fields);
    const QList<int> rows = allRows ? QList<int>() : selectedRowNumbers();
    if (rowsAtHand(allRows, rows) || !m_model->isKeyed())
        return GridExporter::writeXlsx(file, m_caption, snapshot(allRows), error);
    // Many rows: read and written on the reader's thread, straight into the file.
    auto writer = std::make_shared<GridXlsxWriter>();
    if (!writer->open(file, m_caption, head.captions, head.kinds, head.widths, error))
        return false;
    GridOutputRead plan = outputPlan(allRows, rows, fields);
    plan.sink = [writer](const QVector<QVariant> &row) {
        writer->writeRow(row);
        return true;
    };
    GridOutputRead::Result result;
    auto finishError = std::make_shared<QString>();
    // The file is finished only after the last row, still on the reader's thread. The message
    // travels in a string of its own, as the result has no part in the writing.
    const bool ok = runOutputRead(plan, &result, [writer, finishError](GridOutputRead::Result &) {
        return writer->finish(finishError.get());
    });
    // A cancel comes before a write error and that before a read error. onExcel compares the text
    // with the cancel message to stay quiet when the user stopped the export himself.
    if (!ok && error)
        *error = result.cancelled ? lists("OutputCancelled") : !finishError->isEmpty() ? *finishError : result.error;
    return ok;
}

void TframeGrid::printTo(QPrinter *printer, bool allRows)
{
    GridPrinter p(m_caption, snapshot(allRows), m_ctx.db->ServerTime());
    p.print(printer);
}

// Copies the selected rows only. The const is cast away because taking a snapshot may start a
// read.
QString TframeGrid::copyText() const
{
    return const_cast<TframeGrid *>(this)->snapshot(false).toTabText(false);
}

// False means the dialog was dismissed, and then all is left untouched.
bool TframeGrid::askAllRows(bool *all)
{
    TfrmExportOption dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    *all = dlg.allRows();
    return true;
}

void TframeGrid::onExcel()
{
    bool all = false;
    if (!askAllRows(&all))
        return;
    // The folder is joined to the name without a separator, so cacheDir has to end with one.
    const QString proposed = m_ctx.cacheDir + GridExporter::proposedName(m_caption, m_ctx.db->ServerTime()) + QStringLiteral(".xlsx");
    const QString file = QFileDialog::getSaveFileName(this, actExcel->text().remove(QLatin1Char('&')), proposed, g("ExportFilter"));
    if (file.isEmpty())
        return;
    QString error;
    if (!exportTo(file, all, &error) && error != lists("OutputCancelled"))
        ShowWarning(this, g("ExportFailed").arg(file));
}

// The rows are read once, before the preview opens. The preview asks for painting again whenever
// its settings change, and each time the same printer object p draws from that snapshot.
void TframeGrid::onPrint()
{
    bool all = false;
    if (!askAllRows(&all))
        return;
    GridSnapshot rows;
    bool cancelled = false;
    if (!readSnapshot(all, &rows, &cancelled) && cancelled)
        return;
    QPrinter printer(QPrinter::HighResolution);
    GridPrinter::preparePrinter(&printer);
    GridPrinter p(m_caption, rows, m_ctx.db->ServerTime());
    QPrintPreviewDialog preview(&printer, this);
    bool ok = true;
    // print stands first so that it runs even after an earlier failure. A single failure keeps ok
    // false to the end, and the message comes once, after the preview is closed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *pr) { ok = p.print(pr) && ok; });
    preview.exec();
    if (!ok)
        ShowInformation(this, g("PreviewFailed"));
}

void TframeGrid::onCopy()
{
    QApplication::clipboard()->setText(copyText());
}

// Deletes the focused record only, even when several rows are selected. A delete handler in the
// context takes the whole job and gets no question asked beforehand; without one the user is asked
// here and the row is deleted by its ID.
void TframeGrid::onDelete()
{
    const qint64 id = focusedKey();
    // A chart deletes nothing.
    if (id < 0 || m_viewKind == ViewKind::Chart)
        return;
    bool deleted = false;
    if (m_ctx.deleteRecord) {
        deleted = m_ctx.deleteRecord(this, table(), id);
    } else if (AskYesNo(this, g("ConfirmDelete"))) {
        deleted = m_ctx.db->ExecuteSql(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE ID = ") + QString::number(id));
    }
    // After a refused or failed deletion the list is not read again and no signal goes out.
    if (deleted) {
        Refresh(false);
        emit recordsDeleted();
    }
}

// Layouts are kept per person and per table, or per layout name when a statement is shown.
QString TframeGrid::layoutFile() const
{
    return GridLayoutFile::path(m_ctx.userDataDir, m_ctx.personnelId, m_hasStatement ? m_statementLayout : table());
}

// Writes the columns in screen order with width and visibility. Hidden ones are written as well,
// with their flag off, so buildColumns can hide them again.
bool TframeGrid::saveLayout()
{
    QList<LayoutColumn> cols;
    const GridColumns &mc = m_model->columns();
    const QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical < 0 || logical >= mc.size())
            continue;
        cols.push_back({mc[logical].field, m_view->columnWidth(logical), !m_view->isColumnHidden(logical)});
    }
    return GridLayoutFile::write(layoutFile(), cols);
}

void TframeGrid::resetLayout()
{
    // Goes first, because the Refresh at the end leads to buildColumns, which would apply the
    // saved file once more.
    QFile::remove(layoutFile());
    // Header order back to the model's own, then columns from the catalogue again.
    QHeaderView *h = m_view->horizontalHeader();
    // Each step puts section i in its place and leaves those before it alone. From the order 2, 0,
    // 1 the first step gives 0, 2, 1 and the second 0, 1, 2.
    for (int i = 0; i < h->count(); ++i)
        h->moveSection(h->visualIndex(i), i);
    Refresh(true);
}

} // namespace tyke
