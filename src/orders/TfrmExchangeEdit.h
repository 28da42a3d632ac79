// The point exchange voucher: a member takes products for points. Saving writes the
// lines, the header, the point voucher and the stock together; the member's points
// go down by what the voucher newly spends and never below zero.
#pragma once
#include "members/MemberLookup.h"
#include "members/TfrmSalePasswordEdit.h"
#include "orders/ExchangeRules.h"
#include "orders/ExchangeSlip.h"
#include "orders/TfrmBillProductEdit.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace tyke {

class CollapsibleGroup;
class MemberNameField;
class ReportDocument;
class ReportPrinter;
class TfrmModalSelect;

class TfrmExchangeEdit : public TfrmBillProductEdit {
    Q_OBJECT
public:
    explicit TfrmExchangeEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmExchangeEdit() override;

    // Lists of U_Exchange open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts at once on a new voucher (recordId 0) or on voucher recordId, with a
    // data set of its own. context entries 2/3: preset member, 4/5: preset staff.
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const { return session() ? session()->RecordID.toLongLong() : 0; }

    // The points per unit and quantity of a row as the person sees them, and the line amounts again.
    void recalcLines();
    Money total() const { return m_total; }

    // The print actions: save, then the slip, then close. False when not saved.
    bool printTicketDirect();
    bool printTicketPreview();
    bool printStandardPreview();

    std::function<bool(TfrmModalSelect &)> &selectRun();
    SalePasswordRunner passwordRun;
    // Tests and the gallery: what the print actions do with the slip instead of a printer.
    std::function<void(ExchangeSlipKind kind, bool direct, const ReportDocument &slip)> printRun;

    MemberNameField *fldMember = nullptr;
    QLineEdit *edtCode = nullptr;
    QDateEdit *edtCreateDate = nullptr;
    QComboBox *cmbSales = nullptr;
    QLineEdit *edtPoint = nullptr;
    QPlainTextEdit *mmRemark = nullptr;
    QLineEdit *edtVIPTypeInfo = nullptr, *edtVIPNOInfo = nullptr, *edtVIPDateInfo = nullptr, *edtPointInfo = nullptr,
              *edtBirthdayInfo = nullptr;
    QCheckBox *chkVIPUseInfo = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *actPrintStandard = nullptr;
    CollapsibleGroup *grpMember = nullptr, *grpLines = nullptr, *grpTotal = nullptr, *grpRemark = nullptr;

    int clProductStocks = -1, clProductType = -1, clNumber = -1, clOldNumber = -1, clPoint = -1, clRemark = -1;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &extraSql) override;
    bool AfterPost() override;
    QString pickerCondition() const override { return QStringLiteral(" AND Exchange = -1 "); }
    void productCopied(int row, const ChosenProduct &product) override;
    void lineEdited(int row, int column) override;

private:
    QString caption(const QString &table, const QString &field) const;
    QLabel *addRow(CollapsibleGroup *group, const QString &table, const QString &field, QWidget *row, QWidget *bound,
                   BoundEditorKind kind);
    void buildForm();
    void memberChosen(const MemberLookupResult &member);
    void clearMember();
    void loadMemberInfo(qint64 memberId);
    bool validateExchange();
    bool collectLines(QList<ExchangeLine> *lines);
    bool printAfterSave(ExchangeSlipKind kind, bool direct);
    bool refuse(QWidget *focus, const QString &text);

    QStringList m_staffIds;
    QHash<QString, QLabel *> m_labelOf;
    Money m_total;
    Money m_openingTotal;
    bool m_bookedBefore = false;
    QVariant m_times;
    QVariant m_cardDate;
    bool m_cardInUse = false;
    bool m_memberLoaded = false;
    double m_balance = 0;     // the member's points when last read
    bool m_buildFailed = false;
    ExchangeSave m_save;
    struct Failure {
        QWidget *focus = nullptr;
        QString text;
    } m_failure;
};

} // namespace tyke
