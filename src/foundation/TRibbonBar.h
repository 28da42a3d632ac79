// Our ribbon: a quick-access bar over tabs of groups of large buttons, built
// from RibbonLayout over the main window's actions.
#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

class QAction;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace tyke {

class TRibbonBar : public QWidget {
    Q_OBJECT
public:
    TRibbonBar(const QHash<QString, QAction *> &actions, QWidget *parent = nullptr);

    // Shows the actions in visible and hides the rest, then groups and tabs without any.
    void applyVisibility(const QSet<QString> &visible);

    bool tabShown(const QString &tabKey) const;
    bool groupShown(const QString &groupKey) const;
    bool buttonShown(const QString &actionName) const;
    QToolButton *button(const QString &actionName) const { return m_buttons.value(actionName); }
    QToolBar *quickAccessBar() const { return m_quick; }
    QTabWidget *tabs() const { return m_tabs; }

private:
    QTabWidget *m_tabs = nullptr;
    QToolBar *m_quick = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QWidget *> m_groups;
    QHash<QString, QWidget *> m_separators; // the line after each group
    QHash<QString, int> m_tabIndex;
};

} // namespace tyke
