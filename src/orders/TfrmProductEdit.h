// The product editor: a product or a package with its lines, the purchase price of a
// print from its size, stock and exchange points.
#pragma once
#include "framework/EditRecordSet.h"
#include "framework/TfrmEdit.h"
#include "orders/PackageLine.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tyke {

class CollapsibleGroup;
class PackageLineGrid;
class TfrmProductTypePopup;
class TfrmSelectProduct;

class TfrmProductEdit : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmProductEdit(FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmProductEdit() override;

    // Lists of U_Product open this editor through the editor registry.
    static void Register();

    using TfrmEdit::open;
    // Starts at once on a new product (recordId 0) or on product recordId, with a data
    // set of its own; context as a list hands it (entries 4 and 5: a type, or "IsPackage").
    bool open(EditMode mode, qint64 recordId, const QStringList &context);
    qint64 recordId() const;

    // Field rules, also run by their widgets.
    void ComputePrintInPrice();
    void SumPackage();
    void selectExecute();
    void delExecute();
    void chooseType();
    void nextExecute() { TfrmEdit::nextExecute(); }

    // Tests and the gallery answer the dialogs instead of a person.
    std::function<bool(TfrmSelectProduct &)> selectRun;
    std::function<bool(TfrmProductTypePopup &)> typePopupRun;

    QLineEdit *edtName, *edtCode, *edtType, *edtBarCode, *edtColor, *edtItemSize, *edtInPrice, *edtPrice,
        *edtPriceFixing, *edtNumber, *edtDrawOut, *edtPoint, *edtPages, *edtPublished, *edtProduction, *edtDesign;
    QComboBox *edtSpec, *edtUnit;
    QSpinBox *edtGrowing;
    QCheckBox *chkCanAgio, *chkPackage, *chkStocks, *chkExchange;
    QPlainTextEdit *mmRemark;
    QToolButton *btnType;
    QPushButton *btnSpecList, *btnUnitList;
    QLabel *lblInPriceHine;
    PackageLineGrid *tvPackage;
    QAction *actSelect, *actDel;
    CollapsibleGroup *grpCost, *grpPackage;

protected:
    bool ValidateAndSave() override;
    void RecordStarted() override;
    void BeforePost(QString &extraSql) override;
    bool AfterPost() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    QString caption(const QString &field) const;
    QLabel *label(const QString &field, QWidget *buddy, QWidget *parent);
    void loadFields();
    void storeFields();
    void showKind();
    void setReadOnly(bool readOnly);
    bool refuseUsedCode(const QString &code);
    void inform(const QString &text);

    QHash<QString, QLabel *> m_labelOf;
    qint64 m_typeId = 0;
    bool m_stocksLoaded = true;
};

} // namespace tyke
