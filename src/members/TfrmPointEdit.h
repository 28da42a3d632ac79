// The manual point voucher editor of the point list: points given to or taken
// from a member by hand. An approved voucher moves the member's points with it.
#pragma once
#include "framework/TfrmEdit.h"
#include "members/TfrmSalePasswordEdit.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tyke {

class MemberNameField;
class TfrmModalSelect;

class TfrmPointEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmPointEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmPointEdit() override;

    // Lists of U_Point open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts at once on a new voucher (recordId 0) or on voucher recordId, with a
    // data set of its own. context entries 2/3: preset member.
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }
    // The voucher belongs to an order, exchange or receipt: shown, never changed here.
    bool isLinked() const { return m_linked; }

    std::function<bool(TfrmModalSelect &)> &selectRun();
    SalePasswordRunner passwordRun;

    QLabel *lblLinked = nullptr;
    MemberNameField *fldMember = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPoint = nullptr;
    QComboBox *cmbType = nullptr, *cmbSales = nullptr;
    QDateEdit *edtCreateDate = nullptr;
    QPlainTextEdit *memRemark = nullptr;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &) override {}
    bool AfterPost() override;

private:
    QString caption(const QString &field) const;
    QLabel *addRow(const QString &field, QWidget *row, QWidget *bound, BoundEditorKind kind);
    bool refuse(QWidget *focus, const QString &field);
    double pointsNow() const;

    QStringList m_staffIds;
    QHash<QString, QLabel *> m_labelOf;
    bool m_linked = false;
    bool m_approvedAtOpening = false;
    double m_pointsAtOpening = 0;
    double m_delta = 0;           // what this save moves on the member
    bool m_checkPointStart = false;
    struct Failure {
        QWidget *focus = nullptr;
        QString text;
    } m_failure;
};

} // namespace tyke
