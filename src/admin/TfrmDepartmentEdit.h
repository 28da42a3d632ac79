// The department tree editor: departments with their code, head and remark.
#pragma once
#include "admin/DepartmentStatements.h"
#include "framework/TreeRecordEdit.h"

// Pointers are enough here, so the widget headers stay in the source file.
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace tyke {

class TfrmDepartmentEdit : public TreeRecordEdit {
    Q_OBJECT
public:
    explicit TfrmDepartmentEdit(Database &db, QWidget *parent = nullptr);

    // Created in the constructor and owned through Qt's parent chain, so they must not be deleted
    // by hand.
    QLineEdit *edtName = nullptr;
    QLineEdit *edtCode = nullptr;
    QComboBox *cmbPersonnel = nullptr;
    QPlainTextEdit *memRemark = nullptr;

    // Static, as it depends on the node alone.
    static DepartmentValues valuesOf(const Node &node);

protected:
    QString levelSql(qint64 parentId) const override;
    // A null node empties the fields.
    void showFields(const Node *node) override;
    void setFieldsEditable(bool editable) override;
    // Returns trimmed text, without the node's identity.
    Node fieldValues() const override;
    QWidget *nameEditor() const override;
    QString nameCaption() const override;
    QString insertSql(const Node &node) const override;
    // Takes the node as it was and as it is now.
    QString updateSql(const Node &before, const Node &after) const override;
    QString deleteSql(qint64 id) const override;
};

} // namespace tyke
