// The rights page: operation groups and query groups in a tree, the people of
// the chosen group in the list beside it.
#pragma once
#include "admin/RightGroupStore.h"
#include "framework/TfrmPageGrid.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class TfrmQueryRightEdit;
class TfrmWorkRightEdit;

class TfrmRight : public TfrmPageGrid {
    Q_OBJECT
public:
    explicit TfrmRight(FrameworkContext &context, QWidget *parent = nullptr);

    QTreeWidget *tvGroups = nullptr;
    QAction *actNewGroup = nullptr;
    QAction *actEditGroup = nullptr;
    QAction *actDeleteGroup = nullptr;
    QAction *actRefreshGroups = nullptr;

    QString PageCondition() const override;
    void reloadGroups();
    QTreeWidgetItem *workRoot() const { return m_workRoot; }
    QTreeWidgetItem *queryRoot() const { return m_queryRoot; }
    QTreeWidgetItem *findGroup(RightGroupKind kind, qint64 id) const;
    void newGroup();
    void editGroup();
    void deleteGroup();

    // The editors; tests may answer them instead of a person.
    std::function<bool(TfrmWorkRightEdit &)> workEditorRun;
    std::function<bool(TfrmQueryRightEdit &)> queryEditorRun;

private:
    void addGroups(QTreeWidgetItem *root, const QString &sql);
    void updateActions();
    QTreeWidgetItem *selectedItem() const;
    static RightGroupKind kindOf(const QTreeWidgetItem *item);
    bool openEditor(RightGroupKind kind, qint64 id, qint64 *savedId);

    QTreeWidgetItem *m_workRoot = nullptr;
    QTreeWidgetItem *m_queryRoot = nullptr;
};

} // namespace tyke
