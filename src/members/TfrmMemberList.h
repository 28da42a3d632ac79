// The member list page: members with their detail tabs, filtered by a tree of
// VIP types on the left (a type selects its members and those of its sub-types).
#pragma once
#include "framework/TfrmPageGridTab.h"

class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace tyke {

class TfrmMemberList : public TfrmPageGridTab {
    Q_OBJECT
public:
    explicit TfrmMemberList(FrameworkContext &context, QWidget *parent = nullptr);

    QTreeWidget *tlTree = nullptr;
    QAction *actNewSibling = nullptr;
    QAction *actNewChild = nullptr;
    QAction *actEditType = nullptr;
    QAction *actDeleteType = nullptr;
    QAction *actRefreshTree = nullptr;

    QString PageCondition() const override;
    void AddContext(const QString &table, QStringList &context) const override;
    void Refresh(bool rebuild) override;

    // The ids of the selected tree nodes (0 for the root).
    QList<qint64> selectedTypeIds() const;
    QTreeWidgetItem *rootNode() const { return m_root; }
    // Loads the children of a node (the lazy expansion of the tree).
    void FillTreeNode(QTreeWidgetItem *node);
    void reloadTree();
    QTreeWidgetItem *findType(qint64 id) const;

    // The editor of the tree actions (mode 2, 3 or 4); a test may answer it instead.
    std::function<void(class TfrmVIPTypeEdit &editor)> vipTypeEditorRun;

private:
    void expandNode(QTreeWidgetItem *node);
    void treeSelectionChanged();
    void updateTreeActions();
    void openTypeEditor(int mode);
    void deleteTypes();
    void hideSaleDetailActions();
    static void addPlaceholder(QTreeWidgetItem *node);
    // The selected type nodes and the root (never an expand placeholder).
    QList<QTreeWidgetItem *> selectedNodes() const;
    static qint64 nodeId(const QTreeWidgetItem *node);

    QWidget *m_treePane = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    bool m_loadingTree = false;
};

} // namespace tyke
