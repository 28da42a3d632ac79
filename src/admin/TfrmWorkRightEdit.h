// The operation-group editor: its name, the modules it may open and, per table,
// whether records may be read, added, changed, deleted or exported.
#pragma once
#include "admin/RightGroupStore.h"
#include "framework/TfrmModal.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace tyke {

class TfrmWorkRightEdit : public TfrmModalSet {
    Q_OBJECT
public:
    // id 0: a new group.
    TfrmWorkRightEdit(Database &db, qint64 id, QWidget *parent = nullptr);

    // False when an existing group could not be read (the read message has been shown).
    bool load();
    const WorkGroupData &group() const { return m_group; }

    QTabWidget *pages = nullptr;
    QLineEdit *edtName = nullptr;
    QPlainTextEdit *memRemark = nullptr;
    QTableWidget *tblOperations = nullptr; // check "使用", name
    QTableWidget *tblTables = nullptr;     // caption, then read, new, edit, delete, export

    void setOperationChecked(int number, bool checked);
    bool operationChecked(int number) const;
    // Column 1..5 of a table row: read, new, edit, delete, export.
    void setTableCheck(int row, int column, bool checked);
    bool tableCheck(int row, int column) const;
    // A click on a check column's header inverts that column in every row.
    void invertColumn(int column);
    // The "操作明细" page was entered: the tables of checked modules become readable.
    void giveReadToCheckedModules();

protected:
    bool ValidateAndSave() override;

private:
    QList<int> checkedOperations() const;
    QList<TableRightChecks> rowChecks() const;
    void showGroup();

    Database &m_db;
    WorkGroupData m_group;
};

} // namespace tyke
