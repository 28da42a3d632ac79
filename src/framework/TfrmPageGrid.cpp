/*
 * Joins a query bar and a master list, and opens record editors in pages of their own. Refresh()
 * combines the tree's condition with the query bar's and passes the result to the list. A record
 * request from the list is announced by signal and then handled by openEditor(), which gives the
 * editor a data set, the known row keys and a context list. When the editor closes after writing,
 * the list is refreshed.
 */
#include "framework/TfrmPageGrid.h"

#include "framework/CatalogueNotifier.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/GridStatements.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "framework/EditRecordSet.h"
#include "framework/EditorRegistry.h"
#include "framework/TfrmEdit.h"
#include "framework/TframeFastQuery.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace tyke {

TfrmPageGrid::TfrmPageGrid(FrameworkContext &context, const QString &key, QWidget *parent)
    : TfrmPage(context, parent), m_key(key)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_master = new TframeGrid(m_ctx, this);
    m_master->setKey(key);
    // Without a catalogue the raw table name serves as caption.
    m_master->setCaption(m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(table()) : table());
    actNewMaster = m_master->actNew;
    actEditMaster = m_master->actEdit;
    actDelMaster = m_master->actDel;
    m_layout->addWidget(m_master, 1);
    // The signal goes out first, so directly connected listeners run before the editor page is
    // opened.
    connect(m_master, &TframeGrid::recordRequested, this, [this](int op) {
        emit editorRequested(m_master, op, editorContext(m_master, op));
        openEditor(m_master, op);
    });

    // The query bar, captioned with the table's name.
    auto *bar = new QWidget(this);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 4, 6, 2);
    auto *label = new QLabel(Str(QStringLiteral("Grid/QueryBarCaption"))
                                 .arg(m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(table()) : QString()), bar);
    fastQuery = new TframeFastQuery(bar);
    fastQuery->setDatabase(m_ctx.db);
    if (m_ctx.catalogue)
        fastQuery->LoadFields(*m_ctx.catalogue, table());
    bl->addWidget(label);
    bl->addWidget(fastQuery, 1);
    // The condition is passed as a function and evaluated at each PageCondition() call, so it
    // follows what the bar holds at that time.
    setQueryBar(bar, [this] { return fastQuery->condition(); });
    connect(fastQuery, &TframeFastQuery::queryRequested, this, &TfrmPageGrid::queryRequested);
    // Renamed fields: the query bar shows the new names too (the lists re-caption themselves).
    connect(&CatalogueNotifier::instance(), &CatalogueNotifier::fieldCatalogueReloaded, this, [this] {
        if (!m_ctx.catalogue)
            return;
        // The item data holds the field name and stays the key; only the visible text changes. A
        // field without a display name keeps its old text.
        for (int i = 0; i < fastQuery->cmbField->count(); ++i) {
            const QString shown = m_ctx.catalogue->FieldDisplayName(table(), fastQuery->cmbField->itemData(i).toString());
            if (!shown.isEmpty())
                fastQuery->cmbField->setItemText(i, shown);
        }
    });
}

// True means that an editor page was opened, not that the record could be started: the editor may
// still close itself when it is shown.
bool TfrmPageGrid::openEditor(TframeGrid *frame, int operation)
{
    const QString t = frame->table();
    const EditorRegistry::Factory factory = EditorRegistry::find(t);
    if (!factory || !m_ctx.pages)
        return false;
    const QString caption = m_ctx.pages->OperationCaption(t, operation);
    QWidget *page = m_ctx.pages->OpenPage(caption, m_ctx.pages->TableImageIndex(t));
    if (!page)
        return false;
    TfrmEdit *editor = factory(m_ctx, page);
    editor->setWindowTitle(caption);
    if (!page->layout()) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(editor);
    editor->setHostPage(page);
    m_ctx.pages->setPageBusy(page, true);
    auto recordSet = std::make_unique<EditRecordSet>(*m_ctx.db, t);
    const QModelIndex cur = frame->view()->currentIndex();
    // The rows the editor may walk: those the list knows now (all once counted,
    // else its first screen); the editor never waits for the count.
    const QList<qint64> keys = frame->model()->knownKeys();
    // The view's row number serves as index into the keys, which requires both to follow the same
    // order. Without a current row the editor starts at the first key.
    const int at = cur.isValid() && cur.row() < keys.size() ? cur.row() : 0;
    recordSet->setRows(keys, at);
    // Page table A and editor table B give the key "A.B", from which TfrmEdit::table() takes B.
    // The cast requires the operation numbers to agree with the values of EditMode.
    editor->open(std::move(recordSet), table() + QLatin1Char('.') + t, static_cast<EditMode>(operation),
                 editorContext(frame, operation));
    // The list may be destroyed while the editor is still open; the guarded pointer then turns
    // null and the refresh is skipped.
    QPointer<TframeGrid> target(frame);
    connect(editor, &TfrmResult::editorClosed, this, [target, operation](bool wrote) {
        if (!target || !wrote)
            return;
        // The list shows the new rows; its own order puts the newest last, which
        // becomes the current row once the list has counted its rows.
        target->Refresh(false);
        if (operation == 1) {
            // The connection handle is shared so that the slot can disconnect itself. It does so
            // before moving the current row, because otherwise each later recount would jump to
            // the last row again.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(target->model(), &GridListModel::rowsComplete, target, [target, once] {
                QObject::disconnect(*once);
                const int last = target->model()->rowCount() - 1;
                if (last >= 0)
                    target->view()->setCurrentIndex(target->model()->index(last, 0));
            });
        }
    });
    // Showing starts the record through showEvent(), so the data set, key and mode have to be in
    // place and the close signal connected by now.
    editor->show();
    return true;
}

QString TfrmPageGrid::table() const
{
    return GridStatements::tableOfKey(m_key);
}

void TfrmPageGrid::setQueryBar(QWidget *bar, std::function<QString()> condition)
{
    // Deletion is deferred because the call may come from a signal of the old bar. A null bar
    // leaves only the condition function in effect.
    if (m_queryBar)
        m_queryBar->deleteLater();
    m_queryBar = bar;
    m_queryCondition = std::move(condition);
    if (bar)
        m_layout->insertWidget(0, bar);
}

void TfrmPageGrid::queryRequested()
{
    // A query replaces the tree's choice.
    treeCondition.clear();
    // Refresh() is virtual, so on a page with detail tabs a query renews the detail list as well.
    Refresh(false);
}

QString TfrmPageGrid::PageCondition() const
{
    // The two texts are joined without a separator, so each part must be written to fit directly
    // after the other.
    return treeCondition + (m_queryCondition ? m_queryCondition() : QString());
}

void TfrmPageGrid::AddContext(const QString &, QStringList &context) const
{
    // A negative key, such as -1, is passed as "0". Overrides should keep the order of key, then
    // name, because editorContext() addresses them by position.
    context << QString::number(std::max<qint64>(0, m_master->focusedKey()))
            << m_master->focusedValue(QStringLiteral("Name")).toString();
}

// With master key 42 and name "Tea" an edit gets 0, 0, 42, Tea, while a new master record gets 0,
// 0, 0 and an empty name. A new detail record keeps 42, which tells its editor the master row. The
// size check covers overrides that append fewer entries.
QStringList TfrmPageGrid::editorContext(TframeGrid *frame, int operation) const
{
    QStringList ctx{QStringLiteral("0"), QStringLiteral("0")};
    AddContext(frame->table(), ctx);
    // A new master record has no master row.
    if (operation == 1 && frame == m_master && ctx.size() >= 4) {
        ctx[2] = QStringLiteral("0");
        ctx[3] = QString();
    }
    return ctx;
}

// The condition must be set before the list reloads. The constructor does not call this;
// descendants such as TfrmExchangeList do so once their query is preset.
void TfrmPageGrid::Refresh(bool rebuild)
{
    m_master->setCondition(PageCondition());
    m_master->Refresh(rebuild);
}

} // namespace tyke
