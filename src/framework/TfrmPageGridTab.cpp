/*
 * Puts the master list of the base page into a splitter above a tab bar and a single detail list.
 * The one detail list serves all tabs: a tab change gives it another key and rebuilds it, while a
 * new master selection only changes its condition. That condition is made from the selected master
 * keys and the rights object's relation filter. With no detail tabs the lower half is hidden and
 * the detail refreshes do nothing.
 */
#include "framework/TfrmPageGridTab.h"

#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/GridStatements.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tyke {

TfrmPageGridTab::TfrmPageGridTab(FrameworkContext &context, const QString &key, QWidget *parent)
    : TfrmPageGrid(context, key, parent)
{
    // The rights object decides the tabs when there is one; the catalogue is asked only in its
    // absence, and without both there are none.
    const QList<DetailTab> tabs = m_ctx.rights ? m_ctx.rights->DetailTabs(table())
                                               : (m_ctx.catalogue ? m_ctx.catalogue->DetailTabs(table()) : QList<DetailTab>());
    // The base constructor placed the master list directly in the page layout; it is taken out
    // before the splitter becomes its parent.
    m_layout->removeWidget(m_master);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_master);
    auto *lower = new QWidget(m_splitter);
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    tbDetail = new QTabBar(lower);
    tbDetail->setDocumentMode(true);
    m_detail = new TframeGrid(m_ctx, lower);
    ll->addWidget(tbDetail);
    ll->addWidget(m_detail, 1);
    m_splitter->addWidget(lower);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    m_layout->addWidget(m_splitter, 1);
    actNewDetail = m_detail->actNew;
    actEditDetail = m_detail->actEdit;
    actDelDetail = m_detail->actDel;
    // Tab index and m_detailTables index must stay equal, since the tab handler looks up the table
    // by position.
    for (const DetailTab &t : tabs) {
        tbDetail->addTab(t.caption);
        m_detailTables << t.detail;
    }
    if (m_detailTables.isEmpty()) {
        // Without detail tabs the page is a plain list page.
        lower->hide();
        m_splitter->handle(1)->hide();
    } else {
        tbDetail->setMinimumHeight(tbDetail->sizeHint().height());
        // Adding the first tab made it current before the handler below was connected, so its key
        // has to be set by hand.
        m_detailKey = m_detailTables.front();
        m_detail->setKey(m_detailKey);
    }
    connect(tbDetail, &QTabBar::currentChanged, this, [this](int i) {
        // The tab bar reports -1 when it has no current tab.
        if (i < 0 || i >= m_detailTables.size())
            return;
        // The key is changed first because detailCondition() reads it; the rebuild is needed
        // because another table has other columns.
        m_detailKey = m_detailTables[i];
        m_detail->setKey(m_detailKey);
        refreshDetail(true);
    });
    connect(m_master, &TframeGrid::selectionChanged, this, [this] {
        // The table stays the same here, so new rows are enough and no rebuild is asked for.
        if (!m_masterEditing && hasDetailTabs())
            refreshDetail(false);
    });
    // New and edit on a detail line open the detail table's editor, as on the master list.
    connect(m_detail, &TframeGrid::recordRequested, this, [this](int op) {
        emit editorRequested(m_detail, op, editorContext(m_detail, op));
        openEditor(m_detail, op);
    });
}

QString TfrmPageGridTab::detailCondition() const
{
    const QString ids = GridStatements::masterIdText(m_master->selectedKeys(), m_master->focusedKey());
    // No master row yields a condition that matches nothing; an empty condition would not restrict
    // the detail list to a master.
    if (ids.isEmpty())
        return GridStatements::noRows();
    if (!m_ctx.rights)
        return GridStatements::noRows();
    return m_ctx.rights->RelationFilter(table(), m_detailKey, ids);
}

void TfrmPageGridTab::refreshDetail(bool rebuild)
{
    if (!hasDetailTabs())
        return;
    m_detail->setCondition(detailCondition());
    m_detail->setCaption(tbDetail->tabText(tbDetail->currentIndex()));
    m_detail->Refresh(rebuild);
}

void TfrmPageGridTab::Refresh(bool rebuild)
{
    // The master goes first, because the detail condition is taken from its selection and focused
    // row.
    TfrmPageGrid::Refresh(rebuild);
    refreshDetail(rebuild);
}

} // namespace tyke
