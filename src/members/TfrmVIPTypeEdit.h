// The VIP type tree editor: card kinds with their default card values.
#pragma once
#include "members/VIPTypeRules.h"

#include <QDialog>
#include <optional>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace tyke {

class Database;

class TfrmVIPTypeEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Browse = 0, NewSibling = 2, NewChild = 3, Edit = 4 };

    // showCredited: option "UseCreditedPoint"; startId: the type to focus (0 = none).
    TfrmVIPTypeEdit(Database &db, bool showCredited, QWidget *parent = nullptr);

    // Loads the top level and focuses startId when given; with no start node
    // the editor begins a new sibling.
    void start(Mode startMode, qint64 startId);
    bool changed() const { return m_changed; }
    Mode mode() const { return m_mode; }

    // Exposed for tests and the member list.
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *discountBox() const { return m_chkDiscount; }
    QDoubleSpinBox *discountEdit() const { return m_discount; }
    QCheckBox *accountBox() const { return m_chkAccount; }
    QDoubleSpinBox *accountEdit() const { return m_account; }
    QAction *actNewSibling() const { return m_actNewSibling; }
    QAction *actNewChild() const { return m_actNewChild; }
    QAction *actEdit() const { return m_actEdit; }
    QAction *actDelete() const { return m_actDelete; }
    QAction *actSave() const { return m_actSave; }
    QAction *actCancel() const { return m_actCancel; }

    // The values the fields hold now, as they would be saved.
    VIPTypeValues fieldValues() const;

public slots:
    // Closing (button, Esc or the window) asks first when there is unsaved work.
    void reject() override;

private:
    void loadLevel(QTreeWidgetItem *parent, qint64 parentId);
    void expand(QTreeWidgetItem *item);
    QTreeWidgetItem *findNode(qint64 id, QTreeWidgetItem *under = nullptr);
    void showNode(QTreeWidgetItem *item);
    void clearFields();
    void setMode(Mode m);
    void updateActions();
    bool save();
    void removeSelected();
    // The selected type nodes (never an expand placeholder).
    QList<QTreeWidgetItem *> selectedTypes() const;
    static VIPTypeValues nodeValues(const QTreeWidgetItem *item);
    static void storeValues(QTreeWidgetItem *item, const VIPTypeValues &v);
    bool confirmDiscard();

    Database &m_db;
    bool m_showCredited;
    Mode m_mode = Browse;
    bool m_changed = false;
    std::optional<VIPTypeValues> m_remembered;

    QTreeWidget *m_tree;
    QLineEdit *m_name;
    QCheckBox *m_chkDiscount, *m_chkTimes, *m_chkAccount, *m_chkCredited;
    QDoubleSpinBox *m_discount, *m_account, *m_credited, *m_exchange;
    QSpinBox *m_times;
    QLabel *m_creditedUnit;
    QPlainTextEdit *m_remark;
    QAction *m_actNewSibling, *m_actNewChild, *m_actEdit, *m_actDelete, *m_actSave, *m_actCancel, *m_actClose;
};

} // namespace tyke
