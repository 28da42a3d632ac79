// "会员卡维护": upgrade a member's card by points, give a new card number, switch
// the card on or off, top up stored value, take a credit repayment, record the
// cash received, and clear referral points.
#pragma once
#include "framework/TfrmModal.h"
#include "members/VIPCardMaintenance.h"
#include "members/VIPTypeRules.h"

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tyke {

struct FrameworkContext;
class MemberNameField;
class TfrmModalSelect;
class TfrmVIPTypePicker;

class TfrmVIPCardEdit : public TfrmModal {
    Q_OBJECT
public:
    explicit TfrmVIPCardEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmVIPCardEdit() override;

    // Shows the member (the member list's current row, or none).
    bool setMember(qint64 memberId);
    const VIPCardMember &member() const { return m_member; }
    bool hasMember() const { return m_member.id > 0; }
    // The new type as the type picker gives it.
    void chooseNewType(const VIPTypeValues &type);
    // The change as the form holds it.
    VIPCardChange change() const;
    void clearIntroExecute();

    // Tests and the gallery answer the dialogs instead of a person.
    std::function<bool(TfrmModalSelect &)> &selectRun();
    std::function<bool(TfrmVIPTypePicker &)> typeRun;

    MemberNameField *fldMember = nullptr;
    QLabel *lblType = nullptr, *lblPoint = nullptr, *lblNumber = nullptr, *lblStatus = nullptr, *lblAccount = nullptr,
           *lblCredit = nullptr;
    QCheckBox *chkUpgrade = nullptr, *chkNumber = nullptr, *chkStatus = nullptr, *chkTopUp = nullptr, *chkRepay = nullptr;
    QLineEdit *edtNewType = nullptr, *edtUsePoint = nullptr, *edtNewNumber = nullptr, *edtTopUp = nullptr,
              *edtRepay = nullptr, *edtCash = nullptr;
    QToolButton *btnNewType = nullptr;
    QPushButton *btnClearIntro = nullptr;

protected:
    bool ValidateAndSave() override;

private:
    void buildForm();
    void memberFound(qint64 id);
    void clearMember();
    void showMember();
    void pickNewType();
    void amountLeft(QLineEdit *edit, Money *previous);
    bool refuse(QWidget *focus, const QString &message);
    Money amount(const QLineEdit *e) const;
    bool repayShown() const;

    FrameworkContext &m_ctx;
    VIPCardMember m_member;
    qint64 m_newTypeId = 0;
    qint64 m_newTypeExchange = 0;
    Money m_lastTopUp, m_lastRepay;
    QWidget *m_repayRow = nullptr;
    QLabel *m_creditCaption = nullptr;
};

} // namespace tyke
