// The department choice of the staff editor: the department tree, read a level
// at a time as it is opened.
#pragma once
#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class Database;

class TfrmDepartmentPicker : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDepartmentPicker(Database &db, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // Opens the levels down to the department and selects it.
    bool select(qint64 departmentId);
    qint64 chosenId() const;
    QString chosenName() const;

private:
    void loadLevel(QTreeWidgetItem *parent, qint64 parentId);
    QTreeWidgetItem *find(qint64 id, QTreeWidgetItem *under);

    Database &m_db;
    QTreeWidget *m_tree;
};

} // namespace tyke
