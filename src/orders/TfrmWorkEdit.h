// The order editor of the front desk: one member and one order at a time, opened
// for a stage (reservation, taking photos, selection, pick-up, or an order of the
// order list). The query bar finds a member and the order; the member panel, the
// order fields and the tabs of shoots, items, raw photos and the selection edit the
// order model; "保存" writes it in one transaction.
#pragma once
#include "framework/TfrmPage.h"
#include "orders/OrderLoad.h"
#include "orders/OrderModel.h"
#include "orders/OrderSave.h"
#include "orders/OrderSaveSettings.h"
#include "orders/OrderStageRules.h"
#include "rights/ChoiceItem.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

namespace tyke {

class BackgroundReader;
class CollapsibleGroup;
class OrderLineModel;
class OrderPhotoModel;
class OrderShootModel;
class PhotoThumbnails;
class ReportDocument;
class TframeFastQuery;
class TfrmSalePasswordEdit;
class TfrmSelectProduct;

// What a search read off the window's thread: the member and order it found.
struct FoundOrder {
    bool readOk = false;      // the search statement could be read
    bool found = false;       // it found a member
    OrderLoadResult load;
    OrderModel model;
};
// The search and load of the editor, on any connection (the reader's own).
FoundOrder ReadFoundOrder(Connection &conn, OrderStage stage, bool loadsOrders, const QString &condition);

class TfrmWorkEdit : public TfrmPage {
    Q_OBJECT
public:
    TfrmWorkEdit(FrameworkContext &context, OrderStage stage, QWidget *parent = nullptr);
    ~TfrmWorkEdit() override;

    OrderStage stage() const { return m_rules.stage; }
    const OrderStageRules &rules() const { return m_rules; }
    // The order as the editor holds it (the fields are read into it before a save).
    const OrderModel &order() const { return m_order; }
    OrderModel &orderModel() { return m_order; }

    // The search with a condition (" AND U_Sale.ID = 7"); an empty one finds nothing
    // and leaves the editor empty. The editor is reset at once and the member and
    // order are read off the window's thread; until they arrive the panels are
    // busy and cannot be saved, while the query bar stays free: a newer search
    // drops the older one. False when there is no database to search.
    bool FindOrder(const QString &condition);
    // A search is being read.
    bool isLoading() const;
    // Waits (for a printout, the tests) until the search has been applied; false
    // when the time ran out.
    bool waitForLoad(int timeoutMs = -1);
    // Searches are read on a thread of their own (a database in a file).
    bool searchesOffThread() const;
    // Empty member, new order "自选" with one shoot.
    void ResetOrderEditor();
    // The package pick list closed on entry index (picked false: closed without a choice).
    void packageChosen(int index, bool picked);
    // Validation, consumption password, one save; the message; reset after success.
    bool SaveOrder();
    // The save, then the order sheet in the print preview (print, PDF), then the
    // message and the reset. A refused save prints nothing.
    bool PrintOrder();

    // The current tab's "选择" and "删除".
    void selectForTab();
    void deleteForTab();
    // Reads the fields into the order model / shows the model in the fields.
    void collectFields();
    void showFields();
    // The payment fields were left: this save's points, paid and unpaid.
    void recalcPayments();
    // "消费密码": set a first password for a new member (or one without), change
    // an existing member's (naming the old one); kept enciphered for the save.
    void passwordExecute();
    // The card in the reader: with the panel still empty its number finds the
    // member; otherwise it goes into the card number field, which is then checked
    // as when it is left. Writing puts the field's number onto the card.
    void readCardExecute();
    void writeCardExecute();

    TframeFastQuery *fastQuery = nullptr;
    // Member panel.
    CollapsibleGroup *grpMember = nullptr;
    QLineEdit *edtName = nullptr, *edtChildName = nullptr, *edtPetName = nullptr;
    QComboBox *cmbSex = nullptr, *cmbHoroscope = nullptr;
    QDateEdit *edtBirthday = nullptr, *edtMemberCreateDate = nullptr, *edtVIPDate = nullptr;
    QLineEdit *edtLunarBirthday = nullptr, *edtMobile = nullptr, *edtTel = nullptr, *edtAddress = nullptr;
    QLineEdit *edtVIPType = nullptr, *edtVIPNO = nullptr, *edtIntro = nullptr;
    QCheckBox *chkVIPUse = nullptr;
    QLineEdit *edtAccount = nullptr, *edtTimes = nullptr, *edtDiscount = nullptr;
    QLineEdit *edtCredited = nullptr, *edtAvailableCredited = nullptr, *edtIntroducer = nullptr;
    QLabel *lblPhoto = nullptr;
    QToolButton *btnReadCard = nullptr, *btnWriteCard = nullptr;
    QAction *actPassword = nullptr;
    QToolButton *btnPassword = nullptr;
    QLabel *lblPassword = nullptr;   // whether the member has a password
    // Shown while a search is read.
    QLabel *lblBusy = nullptr;
    // How many photos the order has and how many are chosen.
    QLabel *lblRawCount = nullptr, *lblSelectionCount = nullptr;
    // Order fields.
    CollapsibleGroup *grpOrder = nullptr;
    QLineEdit *edtCode = nullptr;
    QComboBox *edtPackage = nullptr, *cmbSales = nullptr;
    QDateEdit *edtCreateDate = nullptr;
    QLineEdit *edtStandardMoney = nullptr, *edtAccountPayable = nullptr, *edtAccountPaid = nullptr,
              *edtNonPayment = nullptr, *edtCashin = nullptr, *edtSaleAccount = nullptr, *edtSaleCredited = nullptr,
              *edtPoint = nullptr;
    QCheckBox *chkGot = nullptr;
    QPlainTextEdit *mmRemark = nullptr;
    // The tabs and their grids.
    QTabWidget *pgWork = nullptr;
    QWidget *shtSaleD = nullptr, *shtProduct = nullptr, *shtTakePic = nullptr, *shtSelectPic = nullptr;
    QTableView *tvSaleD = nullptr, *tvProduct = nullptr, *tvPic = nullptr, *tvSelect = nullptr;
    OrderShootModel *shoots() const { return m_shoots; }
    OrderLineModel *lines() const { return m_lines; }
    OrderPhotoModel *rawPhotos() const { return m_raw; }
    OrderPhotoModel *selection() const { return m_selection; }
    PhotoThumbnails *thumbnails() const { return m_thumbs; }
    QAction *actSave = nullptr, *actPrint = nullptr, *actSelect = nullptr, *actDel = nullptr, *actSelected = nullptr;
    QAction *actOpen = nullptr, *actClear = nullptr, *actCapture = nullptr;
    QPushButton *btnSave = nullptr, *btnPrint = nullptr;
    const QList<PackageChoice> &packages() const { return m_packages; }
    const QList<ChoiceItem> &personnel() const { return m_personnel; }

    // Tests and the gallery answer these instead of a person.
    std::function<bool(TfrmSelectProduct &)> productSelectRun;
    std::function<QStringList(const QString &filter)> pictureFilesRun;
    std::function<bool(TfrmSalePasswordEdit &)> salePasswordRun;
    // Runs where a person double-clicks a photo (opens the folder or the picture).
    std::function<void(const QString &path, bool folder)> openPhotoRun;
    std::function<bool(class TfrmModalSelect &)> introducerSelectRun;
    // Receives the filled order sheet instead of the print preview.
    std::function<bool(const ReportDocument &sheet)> printRun;

signals:
    // An order was saved (the order list shows it).
    void orderSaved(qint64 orderId);
    // A search has been applied (ok false: it could not be read; the editor stays empty).
    void orderLoaded(bool ok);

private:
    void buildQueryBar(QWidget *host);
    QWidget *buildMemberPanel(QWidget *host);
    QWidget *buildOrderPanel(QWidget *host);
    QWidget *buildTabs(QWidget *host);
    void applyCaptions();
    void fillPackageList();
    int packageIndexOf(qint64 id, const QString &name);
    void applyNewOrderDefaults();
    void showTotals();
    void addProductRow();
    void addPhotos(bool selected);
    void markSelected();
    void photoDoubleClicked(const QModelIndex &index, bool selection);
    void birthdayChanged();
    void chooseVIPType();
    // The card number left: refused when another member has it; another member's
    // secondary card is taken into use by the save (asked first).
    void vipNumberLeft();
    void pickIntroducer();
    void loadMemberPhoto();
    void clearMemberPhoto();
    void captureMemberPhoto();
    void showMemberPhoto();
    void focusField(OrderField field);
    // Validation, password and the save; false (with the message shown) when refused.
    bool saveSteps(OrderSaveResult *result);
    void saved(const OrderSaveResult &result);
    QString fieldCaption(const char *table, const char *field, const char *fallbackKey) const;
    void applyFound(FoundOrder found);
    void setLoading(bool loading);
    void showPasswordState();
    void showPhotoCounts();

    OrderStageRules m_rules;
    OrderModel m_order;
    OrderSaveSettings m_settings;
    QList<PackageChoice> m_packages;
    QList<ChoiceItem> m_personnel;
    OrderShootModel *m_shoots = nullptr;
    OrderLineModel *m_lines = nullptr;
    OrderPhotoModel *m_raw = nullptr;
    OrderPhotoModel *m_selection = nullptr;
    PhotoThumbnails *m_thumbs = nullptr;
    bool m_showing = false;
    bool m_pointsTyped = false;
    std::unique_ptr<BackgroundReader> m_reads;
    QWidget *m_panels = nullptr;      // member panel, order fields and tabs
    QTimer *m_busyDelay = nullptr;    // the busy text only for reads long enough to notice
    QString m_cardForNewMember;       // a card read into an empty panel that found no member
    bool m_loading = false;           // a search is on its way
    bool m_passwordProven = false;    // the stored member's password was named in this editor
};

} // namespace tyke
