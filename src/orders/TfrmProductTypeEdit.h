// The product type editor: the tree of types with new sibling, new child, edit and
// delete, and the name and remark of the chosen type.
#pragma once
#include "orders/ProductTypeRules.h"

#include <QDialog>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

struct FrameworkContext;
class ProductTypeTree;

class TfrmProductTypeEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Browse = 0, NewSibling = 2, NewChild = 3, Edit = 4 };

    explicit TfrmProductTypeEdit(FrameworkContext &context, QWidget *parent = nullptr);

    // Loads the top level; with a type, opens the path to it and selects it, then
    // starts the mode. A new child or an edit never starts without a selected type.
    void start(Mode startMode, qint64 typeId);
    // Something was saved or deleted while the dialog was open.
    bool changed() const { return m_changed; }
    Mode mode() const { return m_mode; }

    QTreeWidget *tree() const;
    ProductTypeTree *types() const { return m_types; }
    QLineEdit *nameEdit() const { return m_name; }
    QPlainTextEdit *remarkEdit() const { return m_remark; }
    QAction *actNewHom = nullptr;
    QAction *actNewSub = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDel = nullptr;
    QAction *actSave = nullptr;
    QAction *actUndo = nullptr;
    QAction *actClose = nullptr;

    bool SaveType();
    void DeleteTypes();

public slots:
    // Closing (button, Esc or the window) asks first while there is something to save.
    void reject() override;

private:
    void setMode(Mode m);
    void updateActions();
    void showNode(QTreeWidgetItem *item);
    QString caption(const QString &field) const;

    FrameworkContext &m_ctx;
    ProductTypeTree *m_types = nullptr;
    Mode m_mode = Browse;
    bool m_changed = false;
    std::optional<ProductTypeNode> m_remembered;  // the type selected when the edit began
    QLabel *m_nameLabel = nullptr;
    QGroupBox *m_remarkGroup = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_remark = nullptr;
};

} // namespace tyke
