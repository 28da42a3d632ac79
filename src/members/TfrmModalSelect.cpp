/*
 * Lists one table in a filterable grid and lets the user choose a row for the caller to read. The
 * caller sets table, columns and extra condition first; showing the dialog then runs the query.
 * Each run joins the query bar's condition, the extra condition and the rights scope into a
 * GridQuery for the list model. The model answers later through firstScreenReady, and the grid's
 * columns are built at that point, because the result's columns are not known earlier. The caller
 * reads the choice from the same model through value() or selectedId().
 */
#include "members/TfrmModalSelect.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/GridColumnBuilder.h"
#include "framework/GridLayoutFile.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "catalogue/TCatalogue.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Members/") + QLatin1String(key)); }
}

TfrmModalSelect::TfrmModalSelect(FrameworkContext &context, QWidget *parent)
    : TfrmModal(parent), m_ctx(context), m_model(std::make_unique<GridListModel>(context.db->connection()))
{
    setWindowTitle(s("SelectTitle"));
    auto *bar = new QHBoxLayout;
    m_queryLabel = new QLabel(s("SelectQueryLabel"), this);
    m_query = new TframeFastQuery(this);
    m_query->setDatabase(context.db);
    m_queryLabel->setBuddy(m_query->edtValue);
    bar->addWidget(m_queryLabel);
    bar->addWidget(m_query, 1);
    body()->addLayout(bar);

    m_view = new QTableView(this);
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->verticalHeader()->setDefaultSectionSize(24);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    body()->addWidget(m_view, 1);
    // Qt dialogs give Enter to a default or auto-default button, so both flags are cleared here;
    // otherwise Enter in the query bar could also close the dialog.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    // Enter in the value box runs the query (the bar's own key handling), never OK.
    connect(m_query, &TframeFastQuery::queryRequested, this, &TfrmModalSelect::RunQuery);
    connect(m_view, &QAbstractItemView::doubleClicked, actOK, &QAction::trigger);
    connect(m_model.get(), &GridListModel::firstScreenReady, this, &TfrmModalSelect::onFirstScreen);
    connect(m_model.get(), &GridListModel::busyChanged, this, [this](bool busy) {
        m_view->viewport()->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    });
    resize(760, 460);
}

// Defined here because the header only forward-declares GridListModel, and the unique_ptr needs
// the full type to delete it.
TfrmModalSelect::~TfrmModalSelect() = default;

// Without a catalogue the table name is still kept, but the query bar gets no fields from here.
void TfrmModalSelect::setTableName(const QString &table)
{
    m_table = table;
    if (m_ctx.catalogue)
        m_query->LoadFields(*m_ctx.catalogue, table);
}

void TfrmModalSelect::setMultiSelect(bool multi)
{
    m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QString TfrmModalSelect::listStatement() const
{
    const QString condition = m_query->condition() + m_extra;
    if (m_ctx.rights)
        return m_ctx.rights->ComposeListQuery(m_table, m_columns, ScopeMode::Person, QStringLiteral("ID"), condition);
    // The three-argument arg() fills all places in one pass, so a %1 typed into the filter is not
    // replaced again.
    return s("SelectListSql").arg(m_columns, m_table, condition);
}

GridQuery TfrmModalSelect::listQuery() const
{
    // The statement of listStatement(), in the pieces the list model pages by key:
    // a million members are never all read, only their IDs and the screens shown.
    GridQuery q;
    q.selectList = m_columns;
    const QString condition = m_query->condition() + m_extra;
    const QString scope = m_ctx.rights ? m_ctx.rights->ScopeFilter(m_table, ScopeMode::Person) : QString();
    // The (1 = 1) lets every condition start with its own AND, whether or not another precedes it.
    // The pieces are joined without separators: no filter and the extra "AND (ID <> 7) " give
    // "WHERE (1 = 1) AND (ID <> 7) ", whose last space keeps the scope apart.
    q.source = m_table + QStringLiteral(" WHERE (1 = 1) ") + condition + scope;
    q.order = QStringLiteral("ID");
    q.keyExpression = QStringLiteral("ID");
    // selectedId() reads the ID from the result, so it is added when the caller left it out:
    // "Name, Type" becomes "Name, Type, ID", while "*" stays as it is.
    if (!hasIdColumn(m_columns))
        q.selectList += QStringLiteral(", ID");
    return q;
}

// Compares whole entries between commas, in any letter case: "Name, [id]" has the column, "Name,
// MemberID" has not.
bool TfrmModalSelect::hasIdColumn(const QString &columns)
{
    for (const QString &c : columns.split(QLatin1Char(','))) {
        const QString t = c.trimmed();
        if (t == QLatin1String("*") || t.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("[ID]"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TfrmModalSelect::RunQuery()
{
    m_model->setQuery(listQuery());
    // The rows on show stay until the new ones are read; the columns follow the result.
    m_model->reload(true);
}

void TfrmModalSelect::onFirstScreen()
{
    // After a failed read the grid keeps the columns and selection it had.
    if (!m_model->lastError().isEmpty()) {
        ShowInformation(this, Str(QStringLiteral("ReadFailed")));
        return;
    }
    // The columns of the table's list, in its order and with its widths; a result the
    // catalogue does not describe shows its captioned columns as they come.
    GridColumns cols;
    const QList<FieldInfoRow> rows = m_ctx.catalogue ? m_ctx.catalogue->ListColumns(m_table, m_model->resultColumns())
                                                     : QList<FieldInfoRow>();
    if (!rows.isEmpty()) {
        cols = GridColumnBuilder::fromCatalogue(rows, m_model->resultColumns());
        for (GridColumn &c : cols)
            c.kind = m_ctx.db->connection().columnKind(m_table, c.field);
    }
    // Loops over nothing when the catalogue gave rows, so the two ways of building columns never
    // mix.
    for (const QString &field : rows.isEmpty() ? m_model->resultColumns() : QStringList()) {
        GridColumn c;
        c.field = field;
        c.caption = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(m_table, field) : QString();
        // Keys and referrer chains mean nothing to the person choosing.
        c.visible = !c.caption.isEmpty() && !field.endsWith(QLatin1String("ID"), Qt::CaseInsensitive)
            && !field.endsWith(QLatin1String("IDs"), Qt::CaseInsensitive);
        // Must follow the visibility test above: a column without a caption is hidden because the
        // caption is empty, and only then takes the field name. Hidden columns are still added to
        // the list.
        if (c.caption.isEmpty())
            c.caption = field;
        c.kind = m_ctx.db->connection().columnKind(m_table, field);
        c.width = c.kind == ColumnKind::Date ? 100 : 90;
        cols.push_back(c);
    }
    // The person's saved layout of this table's list, when it fits these columns.
    // One that names a column the caller did not ask for is left for the list
    // page it belongs to; only an unreadable file is removed.
    const QString file = GridLayoutFile::path(m_ctx.userDataDir, m_ctx.personnelId, m_table);
    if (!m_ctx.userDataDir.isEmpty() && QFile::exists(file)) {
        QList<LayoutColumn> stored;
        if (!GridLayoutFile::read(file, &stored))
            QFile::remove(file);
        else
            GridLayoutFile::apply(stored, &cols);
    }
    // The model gets the columns first, with the saved layout already applied, since the section
    // numbers below are positions in this same list.
    m_model->setColumns(cols);
    for (int i = 0; i < cols.size(); ++i) {
        m_view->setColumnHidden(i, !cols[i].visible);
        m_view->setColumnWidth(i, cols[i].width);
    }
    // Selecting the first row lets the user confirm without a click; an empty result leaves
    // nothing selected.
    if (m_model->rowCount() > 0)
        m_view->selectRow(0);
}

// Every show reads the list again, so the table and columns must be set by then.
void TfrmModalSelect::showEvent(QShowEvent *event)
{
    TfrmModal::showEvent(event);
    RunQuery();
    m_query->edtValue->setFocus();
}

int TfrmModalSelect::chosenRow() const
{
    const QModelIndexList rows = m_view->selectionModel() ? m_view->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return -1;
    // The selection need not come in grid order, so the topmost row is searched for: rows 8, 3 and
    // 5 selected give 3.
    int first = rows.first().row();
    for (const QModelIndex &i : rows)
        first = std::min(first, i.row());
    return first;
}

bool TfrmModalSelect::hasSelection() const { return chosenRow() >= 0; }

QVariant TfrmModalSelect::value(const QString &field) const
{
    const int row = chosenRow();
    if (row < 0)
        return {};
    // The model pages its rows, so the chosen one may not have been read yet; reading its value
    // has to wait for it.
    m_model->waitForRows(row, row);
    return m_model->value(row, field);
}

// Gives 0 when no row is chosen, as an empty variant converts to 0.
qint64 TfrmModalSelect::selectedId() const { return value(QStringLiteral("ID")).toLongLong(); }

bool TfrmModalSelect::ValidateAndSave()
{
    if (!hasSelection()) {
        ShowInformation(this, s("SelectNothing"));
        return false;
    }
    return true;
}

} // namespace tyke
