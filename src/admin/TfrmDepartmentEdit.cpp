/*
 * Supplies the department-specific parts of TreeRecordEdit: the field widgets, the conversion
 * between widgets and Node, and the SQL for reading and changing U_Department. showFields() brings
 * a node into the widgets and fieldValues() takes them back into a node. Both the display and the
 * insert and update statements go through valuesOf(), so the field names are mapped to
 * DepartmentValues in one place.
 */
#include "admin/TfrmDepartmentEdit.h"

#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tyke {

namespace {
QString d(const char *key) { return Str(QStringLiteral("Department/") + QLatin1String(key)); }
} // namespace

TfrmDepartmentEdit::TfrmDepartmentEdit(Database &db, QWidget *parent) : TreeRecordEdit(db, QStringLiteral("U_Department"), parent)
{
    setWindowTitle(d("Caption"));
    edtName = new QLineEdit(this);
    edtCode = new QLineEdit(this);
    cmbPersonnel = new QComboBox(this);
    cmbPersonnel->setEditable(true);
    memRemark = new QPlainTextEdit(this);
    memRemark->setMaximumHeight(90);
    // The head is picked among every staff member.
    cmbPersonnel->addItem(QString());
    // If the query fails the list holds only the blank entry, and a name can still be typed.
    ResultSet rs;
    if (db.OpenQuery(d("HeadsSql"), rs))
        for (int r = 0; r < rs.rowCount(); ++r)
            cmbPersonnel->addItem(rs.text(r, QStringLiteral("Name")));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("◆ ") + d("Name"), edtName);
    form->addRow(d("Code"), edtCode);
    form->addRow(d("Personnel"), cmbPersonnel);
    form->addRow(d("Remark"), memRemark);
    auto *box = new QGroupBox(d("FieldsCaption"), this);
    box->setLayout(form);
    // Hands the finished group to the base class, so the editors must exist and be laid out by
    // now.
    setFieldsWidget(box);
}

// Code, Personnel and Remark live in the node's value map under their field names; a missing key
// gives an empty string. guid is not filled here, as a Node is not asked for one.
DepartmentValues TfrmDepartmentEdit::valuesOf(const Node &node)
{
    DepartmentValues v;
    v.id = node.id;
    v.parentId = node.parentId;
    v.pedigree = node.pedigree;
    v.name = node.name;
    v.code = node.values.value(QStringLiteral("Code")).toString();
    v.personnel = node.values.value(QStringLiteral("Personnel")).toString();
    v.remark = node.values.value(QStringLiteral("Remark")).toString();
    return v;
}

QString TfrmDepartmentEdit::levelSql(qint64 parentId) const { return DepartmentStatements::levelSql(parentId); }

void TfrmDepartmentEdit::showFields(const Node *node)
{
    // Without a node, default values are shown, which empties the editors.
    const DepartmentValues v = node ? valuesOf(*node) : DepartmentValues{};
    edtName->setText(v.name);
    edtCode->setText(v.code);
    cmbPersonnel->setCurrentText(v.personnel);
    memRemark->setPlainText(v.remark);
}

void TfrmDepartmentEdit::setFieldsEditable(bool editable)
{
    edtName->setReadOnly(!editable);
    edtCode->setReadOnly(!editable);
    // A combo box has no read-only mode, so it is disabled where the line edits only stop
    // accepting input.
    cmbPersonnel->setEnabled(editable);
    memRemark->setReadOnly(!editable);
}

TreeRecordEdit::Node TfrmDepartmentEdit::fieldValues() const
{
    // Carries only what the user can type; id, parentId and pedigree keep the defaults of Node.
    // The keys must match those read by valuesOf(), or a field would be lost on its way into the
    // SQL.
    Node n;
    n.name = edtName->text().trimmed();
    n.values.insert(QStringLiteral("Code"), edtCode->text().trimmed());
    n.values.insert(QStringLiteral("Personnel"), cmbPersonnel->currentText().trimmed());
    n.values.insert(QStringLiteral("Remark"), memRemark->toPlainText().trimmed());
    return n;
}

QWidget *TfrmDepartmentEdit::nameEditor() const { return edtName; }

// CleanCaption() is applied because this text is used apart from the form label.
QString TfrmDepartmentEdit::nameCaption() const { return CleanCaption(d("Name")); }

QString TfrmDepartmentEdit::insertSql(const Node &node) const
{
    DepartmentValues v = valuesOf(node);
    // Each insert statement gets its own fresh GUID, so calling this twice for one node gives two
    // different statements.
    v.guid = Database::NewGuid();
    return DepartmentStatements::insertSql(v);
}

QString TfrmDepartmentEdit::updateSql(const Node &before, const Node &after) const
{
    // Both states are passed on, so the statement can be built from the old values as well as the
    // new.
    return DepartmentStatements::updateSql(valuesOf(before), valuesOf(after));
}

QString TfrmDepartmentEdit::deleteSql(qint64 id) const { return DepartmentStatements::deleteSql(id); }

} // namespace tyke
