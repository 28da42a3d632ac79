// "选项资料": the user entries of the data lists, for one list (given key) or for
// every data-list field chosen in a tree. Adding and editing happen in place.
#pragma once
#include "framework/TfrmModal.h"

class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class FrameworkContext;

class TfrmCustomizeDataEdit : public TfrmModal {
    Q_OBJECT
public:
    enum class State { Idle, Adding, Editing };

    explicit TfrmCustomizeDataEdit(FrameworkContext &context, QWidget *parent = nullptr);

    // Shows one list only (the field tree is hidden); empty: every list through the tree.
    void setKey(const QString &key);
    const QString &key() const { return m_key; }
    State state() const { return m_state; }
    bool changed() const { return m_changed; }

    QTreeWidget *tvFields = nullptr;
    QTableWidget *grdEntries = nullptr;
    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDel = nullptr;
    QAction *actSave = nullptr;
    QAction *actUndo = nullptr;

    void loadEntries();
    bool newEntry();
    bool editEntry();
    bool saveEntry();
    void undoEntry();
    bool deleteEntry();
    // The name typed into the row being added or edited (in-place editor or cell).
    void setPendingName(const QString &name);
    void selectFieldNode(QTreeWidgetItem *node);

protected:
    bool ValidateAndSave() override;
    void showEvent(QShowEvent *event) override;

private:
    void updateActions();
    void fillTree();
    int pendingRow() const { return m_pendingRow; }

    FrameworkContext &m_ctx;
    QString m_key;
    State m_state = State::Idle;
    bool m_changed = false;
    bool m_treeFilled = false;
    int m_pendingRow = -1;
    QString m_oldName;
    QString m_oldOrder;
};

} // namespace tyke
