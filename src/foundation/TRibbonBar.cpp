/*
 * Builds the whole ribbon once, in the constructor, from the names RibbonLayout supplies, and
 * afterwards shows or hides what was built. The actions come from the caller and are looked up by
 * name; the widgets made for them are kept in hashes under their keys, through which
 * applyVisibility and the query methods find them. Visibility is applied to buttons first, then
 * groups with their lines, then tabs.
 */
#include "foundation/TRibbonBar.h"

#include "foundation/RibbonLayout.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {
namespace {
QString R(const QString &key) { return Str(QStringLiteral("Ribbon/") + key); }

// Style sheets write the namespace separator as two hyphens, hence tyke--TRibbonBar. The names
// after # must match the object names set in the constructor, otherwise the rule silently has no
// effect.
const char *kStyle = R"(
tyke--TRibbonBar { background: #f3f6fa; }
QTabWidget#ribbonTabs::pane { border: 1px solid #c5d2e0; background: #fbfcfe; top: -1px; }
QTabWidget#ribbonTabs > QTabBar::tab { padding: 4px 16px; margin-right: 2px; border: 1px solid transparent;
  border-bottom: none; color: #24405f; background: transparent; }
QTabWidget#ribbonTabs > QTabBar::tab:selected { background: #fbfcfe; border-color: #c5d2e0; }
QTabWidget#ribbonTabs > QTabBar::tab:hover:!selected { background: #e4edf7; }
QToolButton#ribbonButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 2px; color: #1d2b3a; }
QToolButton#ribbonButton:hover { background: #e1ecf8; border-color: #a9c4e4; }
QToolButton#ribbonButton:pressed { background: #c9dcf2; }
QToolButton#ribbonButton:disabled { color: #8a96a3; }
QLabel#ribbonGroupCaption { color: #5a6b7d; }
QToolBar#quickAccess { border: none; background: transparent; spacing: 2px; }
)";
} // namespace

TRibbonBar::TRibbonBar(const QHash<QString, QAction *> &actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    // Without this attribute a QWidget subclass does not paint the background given in its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromUtf8(kStyle));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 2, 4, 2);
    root->setSpacing(0);

    m_quick = new QToolBar(this);
    m_quick->setObjectName(QStringLiteral("quickAccess"));
    m_quick->setIconSize(QSize(16, 16));
    m_quick->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The toolbar shares the action objects with the buttons below, so a change to an action shows
    // in both places. Names without an action are skipped.
    for (const QString &name : RibbonLayout::quickAccess())
        if (QAction *a = actions.value(name))
            m_quick->addAction(a);
    root->addWidget(m_quick);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDocumentMode(false);
    root->addWidget(m_tabs);

    for (const QString &tabKey : RibbonLayout::tabs()) {
        auto *page = new QWidget(m_tabs);
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(4, 3, 4, 1);
        row->setSpacing(4);
        for (const QString &groupKey : RibbonLayout::groups(tabKey)) {
            auto *group = new QWidget(page);
            auto *col = new QVBoxLayout(group);
            col->setContentsMargins(2, 0, 2, 0);
            col->setSpacing(1);
            // The window group holds small stacked buttons, as ribbons do for
            // navigation, so the working groups keep their room.
            const bool small = groupKey == QLatin1String("GroupWindow");
            auto *buttons = new QHBoxLayout;
            buttons->setSpacing(1);
            // The small group gets a column nested inside the row; in the other groups the buttons
            // go straight into the row and stack stays null.
            auto *stack = small ? new QVBoxLayout : nullptr;
            if (stack) {
                stack->setSpacing(0);
                buttons->addLayout(stack);
            }
            for (const QString &name : RibbonLayout::groupActions(groupKey)) {
                QAction *a = actions.value(name);
                if (!a)
                    continue;
                auto *b = new QToolButton(group);
                b->setObjectName(QStringLiteral("ribbonButton"));
                // The default action supplies text, icon, tooltip and enabled state, and a click
                // triggers it.
                b->setDefaultAction(a);
                b->setAutoRaise(true);
                if (small) {
                    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                    b->setIconSize(QSize(16, 16));
                    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                    stack->addWidget(b);
                } else {
                    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                    b->setIconSize(QSize(32, 32));
                    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
                    // Whole captions: a ribbon button never elides its text.
                    auto fitCaption = [b, a] {
                        // A caption 80 pixels wide gives a minimum of 92; one of 20 would give 32
                        // and is raised to 48.
                        b->setMinimumWidth(qMax(48, b->fontMetrics().horizontalAdvance(a->text()) + 12));
                    };
                    fitCaption();
                    // The caption may change at run time, so the width is measured again. With b
                    // as the context object, the connection ends when the button is destroyed.
                    connect(a, &QAction::changed, b, fitCaption);
                    buttons->addWidget(b);
                }
                // A name should appear in one group only: a second insert replaces the first
                // entry, and applyVisibility would no longer reach the earlier button.
                m_buttons.insert(name, b);
            }
            // The stretch gives spare height to the buttons and keeps the caption at the bottom.
            col->addLayout(buttons, 1);
            auto *caption = new QLabel(R(groupKey), group);
            caption->setObjectName(QStringLiteral("ribbonGroupCaption"));
            caption->setAlignment(Qt::AlignCenter);
            col->addWidget(caption);
            row->addWidget(group);
            // The line is a child of the page, not of the group, so hiding the group does not hide
            // it; it is remembered separately for that.
            auto *line = new QFrame(page);
            line->setFrameShape(QFrame::VLine);
            line->setStyleSheet(QStringLiteral("color: #d3dce6;"));
            row->addWidget(line);
            m_groups.insert(groupKey, group);
            m_separators.insert(groupKey, line);
        }
        row->addStretch(1);
        // The stored index stays valid because tabs are later hidden, never removed.
        m_tabIndex.insert(tabKey, m_tabs->addTab(page, R(tabKey)));
    }
    // Measured while nothing has been hidden yet, so the ribbon keeps its height when groups
    // disappear later.
    m_tabs->setFixedHeight(m_tabs->sizeHint().height());
}

void TRibbonBar::applyVisibility(const QSet<QString> &visible)
{
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        const bool on = visible.contains(it.key());
        // Hiding the action also removes it from the quick-access bar. The button needs its own
        // call, since a QToolButton does not take over the visibility of its default action.
        it.value()->defaultAction()->setVisible(on);
        it.value()->setHidden(!on);
    }
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        // Decided from the set of names, not from the state of the widgets.
        const bool on = RibbonLayout::groupVisible(it.key(), visible);
        it.value()->setHidden(!on);
        m_separators.value(it.key())->setHidden(!on);
    }
    for (auto it = m_tabIndex.constBegin(); it != m_tabIndex.constEnd(); ++it)
        m_tabs->setTabVisible(it.value(), RibbonLayout::tabVisible(it.key(), visible));
    // If the current tab is now hidden, the first one still shown takes its place; with none shown
    // the index stays as it is.
    if (!m_tabs->isTabVisible(m_tabs->currentIndex())) {
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->isTabVisible(i)) {
                m_tabs->setCurrentIndex(i);
                break;
            }
    }
}

bool TRibbonBar::tabShown(const QString &tabKey) const
{
    // The contains test matters: value() returns 0 for an unknown key, which is the index of the
    // first tab.
    return m_tabIndex.contains(tabKey) && m_tabs->isTabVisible(m_tabIndex.value(tabKey));
}

bool TRibbonBar::groupShown(const QString &groupKey) const
{
    QWidget *g = m_groups.value(groupKey);
    // isHidden reports the explicit setting. isVisible would also be false for a group on a tab
    // that is not in front, or before the window is shown.
    return g && !g->isHidden();
}

bool TRibbonBar::buttonShown(const QString &actionName) const
{
    QToolButton *b = m_buttons.value(actionName);
    return b && !b->isHidden();
}

} // namespace tyke
