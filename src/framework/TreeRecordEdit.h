// A tree of records edited beside it (departments, card kinds): levels read as
// they are opened, new sibling / new child / edit / delete, save and undo, and a
// question before unsaved work is dropped. Descendants supply the fields and the
// statements; a save allocates its id and writes in one transaction.
#pragma once
#include <QDialog>
#include <QVariantMap>
#include <optional>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class Database;
class ResultSet;

class TreeRecordEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { Browse = 0, NewSibling = 2, NewChild = 3, Edit = 4 };

    // One record of the tree: its place and its other columns by name.
    struct Node {
        qint64 id = 0;
        qint64 parentId = 0;
        QString pedigree;
        QString name;
        QVariantMap values;
    };

    TreeRecordEdit(Database &db, QString table, QWidget *parent = nullptr);

    // Loads the top level and focuses startId when given; with no start node the
    // editor begins a new sibling.
    void start(Mode startMode, qint64 startId);
    bool changed() const { return m_changed; }
    Mode mode() const { return m_mode; }
    const QString &table() const { return m_table; }

    QTreeWidget *tree() const { return m_tree; }
    QAction *actNewSibling() const { return m_actNewSibling; }
    QAction *actNewChild() const { return m_actNewChild; }
    QAction *actEdit() const { return m_actEdit; }
    QAction *actDelete() const { return m_actDelete; }
    QAction *actSave() const { return m_actSave; }
    QAction *actCancel() const { return m_actCancel; }

    // The node an item stands for; none for the "-" placeholder of an unopened level.
    std::optional<Node> nodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *findNode(qint64 id, QTreeWidgetItem *under = nullptr);
    bool save();
    void removeSelected();

public slots:
    // Closing (button, Esc or the window) asks first when there is unsaved work.
    void reject() override;

protected:
    // The statement reading one level (parentId 0: the top level).
    virtual QString levelSql(qint64 parentId) const = 0;
    // Fills the fields from a node, or clears them (nullptr).
    virtual void showFields(const Node *node) = 0;
    virtual void setFieldsEditable(bool editable) = 0;
    // The values the fields hold now (name trimmed, values by column).
    virtual Node fieldValues() const = 0;
    virtual QWidget *nameEditor() const = 0;
    virtual QString nameCaption() const = 0;
    // The statements of a save; an update of nothing changed may be empty.
    virtual QString insertSql(const Node &node) const = 0;
    virtual QString updateSql(const Node &before, const Node &after) const = 0;
    virtual QString deleteSql(qint64 id) const;

    // The area beside the tree for the descendant's fields.
    void setFieldsWidget(QWidget *fields);
    Database &db() const { return m_db; }
    QToolBar *toolBar() const { return m_bar; }

private:
    void loadLevel(QTreeWidgetItem *parent, qint64 parentId);
    void expand(QTreeWidgetItem *item);
    void storeNode(QTreeWidgetItem *item, const Node &node) const;
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const Node &node);
    QTreeWidgetItem *selectedNode() const;
    int selectedNodeCount() const;
    void setMode(Mode m);
    void updateActions();
    bool confirmDiscard();

    Database &m_db;
    QString m_table;
    Mode m_mode = Browse;
    bool m_changed = false;
    std::optional<Node> m_remembered;
    QTreeWidget *m_tree;
    QToolBar *m_bar;
    QWidget *m_fieldsHost;
    QAction *m_actNewSibling, *m_actNewChild, *m_actEdit, *m_actDelete, *m_actSave, *m_actCancel, *m_actClose;
};

} // namespace tyke
