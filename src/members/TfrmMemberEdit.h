// The member editor: a family's record with birthday and lunar text, referrer,
// VIP card, secondary cards, photo and consumption password.
#pragma once
#include "framework/EditRecordSet.h"
#include "framework/TMoneyEdit.h"
#include "framework/TfrmEdit.h"
#include "members/MemberRules.h"

#include <QByteArray>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class CollapsibleGroup;
class TfrmCashInModalEdit;
class TfrmModalSelect;
class TfrmSalePasswordEdit;
class TfrmVIPTypePicker;
struct VIPTypeValues;

class TfrmMemberEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmMemberEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmMemberEdit() override;

    // Lists of U_Member open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts the editor at once on a new member (recordId 0) or on the member
    // recordId, with a data set of its own. context: the opener's list (entries
    // 4 and 5: a VIP type preset). False when the record could not be started
    // (the message has been shown).
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

    // Field rules, also run by their widgets.
    void birthdayLeft();
    void vipNumberLeft();
    void pickIntroducer();
    void applyVIPType(const VIPTypeValues &type);
    bool loadPhotoFile(const QString &file);
    void clearPhoto();
    void passwordExecute();
    // The receipt dialog for this member (an existing member only).
    void cashInExecute();
    // The IC card in the reader: its number into the card number field, or the field's number onto it.
    void readCardExecute();
    void writeCardExecute();
    void nextExecute() { TfrmEdit::nextExecute(); }

    // Tests and the gallery answer the dialogs instead of a person.
    std::function<bool(TfrmModalSelect &)> selectRun;
    std::function<bool(TfrmSalePasswordEdit &)> passwordRun;
    std::function<bool(TfrmCashInModalEdit &)> cashInRun;

    QLineEdit *edtCode, *edtName, *edtChildName, *edtPetName, *edtLunarBirthday, *edtMobile, *edtTel, *edtAddress,
        *edtZIP, *edtEmail, *edtCreateDate, *edtIntroducer, *edtVIPType, *edtVIPNO, *edtIntro, *edtTimes, *edtDiscount,
        *edtPoint, *edtIntroPoint;
    // Amounts keep their four places; shown with two.
    TMoneyEdit *edtAccount, *edtCredited, *edtAvailableCredited, *edtAllPayment, *edtFirstPayment, *edtLatestPayment;
    QComboBox *cmbSex, *cmbPersonnel, *cmbHoroscope, *cmbArea, *cmbCountry, *cmbProvince, *cmbCity;
    QDateEdit *edtBirthday, *edtVIPDate, *edtNextTouchDate, *edtFirstBuyDate, *edtLatestBuyDate;
    QCheckBox *chkSendBirthday, *chkVIPUse;
    QPlainTextEdit *memLikes, *memTaboo, *memRemark;
    QLabel *imgPhoto;
    QPushButton *btnIntroducer, *btnVIPType, *btnPhotoView, *btnPhotoLoad, *btnPhotoClear, *btnPassword, *btnCashIn;
    QPushButton *btnReadCard = nullptr, *btnWriteCard = nullptr;
    QAction *actPassword, *actCashIn;
    CollapsibleGroup *grpVIP, *grpInitial, *grpOther;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &extraSql) override;
    bool AfterPost() override;

private:
    void buildForm();
    QString caption(const QString &field) const;
    // A captioned row; bound (editor itself when null) is the widget showing the column.
    QLabel *addRow(CollapsibleGroup *group, const QString &field, QWidget *editor, QWidget *bound = nullptr,
                   BoundEditorKind kind = BoundEditorKind::Other);
    void loadFields();
    void storeFields();
    void fillRegion(QComboBox *box);
    bool requireRegion(QComboBox *parentBox, const QString &field);
    void showPhoto();
    bool refuseUsedNumber(const QString &number);
    MemberOptions memberOptions() const;
    MemberVoucherContext voucherContext() const;
    QString today() const;
    QString option(const char *key) const;
    QString userName() const;
    void inform(const QString &text);

    ReferralAwardTracker m_award;
    QStringList m_personnelIds;
    QList<QLabel *> m_labels;
    QHash<QString, QLabel *> m_labelOf;
    QString m_password;          // enciphered, as stored
    qint64 m_introducerId = 0;
    QString m_introducerIds;
    QByteArray m_photo;
    bool m_photoChanged = false;
};

} // namespace tyke
