// The follow-up contact editor: a call, visit or message with a member, what was
// said, the next goal and the next planned contact. Saving it keeps the member's
// first, latest and next contact dates.
#pragma once
#include "framework/TfrmEdit.h"

#include <QDate>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace tyke {

class CollapsibleGroup;
class MemberNameField;
class TframeCheckMemo;
class TfrmModalSelect;

class TfrmTouchEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmTouchEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmTouchEdit() override;

    // Lists of U_Touch open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts at once on a new contact (recordId 0) or on contact recordId, with a
    // data set of its own. context entries 2/3: preset member.
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

    std::function<bool(TfrmModalSelect &)> &selectRun();

    MemberNameField *fldName = nullptr;
    QLineEdit *edtCode = nullptr;
    QComboBox *cmbPersonnel = nullptr, *cmbType = nullptr;
    QDateEdit *edtTouchTime = nullptr, *edtNextTouchDate = nullptr;
    CollapsibleGroup *grpTouch = nullptr, *grpNextGoal = nullptr;
    TframeCheckMemo *frmTouch = nullptr, *frmNextGoal = nullptr;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &) override {}
    bool AfterPost() override;

private:
    QString caption(const QString &field) const;
    QLabel *addRow(const QString &field, QWidget *row, QWidget *bound, BoundEditorKind kind);
    bool refuse(QWidget *focus, const QString &caption);
    // Shows the member's next planned contact and remembers it as read.
    void loadNextTouchDate(qint64 memberId);

    QStringList m_staffIds;
    QHash<QString, QLabel *> m_labelOf;
    QDate m_nextLoaded;            // the member's next contact as read
    bool m_nextRead = true;        // false: it could not be read, and the save is refused
    QDate m_touchTimeLoaded;       // an existing contact's date as read
    QString m_failure;             // why the last save was rolled back, told after it closed
};

} // namespace tyke
