// The staff page: the company with its department tree on the left, the staff of
// the chosen departments (and those below them) in the list.
#pragma once
#include "framework/TfrmPageGrid.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class TfrmCompanyEdit;
class TfrmDepartmentEdit;

class TfrmDepartmentPersonnel : public TfrmPageGrid {
    Q_OBJECT
public:
    explicit TfrmDepartmentPersonnel(FrameworkContext &context, QWidget *parent = nullptr);

    QTreeWidget *tlTree = nullptr;
    QAction *actNewSibling = nullptr;
    QAction *actNewChild = nullptr;
    QAction *actEditNode = nullptr;
    QAction *actDeleteNode = nullptr;
    QAction *actRefreshTree = nullptr;

    QString PageCondition() const override;
    void AddContext(const QString &table, QStringList &context) const override;

    QTreeWidgetItem *rootNode() const { return m_root; }
    QTreeWidgetItem *findDepartment(qint64 id) const;
    QList<qint64> selectedDepartmentIds() const;
    void reloadTree();
    // The staff filter for the chosen tree nodes (0: the company, all staff).
    static QString staffFilter(const QList<qint64> &departmentIds);

    // The editors of the tree actions; tests may answer them instead.
    std::function<void(TfrmDepartmentEdit &editor)> departmentEditorRun;
    std::function<bool(TfrmCompanyEdit &editor)> companyEditorRun;

private:
    void fillNode(QTreeWidgetItem *node);
    void expandNode(QTreeWidgetItem *node);
    void treeSelectionChanged();
    void updateTreeActions();
    void openDepartmentEditor(int mode);
    void editNode();
    void deleteDepartments();

    QWidget *m_treePane = nullptr;
    QTreeWidgetItem *m_root = nullptr;
    bool m_loadingTree = false;
};

} // namespace tyke
