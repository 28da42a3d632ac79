// The product list page: products with their package lines, filtered by a tree of
// product types on the left (a type selects its products and those of its sub-types).
#pragma once
#include "framework/TfrmPageGridTab.h"

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class ProductTypeTree;
class TfrmProductTypeEdit;

class TfrmProductList : public TfrmPageGridTab {
    Q_OBJECT
public:
    explicit TfrmProductList(FrameworkContext &context, QWidget *parent = nullptr);

    QTreeWidget *tlTree = nullptr;
    QAction *actNewHom = nullptr;
    QAction *actNewSub = nullptr;
    QAction *actEditType = nullptr;
    QAction *actDelType = nullptr;
    QAction *actRefreshTree = nullptr;

    QString PageCondition() const override;
    void AddContext(const QString &table, QStringList &context) const override;
    void Refresh(bool rebuild) override;

    ProductTypeTree *types() const { return m_types; }
    QTreeWidgetItem *rootNode() const;
    // The IDs of the selected nodes (0 for the root).
    QList<qint64> selectedTypeIds() const;
    // Reloads the tree below the focused node (the whole tree from the root).
    void reloadBelowFocused();
    void DeleteTypes();

    // The type editor of the tree commands; tests and the gallery answer it instead.
    std::function<void(TfrmProductTypeEdit &editor)> typeEditorRun;

private:
    void treeSelectionChanged();
    void updateTreeActions();
    void openTypeEditor(int mode);

    QWidget *m_treePane = nullptr;
    ProductTypeTree *m_types = nullptr;
};

} // namespace tyke
