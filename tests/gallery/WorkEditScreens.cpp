// The order editor at each stage of an order, with a small studio: a member books
// a package (reservation), the shoot's photos come in (taking photos), the family
// ticks the ones they want (selection), the album is handed over (pick-up); the
// order list, the printed order sheet and the camera dialog.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/ReportDocument.h"
#include "framework/TframeFastQuery.h"
#include "members/TfrmCapturePhoto.h"
#include "orders/OrderPhotoModel.h"
#include "orders/OrderShootModel.h"
#include "orders/PhotoThumbnails.h"
#include "orders/TfrmSaleList.h"
#include "orders/TfrmSelectProduct.h"
#include "orders/TfrmWorkEdit.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

using namespace tyke;

namespace {

// Drives the real order editor through an order's life instead of writing order rows by hand.
// workStudio() supplies the members, products and photos, and bookOrder() fills an editor as the
// front desk would. The booking screens show that editor as it is; for later stages
// studioWithOrder() carries on in a hidden editor and saves. loadedEditor() then finds the saved
// order by its code in a fresh editor and waits for its pictures. Dialogs that would wait for a
// user are replaced by callbacks, which must be set before the action that needs them.
struct WorkStudio : gallery::GalleryDesk {
    QStringList photos;
};

// A photo as a camera card would hold it: a soft backdrop, a child-sized shape and its file number.
QString makePhoto(const QString &folder, int n)
{
    QImage img(900, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 900, 600);
    // Steps of 37 degrees keep the eight backdrops apart: photo 1 has hue 37 and photo 8 has 296.
    g.setColorAt(0, QColor::fromHsv((n * 37) % 360, 60, 240));
    g.setColorAt(1, QColor::fromHsv((n * 37 + 40) % 360, 90, 200));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(255, 255, 255, 170));
    p.setPen(Qt::NoPen);
    // n % 3 - 1 gives -1, 0 or 1, so the figure stands left, centre or right; photo 3 puts it at x
    // = 330. The body below uses the same shift and so stays under the head.
    p.drawEllipse(QPoint(450 + (n % 3 - 1) * 120, 260), 110, 110);
    p.drawRoundedRect(QRect(330 + (n % 3 - 1) * 120, 370, 240, 230), 60, 60);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(44);
    p.setFont(f);
    p.drawText(QRect(0, 520, 880, 70), Qt::AlignRight, QStringLiteral("IMG_%1").arg(1200 + n));
    // The painter is finished before the image is saved, so all drawing is in it.
    p.end();
    const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(1200 + n);
    img.save(path, "JPG", 85);
    return path;
}

std::shared_ptr<WorkStudio> workStudio()
{
    auto s = std::make_shared<WorkStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // One batch, with the statements parted by GO. The parts of package 10 add up to its price:
    // 1280 for the album, 2 x 300 for the stands and 20 x 40 for the retouching make 2680. Change
    // them together. Package and product IDs share one table, and the parts point to their package
    // through MasterID.
    db.ExecuteSql(QStringLiteral(
        "DELETE FROM U_Member GO DELETE FROM U_Product GO DELETE FROM U_ProductD GO DELETE FROM U_Company GO "
        "INSERT INTO U_Company (ID, Name, Tel, Address, Remark) VALUES (1, '小树苗儿童摄影', '0571-88886666', "
        "'杭州市西湖区文三路 18 号', '请按预约时间到店，改期请提前一天来电。') GO "
        "INSERT INTO U_Personnel (ID, Closed, Name) VALUES (41, 0, '陈晓') GO "
        "INSERT INTO U_Personnel (ID, Closed, Name) VALUES (42, 0, '周敏') GO "
        "INSERT INTO U_Personnel (ID, Closed, Name) VALUES (43, 0, '吴磊') GO "
        "INSERT INTO U_Member (ID, Closed, Name, ChildName, PetName, Sex, Mobile, Address, VIPNO, VIPType, VIPDate, VIPUse, "
        "Account, Discount, Point, Birthday, Horoscope, LunarBirthday, CreateDate) VALUES (1, 0, '刘洋', '刘子墨', '墨墨', '男', "
        "'13800001111', '杭州市西湖区文三路 18 号', '8001', '金卡', #2026-01-01#, -1, 1200, 95, 680, #2025-03-02#, "
        "'巳蛇', '乙巳年二月初三', #2026-01-01#) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Code, Unit, Price, InPrice, Stocks, [Number]) VALUES "
        "(1, 0, 0, '水晶相框 7 寸', 'XK07', '个', 198, 60, -1, 25) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Code, Unit, Price, InPrice, Stocks, [Number]) VALUES "
        "(2, 0, 0, '放大照片 10 寸', 'FD10', '张', 68, 15, 0, 0) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Price, InPrice, Growing) VALUES (10, 0, -1, '百天成长套系', 2680, 900, 3) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Price, InPrice, Growing) VALUES (11, 0, -1, '周岁纪念套系', 1980, 650, 1) GO "
        "INSERT INTO U_ProductD (ID, Closed, MasterID, Code, Name, Spec, Unit, Price, [Number]) VALUES "
        "(101, 0, 10, 'XC12', '杂志相册', '12 寸', '本', 1280, 1) GO "
        "INSERT INTO U_ProductD (ID, Closed, MasterID, Code, Name, Spec, Unit, Price, [Number]) VALUES "
        "(102, 0, 10, 'BT07', '水晶摆台', '7 寸', '个', 300, 2) GO "
        "INSERT INTO U_ProductD (ID, Closed, MasterID, Code, Name, Spec, Unit, Price, [Number]) VALUES "
        "(103, 0, 10, 'RD', '入册精修', '', '张', 40, 20)"));
    s->openDesk();
    // Writes IMG_1201 to IMG_1208 into the studio's folder, so the files last as long as the
    // studio.
    for (int n = 1; n <= 8; ++n)
        s->photos << makePhoto(s->dir.path(), n);
    return s;
}

// The desk's messages are not shown while the gallery saves.
struct Quiet {
    // Messages are dropped and questions are answered with yes, so saving and printing cannot stop
    // at a box.
    MessageInterceptor interceptor{[](MessageKind, const QString &) {}, [](const QString &) { return true; }};
    // Registers the address of its own member, so the object must not be copied or moved. The
    // destructor clears the interceptor instead of restoring an earlier one; do not nest two of
    // these.
    Quiet() { setMessageInterceptor(&interceptor); }
    ~Quiet() { setMessageInterceptor(nullptr); }
};

// Turns a product ID into the position that packageChosen() expects. An unknown ID gives 0, the
// first package, so a wrong ID shows up as a wrong package and not as an error.
int packageIndex(TfrmWorkEdit &ed, qint64 id)
{
    for (int i = 0; i < ed.packages().size(); ++i)
        if (ed.packages()[i].id == id)
            return i;
    return 0;
}

// Goes through the model with the edit role, as typing in the grid would, so the model handles the
// change itself.
void setShoot(TfrmWorkEdit &ed, int row, int column, const QVariant &v)
{
    ed.shoots()->setData(ed.shoots()->index(row, column), v, Qt::EditRole);
}

TfrmWorkEdit *editor(const std::shared_ptr<WorkStudio> &s, OrderStage stage)
{
    auto *ed = new TfrmWorkEdit(s->ctx, stage);
    gallery::keepAlive(ed, s);
    ed->resize(1440, 900);
    return ed;
}

// 刘洋 books the 百天 package with an extra frame; the first shoot is scheduled.
void bookOrder(TfrmWorkEdit &ed)
{
    // PresetQuery() sets what the bar displays, and FindOrder() gets the condition as SQL; the two
    // must name the same member.
    ed.fastQuery->PresetQuery(QStringLiteral("U_Member.Name"), 0, QStringLiteral("刘洋"));
    ed.FindOrder(QStringLiteral(" AND U_Member.Name = '刘洋'"));
    // The member has to be loaded before the fields are filled, or the load could overwrite them.
    ed.waitForLoad();
    ed.edtCode->setText(QStringLiteral("XS20260615001"));
    ed.packageChosen(packageIndex(ed, 10), true);
    // Takes the place of showing the product dialog: it looks up the frame by its code and accepts
    // if exactly one product is found.
    ed.productSelectRun = [](TfrmSelectProduct &dlg) { return dlg.lookUp(QStringLiteral("XK07")) == 1; };
    // actSelect depends on the page in front: on the product page it picks products, and on the
    // photo page in studioWithOrder() it picks picture files.
    ed.pgWork->setCurrentWidget(ed.shtProduct);
    ed.actSelect->trigger();
    ed.pgWork->setCurrentWidget(ed.shtSaleD);
    setShoot(ed, 0, OrderShootModel::ReserveDate, QDateTime(QDate(2026, 6, 20), QTime(9, 30)));
    setShoot(ed, 0, OrderShootModel::Operator, QStringLiteral("陈晓"));
    setShoot(ed, 1, OrderShootModel::ReserveDate, QDateTime(QDate(2026, 9, 23), QTime(14, 0)));
    setShoot(ed, 0, OrderShootModel::Remark, QStringLiteral("百天照，宝宝上午精神好"));
    // The agreed price is lower than the list price of 2680 + 198 = 2878. With 1000 paid, 1600 of
    // the 2600 is still open.
    ed.edtAccountPayable->setText(QStringLiteral("2600"));
    ed.edtCashin->setText(QStringLiteral("1000"));
    ed.mmRemark->setPlainText(QStringLiteral("妈妈希望多拍户外"));
    // The amounts were set from code, so the totals are worked out once here, after both are in.
    ed.recalcPayments();
}

// The order booked and its photos taken, saved; ticked ones chosen when selected is set.
std::shared_ptr<WorkStudio> studioWithOrder(bool selected, bool pickedUp)
{
    auto s = workStudio();
    // Declared before the editor and so destroyed after it, which keeps messages quiet until the
    // editor is gone.
    Quiet quiet;
    TfrmWorkEdit ed(s->ctx, OrderStage::List);
    bookOrder(ed);
    setShoot(ed, 0, OrderShootModel::TakeDate, QDateTime(QDate(2026, 6, 20), QTime(10, 0)));
    setShoot(ed, 0, OrderShootModel::Camerist, QStringLiteral("周敏"));
    // Answers the file dialog with the studio's eight photos; the list must be in place before
    // actSelect is triggered.
    ed.pictureFilesRun = [s](const QString &) { return s->photos; };
    ed.pgWork->setCurrentWidget(ed.shtTakePic);
    ed.actSelect->trigger();
    if (selected) {
        // Four of the eight photos are chosen, and row 2, which gets the enlargement remark below,
        // is among them.
        for (int r : {0, 2, 3, 6})
            ed.rawPhotos()->setSelected(r, true);
        ed.rawPhotos()->setData(ed.rawPhotos()->index(2, OrderPhotoModel::RawRemark), QStringLiteral("放大 10 寸"), Qt::EditRole);
        setShoot(ed, 0, OrderShootModel::SelectDate, QDateTime(QDate(2026, 6, 27), QTime(15, 0)));
        setShoot(ed, 0, OrderShootModel::Selection, QStringLiteral("陈晓"));
    }
    // Picking up follows the selection, so callers that set this also set selected. The dates run
    // on in order: design on 4 July, published on the 8th, handed over on the 15th.
    if (pickedUp) {
        setShoot(ed, 0, OrderShootModel::DesignDate, QDateTime(QDate(2026, 7, 4), QTime(11, 0)));
        setShoot(ed, 0, OrderShootModel::Designer, QStringLiteral("吴磊"));
        setShoot(ed, 0, OrderShootModel::PublishedDate, QDateTime(QDate(2026, 7, 8), QTime(9, 0)));
        setShoot(ed, 0, OrderShootModel::GetDate, QDateTime(QDate(2026, 7, 15), QTime(16, 30)));
        setShoot(ed, 0, OrderShootModel::Getter, QStringLiteral("周敏"));
    }
    // Saved last, when all stages are filled in. The editor ends with this function, but the
    // database stays in the returned studio for the next editor to read.
    ed.SaveOrder();
    return s;
}

// Asking for the decoration starts the loading of a thumbnail, so each picture cell is asked once
// and the answer is dropped. After the wait, processEvents() delivers pending updates to the
// views.
void showPictures(TfrmWorkEdit &ed)
{
    for (OrderPhotoModel *m : {ed.rawPhotos(), ed.selection()})
        for (int r = 0; r < m->rowCount(); ++r)
            m->index(r, m->pictureColumn()).data(Qt::DecorationRole);
    ed.thumbnails()->waitForAll();
    QCoreApplication::processEvents();
}

TfrmWorkEdit *loadedEditor(const std::shared_ptr<WorkStudio> &s, OrderStage stage)
{
    TfrmWorkEdit *ed = editor(s, stage);
    ed->fastQuery->PresetQuery(QStringLiteral("U_Sale.Code"), 0, QStringLiteral("XS20260615001"));
    // The code must be the one bookOrder() enters, both here and in the preset above.
    ed->FindOrder(QStringLiteral(" AND U_Sale.Code = 'XS20260615001'"));
    ed->waitForLoad();
    showPictures(*ed);
    return ed;
}

} // namespace

GALLERY_SCREEN("work-edit-reserve")
{
    auto s = workStudio();
    TfrmWorkEdit *ed = editor(s, OrderStage::Reserve);
    bookOrder(*ed);
    return ed;
}

GALLERY_SCREEN("work-edit-reserve-items")
{
    auto s = workStudio();
    TfrmWorkEdit *ed = editor(s, OrderStage::Reserve);
    bookOrder(*ed);
    ed->pgWork->setCurrentWidget(ed->shtProduct);
    return ed;
}

GALLERY_SCREEN("work-edit-takepic")
{
    auto s = studioWithOrder(false, false);
    return loadedEditor(s, OrderStage::TakePhotos);
}

GALLERY_SCREEN("work-edit-selectpic")
{
    auto s = studioWithOrder(true, false);
    return loadedEditor(s, OrderStage::SelectPhotos);
}

GALLERY_SCREEN("work-edit-getpic")
{
    auto s = studioWithOrder(true, true);
    TfrmWorkEdit *ed = loadedEditor(s, OrderStage::PickUp);
    // Ticked after loading, so the saved order does not reset it.
    ed->chkGot->setChecked(true);
    return ed;
}

GALLERY_SCREEN("sale-list")
{
    auto s = studioWithOrder(true, false);
    auto *page = new TfrmSaleList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1200, 600);
    return page;
}

GALLERY_SCREEN("order-sheet")
{
    auto s = workStudio();
    Quiet quiet;
    TfrmWorkEdit ed(s->ctx, OrderStage::Reserve);
    bookOrder(ed);
    ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::Camerist), QStringLiteral("周敏"), Qt::EditRole);
    ed.edtSaleAccount->setText(QStringLiteral("300"));
    ed.recalcPayments();
    QImage page;
    // Catches the document in place of a printer, draws its first page into page and reports
    // success. page is captured by reference and gets its image during PrintOrder(), so the label
    // is filled after that call.
    ed.printRun = [&](const ReportDocument &doc) {
        page = doc.pageImage(0, 110);
        return true;
    };
    ed.PrintOrder();
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(page));
    label->setStyleSheet(QStringLiteral("background: #808080; padding: 12px;"));
    label->setAlignment(Qt::AlignCenter);
    gallery::keepAlive(label, s);
    // The extra 24 makes room for the 12 pixels of padding on both sides.
    label->resize(page.width() + 24, page.height() + 24);
    return label;
}

GALLERY_SCREEN("capture-photo-no-camera")
{
    QTemporaryDir dir;
    auto *dlg = new TfrmCapturePhoto(dir.filePath(QStringLiteral("Capture.BMP")));
    dlg->StartCamera();
    return dlg;
}

GALLERY_SCREEN("capture-photo")
{
    auto s = workStudio();
    auto *dlg = new TfrmCapturePhoto(s->dir.filePath(QStringLiteral("Capture.BMP")));
    gallery::keepAlive(dlg, s);
    // A frame as the camera shows it.
    const QImage img = QImage(s->photos.value(4)).scaled(640, 480).convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(img.size(), QVideoFrameFormat::Format_BGRX8888));
    frame.map(QVideoFrame::WriteOnly);
    // Copied line by line, because a frame's line may be longer than the 640 x 4 = 2560 bytes of
    // picture data. The frame must be mapped for writing before bits() is used and unmapped before
    // it is shown.
    for (int y = 0; y < img.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), img.constScanLine(y), size_t(img.width()) * 4);
    frame.unmap();
    dlg->videoSink()->setVideoFrame(frame);
    return dlg;
}

GALLERY_SCREEN("work-edit-member-card-password")
{
    // A studio with IC cards and consumption passwords: the card buttons beside the
    // number, the member's password state and its button under the panel.
    auto s = workStudio();
    // Options and reader state are set before the editor is created, so it starts with card and
    // password use turned on.
    s->options->SetOption(QStringLiteral("ICCard"), QStringLiteral("True"), true);
    s->options->SetOption(QStringLiteral("UseSalePassword"), QStringLiteral("True"), true);
    s->ctx.cardReaderReady = true;
    // Stored enciphered, and before the member is looked up, so the panel loads a member who
    // already has a password.
    s->db->ExecuteSql(QStringLiteral("UPDATE U_Member SET [Password] = '%1' WHERE ID = 1").arg(EncipherText(QStringLiteral("1234"))));
    TfrmWorkEdit *ed = editor(s, OrderStage::Reserve);
    ed->fastQuery->PresetQuery(QStringLiteral("U_Member.VIPNO"), 0, QStringLiteral("8001"));
    ed->FindOrder(QStringLiteral(" AND U_Member.VIPNO = '8001'"));
    ed->waitForLoad();
    return ed;
}
