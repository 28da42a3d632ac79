/*
 * Lists orders on a grid tab and opens the order editor in a page of its own. The constructor
 * takes over the master grid's edit requests, presets the date filter and runs the first query.
 * openWorkEdit builds the editor, and its orderSaved signal leads back to a refresh of this list.
 */
#include "orders/TfrmSaleList.h"

#include "catalogue/TCatalogue.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "orders/TfrmWorkEdit.h"
#include "resources/StringTable.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tyke {

TfrmSaleList::TfrmSaleList(FrameworkContext &context, QWidget *parent)
    : TfrmPageGridTab(context, QStringLiteral("U_Sale.U_SaleD"), parent)
{
    // Orders are edited in the order editor, not in a record editor.
    m_master->setOwnEditor(true);
    // Requests from a frame other than the master grid are ignored.
    connect(this, &TfrmPageGrid::editorRequested, this, [this](TframeGrid *frame, int operation, const QStringList &) {
        if (frame == m_master)
            openWorkEdit(operation);
    });
    // Set before Refresh, so that the first query already has the date filter.
    fastQuery->PresetQuery(QStringLiteral("CreateDate"), 0, QString());
    Refresh(true);
}

TfrmWorkEdit *TfrmSaleList::openWorkEdit(int operation)
{
    if (!m_ctx.pages || !m_ctx.db)
        return nullptr;
    // Operation 4 needs a focused order; without a key above 0 no page is opened.
    const qint64 id = operation == 4 ? m_master->focusedKey() : 0;
    if (operation == 4 && id <= 0)
        return nullptr;
    const QString shown = m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(QStringLiteral("U_Sale")) : QString();
    QWidget *page = m_ctx.pages->OpenPage(shown.isEmpty() ? Str(QStringLiteral("WorkEdit/SaleTable")) : shown,
                                          m_ctx.pages->TableImageIndex(QStringLiteral("U_Sale")));
    if (!page)
        return nullptr;
    // A widget holds one layout, so a page that already has one keeps it.
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TfrmWorkEdit(m_ctx, OrderStage::List, page);
    lay->addWidget(editor);
    editor->show();
    if (operation == 4)
        editor->FindOrder(QStringLiteral(" AND U_Sale.ID = %1").arg(id));
    QPointer<TfrmSaleList> self(this);
    connect(editor, &TfrmWorkEdit::orderSaved, this, [self] {
        if (self)
            self->Refresh(false);
    });
    emit workEditOpened(editor);
    return editor;
}

} // namespace tyke
