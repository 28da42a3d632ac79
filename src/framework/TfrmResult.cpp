/*
 * Provides the frame of an editor page: a heading, a scrolling column of collapsible groups, and a
 * row with OK and Cancel. Each button triggers its action, which leads to okExecute or
 * cancelExecute, and both end in closeEditor. That reports the outcome by signal, hides the form
 * and queues the closing of the host page. OK gets that far only when the descendant's
 * ValidateAndSave returns true; otherwise the editor stays open.
 */
#include "framework/TfrmResult.h"

#include "foundation/WheelGuard.h"
#include "framework/CollapsibleGroup.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString g(const char *key) { return Str(QStringLiteral("Grid/") + QLatin1String(key)); }
}

TfrmResult::TfrmResult(FrameworkContext &context, QWidget *parent) : TfrmPage(context, parent)
{
    actOK = new QAction(this);
    actCancel = new QAction(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    connect(btnOK, &QPushButton::clicked, actOK, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    connect(actOK, &QAction::triggered, this, [this] { okExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { cancelExecute(); });

    captionGroup = new QLabel(this);
    QFont f = captionGroup->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    captionGroup->setFont(f);
    captionGroup->setContentsMargins(12, 8, 12, 4);
    captionGroup->hide();

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    m_root = new QVBoxLayout(inner);
    m_root->setContentsMargins(12, 8, 12, 8);
    m_root->setSpacing(8);
    // This stretch stays the last item of the column and keeps the groups at the top; addGroup
    // relies on it being there.
    m_root->addStretch(1);
    scroll->setWidget(inner);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(12, 4, 12, 8);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(btnOK);
    m_buttonRow->addWidget(btnCancel);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(captionGroup);
    lay->addWidget(scroll, 1);
    lay->addLayout(m_buttonRow);

    // Must come after m_root is set up, since addGroup inserts into that layout.
    basicGroup = addGroup(g("BasicGroup"));
    // During construction this virtual call runs the version of this class, even if a descendant
    // overrides SetCaptions.
    SetCaptions();
}

void TfrmResult::SetCaptions()
{
    actOK->setText(g("OK"));
    actOK->setToolTip(g("OKHint"));
    actCancel->setText(g("Cancel"));
    actCancel->setToolTip(g("CancelHint"));
    btnOK->setText(actOK->text());
    btnOK->setToolTip(actOK->toolTip());
    btnCancel->setText(actCancel->text());
    btnCancel->setToolTip(actCancel->toolTip());
}

CollapsibleGroup *TfrmResult::addGroup(const QString &caption)
{
    auto *group = new CollapsibleGroup(caption, m_root->parentWidget());
    // Inserts just before the trailing stretch: with two groups present the count is 3, so the new
    // one goes to index 2.
    m_root->insertWidget(m_root->count() - 1, group);
    return group;
}

void TfrmResult::CollapseGroup(CollapsibleGroup *group)
{
    if (group)
        group->setCollapsed(true);
}

void TfrmResult::showEvent(QShowEvent *event)
{
    TfrmPage::showEvent(event);
    // Scrolling the form must not change a pick list, date or number under the mouse.
    GuardWheel(this);
    captionGroup->setText(windowTitle());
    captionGroup->setVisible(m_ctx.pages && !m_ctx.pages->pageTabsVisible());
}

void TfrmResult::okExecute()
{
    if (!ValidateAndSave())
        return;
    // Set before closing, because closeEditor sends this flag out with editorClosed.
    m_saved = true;
    closeEditor();
}

void TfrmResult::cancelExecute()
{
    m_saved = false;
    closeEditor();
}

void TfrmResult::closeEditor()
{
    // A second OK or Cancel can arrive before the queued page close runs; it must not emit the
    // signal again or queue another ClosePage.
    if (m_closed)
        return;
    m_closed = true;
    emit editorClosed(m_saved || m_wrote);
    hide();
    // The page (and this form with it) goes once the current event is done:
    // the button or action that asked is still on the stack.
    if (m_hostPage && m_ctx.pages) {
        PageHost *host = m_ctx.pages;
        QWidget *page = m_hostPage;
        // The page is also the context object of the timer, so if it is destroyed first, the call
        // is dropped instead of using a dangling pointer.
        QTimer::singleShot(0, page, [host, page] { host->ClosePage(page); });
    }
}

} // namespace tyke
