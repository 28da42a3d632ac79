// The cash-in voucher editor of the cash-in list: money received from a member,
// with the member's card below it ("会员卡维护"). Card changes are logged in the
// voucher's remark and written to the member with the voucher, by difference.
#pragma once
#include "framework/TfrmEdit.h"
#include "members/CardMaintenance.h"
#include "members/MemberLookup.h"
#include "members/TfrmSalePasswordEdit.h"

#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class CollapsibleGroup;
class MemberNameField;
class TfrmModalSelect;
struct VIPTypeValues;

class TfrmCashInEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmCashInEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmCashInEdit() override;

    // Lists of U_CashIn open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts at once on a new voucher (recordId 0) or on voucher recordId, with a
    // data set of its own. context entries 2/3: preset member, 4/5: preset staff.
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

    // A member found or picked: staff and card follow it.
    void memberChosen(const MemberLookupResult &member);
    // A type chosen in the type tree: its values go into the card edits.
    void chooseVIPType(const VIPTypeValues &type);
    // A card edit was left: its line in the remark follows its value.
    void cardEditLeft(QWidget *edit);
    // The card as the edits hold it now (untouched edits keep the stored value exactly).
    MemberCard currentCard() const;

    // Tests and the gallery answer the dialogs instead of a person.
    std::function<bool(TfrmModalSelect &)> &selectRun();
    SalePasswordRunner passwordRun;

    MemberNameField *fldName = nullptr;
    QLineEdit *edtCode = nullptr, *edtStandardMoney = nullptr;
    QComboBox *cmbType = nullptr, *cmbSales = nullptr;
    QDateEdit *edtCashInDate = nullptr;
    QPlainTextEdit *memRemark = nullptr;
    CollapsibleGroup *grpCard = nullptr, *grpRemark = nullptr;
    QLineEdit *edtVIPType = nullptr, *edtVIPNO = nullptr, *edtAccount = nullptr, *edtCredited = nullptr,
              *edtAvailableCredited = nullptr, *edtTimes = nullptr, *edtDiscount = nullptr;
    QPushButton *btnVIPType = nullptr;
    QDateEdit *edtVIPDate = nullptr;
    QCheckBox *chkVIPUse = nullptr;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &) override {}
    bool AfterPost() override;

private:
    void buildForm();
    void buildCardGroup();
    QLabel *addRow(CollapsibleGroup *group, const QString &table, const QString &field, QWidget *row, QWidget *bound,
                   BoundEditorKind kind);
    QString caption(const QString &table, const QString &field) const;
    QString shownCaption(QWidget *edit) const;
    void loadCard(qint64 memberId);
    void clearCard();
    bool refuse(QWidget *focus, const QString &field);
    bool option(const char *key) const;

    QStringList m_staffIds;
    QHash<QWidget *, QLabel *> m_labelOf;
    QHash<QWidget *, QString> m_cardShown; // card edit -> its text when the card was loaded
    MemberCard m_loadedCard;
    qint64 m_cardMember = 0;   // the member whose card the edits hold (0: none)
    bool m_inspectCashIn = false;
    bool m_credit = false;
    // Why the last save's transaction was rolled back, told after it closed.
    struct Failure {
        QWidget *focus = nullptr;
        QString text;
    } m_failure;
};

} // namespace tyke
