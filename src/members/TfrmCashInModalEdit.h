// The receipt dialog ("收款"): money received from one member, opened from the
// member editor. It writes only the voucher, never the member.
#pragma once
#include "framework/EditRecordSet.h"
#include "framework/TfrmModal.h"
#include "members/TfrmSalePasswordEdit.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tyke {

struct FrameworkContext;
class MemberNameField;
class TfrmModalSelect;

class TfrmCashInModalEdit : public TfrmModal {
    Q_OBJECT
public:
    enum Mode { New = 1, Change = 4 };

    explicit TfrmCashInModalEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmCashInModalEdit() override;

    // New: a receipt for the member (id "0" for none, to be chosen). Change: the
    // voucher voucherId. False when the voucher could not be read (the read-failure
    // message has been shown and the dialog stays empty).
    bool start(Mode mode, qint64 memberId, const QString &memberName, qint64 voucherId = 0);
    // The voucher after a successful OK.
    qint64 voucherId() const { return m_id; }

    // Tests and the gallery answer the dialogs instead of a person.
    std::function<bool(TfrmModalSelect &)> &selectRun();
    SalePasswordRunner passwordRun;

    MemberNameField *fldName = nullptr;
    QComboBox *cmbType = nullptr, *cmbSales = nullptr;
    QDateEdit *edtCashInDate = nullptr;
    QLineEdit *edtStandardMoney = nullptr;
    QPlainTextEdit *memRemark = nullptr;

protected:
    bool ValidateAndSave() override;

private:
    QString caption(const QString &field) const;
    QLabel *label(const QString &field, QWidget *buddy);
    bool refuse(QWidget *focus, const QString &field);

    FrameworkContext &m_ctx;
    EditRecordSet m_data;
    Mode m_mode = New;
    qint64 m_id = 0;
    QStringList m_staffIds;
};

} // namespace tyke
