// The staff record editor: a person who may log in, their department, login
// name and password, and (for those who may assign them) their right groups.
#pragma once
#include "framework/TfrmEdit.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class CollapsibleGroup;
class TfrmDepartmentPicker;

class TfrmPersonnelEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmPersonnelEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmPersonnelEdit() override;

    // Lists of U_Personnel open this editor through the editor registry.
    static void Register();
    using TfrmEdit::open;
    // Starts at once on a new person (recordId 0) or on the person recordId.
    // context entries 4 and 5: the department a new person goes into.
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

    void chooseDepartment();
    void setDepartment(qint64 id, const QString &name);
    // Whether the group pickers are shown (rights on) and may be changed (right 24).
    bool groupsShown() const { return m_groupsShown; }
    bool groupsEditable() const { return m_groupsEditable; }

    // Tests answer the department tree instead of a person.
    std::function<bool(TfrmDepartmentPicker &)> pickerRun;

    QLineEdit *edtCode, *edtName, *edtDepartment, *edtMobel, *edtTel, *edtCardNo, *edtRoyalty, *edtLoginName,
        *edtPassword, *edtConfirm;
    QComboBox *cmbSex, *cmbQueryGroup, *cmbWorkGroup;
    QDateEdit *edtBirthday;
    QPushButton *btnDepartment;
    QPlainTextEdit *memRemark;
    QLabel *lblGroupsLocked;
    CollapsibleGroup *grpLogin, *grpOther;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &) override {}
    bool AfterPost() override;

private:
    QString caption(const QString &field) const;
    QLabel *addRow(CollapsibleGroup *group, const QString &field, QWidget *editor, bool required = false);
    void fillGroups(QComboBox *box, QStringList *ids, const QString &sqlKey);
    bool refuse(QWidget *focus, const QString &text);
    void storeFields();

    QHash<QString, QLabel *> m_labelOf;
    QStringList m_queryIds, m_workIds;
    qint64 m_departmentId = 0;
    bool m_groupsShown = false;
    bool m_groupsEditable = false;
};

} // namespace tyke
