// The order editor on a real database, driven offscreen as a desk would use it:
// book an order for a member, take and select photos, refusals with their exact
// messages, the package choice that keeps a schedule, and the order list's editor.
#include "orders/ProductStudio.h"
#include "orders/OrderLineModel.h"
#include "orders/OrderPhotoModel.h"
#include "orders/OrderShootModel.h"
#include "orders/PhotoThumbnails.h"
#include "orders/TfrmSaleList.h"
#include "orders/TfrmSelectProduct.h"
#include "orders/TfrmWorkEdit.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "foundation/MessageBoxes.h"
#include "members/TfrmCapturePhoto.h"
#include "members/TfrmVIPTypePicker.h"
#include <QTreeWidget>
#include <QEventLoop>
#include <QTimer>
#include "foundation/StoredTextCipher.h"
#include "members/TfrmSalePasswordEdit.h"
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

using namespace tyke;

namespace {

// The database tests share these two ids. The album is on sale by itself, and the package contains
// one item with the same code, CP01, so a booked order shows the two side by side.
constexpr qint64 kAlbum = 501;
constexpr qint64 kPackage = 601;

// Fixture that gives each test the same small shop: emptied order and member tables, one album,
// one package and a stopped clock. Declare it before the editors that use it, so that they are
// destroyed before the database and the photo folder they work on.
struct WorkStudio : test::ProductStudio {
    QTemporaryDir photos;
    explicit WorkStudio(const QString &file = {}) : test::ProductStudio(file)
    {
        // Emptying these tables lets the tests count rows outright: one U_Member row at the end of
        // a test means that the test itself added it.
        for (const char *table : {"U_Member", "U_Sale", "U_SaleD", "U_SaleP", "U_Photo", "U_CashIn", "U_Point", "R_Point", "U_ProductD"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The switches are stored as the texts True and False. The consumption password test turns
        // UseSalePassword on again before it creates the editor that needs it.
        for (const char *key : {"InspectSale", "InspectPoint", "InspectCashIn", "InspectMember", "UseSalePassword"})
            setOption(key, QStringLiteral("False"));
        // With the connection's clock stopped at 15 June 2026, 10:00, the reservation dates used
        // below, 20 June and 1 July, stay in its future whenever the tests run.
        t.db().connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        // Price 880 and stock 10 are the figures later checks build on: selling one extra album
        // leaves 9.
        addProduct(kAlbum, QStringLiteral("杂志相册"), 0, QStringLiteral("Code, Unit, Price, InPrice, Stocks, [Number]"),
                   QStringLiteral("'CP01', '本', 880, 300, -1, 10"));
        // The package costs 2000 and has Growing 3, which the tests expect to see as three shoot
        // rows once it is chosen.
        t.exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Price, InPrice, Package, Growing) "
                              "VALUES (%1, 0, '百天套系', 2000, 600, -1, 3)").arg(kPackage));
        // The package's one item is priced 880 too, but the order total must not count it on top
        // of the package's 2000.
        t.exec(QStringLiteral("INSERT INTO U_ProductD (ID, Closed, MasterID, Code, Name, Unit, Price, [Number]) "
                              "VALUES (11, 0, %1, 'CP01', '杂志相册', '本', 880, 1)").arg(kPackage));
    }
    // Returns a path inside the temporary folder and writes a plain 320 by 240 JPEG there, unless
    // exists is false, in which case the path names a file that was never created. A failed write
    // is recorded as a test failure, yet the path is still returned.
    QString photo(const char *name, bool exists = true)
    {
        const QString p = photos.filePath(QLatin1String(name));
        if (exists) {
            QImage img(320, 240, QImage::Format_RGB32);
            img.fill(QColor(90, 140, 200));
            EXPECT_TRUE(img.save(p, "JPG"));
        }
        return p;
    }
    // The argument is pasted straight after FROM, so it is a table name with an optional WHERE
    // clause, as in "U_SaleP WHERE MasterID = 5".
    int count(const QString &fromWhere) { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + fromWhere).toInt(); }
};

// Finds a package by id, because packageChosen() takes a position in the editor's list and that
// position depends on what the list was filled with. Gives -1 if the id is not listed.
int packageIndex(TfrmWorkEdit &ed, qint64 id)
{
    for (int i = 0; i < ed.packages().size(); ++i)
        if (ed.packages()[i].id == id)
            return i;
    return -1;
}

// Reads the shoot captions through the model, as the grid does, so a model out of step with the
// order would show up here.
QStringList captions(TfrmWorkEdit &ed)
{
    QStringList out;
    for (int r = 0; r < ed.shoots()->rowCount(); ++r)
        out << ed.shoots()->index(r, OrderShootModel::Caption).data().toString();
    return out;
}

// The album chosen in the product picker, as a person would pick it.
void pickAlbum(TfrmWorkEdit &ed)
{
    // The hook takes the place of running the dialog, and its result says whether a product was
    // picked. The code must match exactly one product; no match or several count as no choice.
    ed.productSelectRun = [](TfrmSelectProduct &dlg) { return dlg.lookUp(QStringLiteral("CP01")) == 1 && dlg.hasSelection(); };
    // actSelect works on the current tab: products here, picture files on shtTakePic. The tab
    // therefore has to be switched before the action is triggered, and it stays on shtProduct
    // afterwards.
    ed.pgWork->setCurrentWidget(ed.shtProduct);
    ed.actSelect->trigger();
}

// A booked order: member typed, package chosen, an extra album, a date for the first shoot.
void book(TfrmWorkEdit &ed, const QString &code)
{
    ed.edtName->setText(QStringLiteral("李娜"));
    ed.edtMobile->setText(QStringLiteral("13900001111"));
    ed.edtCode->setText(code);
    // The package comes before the date because choosing one replaces the shoot rows; a date
    // entered earlier would be lost or would raise a question.
    ed.packageChosen(packageIndex(ed, kPackage), true);
    pickAlbum(ed);
    ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::ReserveDate),
                         QDateTime(QDate(2026, 6, 20), QTime(9, 30)), Qt::EditRole);
    // Payable 2500 less 500 paid now leaves 2000 open. The agreed 2500 is deliberately not the
    // standard 2880, so the two amounts can't be confused in a check.
    ed.edtAccountPayable->setText(QStringLiteral("2500"));
    ed.edtCashin->setText(QStringLiteral("500"));
    // setText() does not send the signals of a person's typing, such as editingFinished, so the
    // sums are brought up to date by hand.
    ed.recalcPayments();
}

// The pictures of every row asked for, as a view asks for the rows it shows, then decoded.
void waitForPictures(TfrmWorkEdit &ed)
{
    // Asking for the decoration is what requests a picture; the returned value is of no interest
    // yet. After the decoding is done, one round of the event loop lets queued updates reach the
    // model.
    OrderPhotoModel &raw = *ed.rawPhotos();
    for (int r = 0; r < raw.rowCount(); ++r)
        raw.index(r, OrderPhotoModel::RawPicture).data(Qt::DecorationRole);
    ed.thumbnails()->waitForAll();
    QCoreApplication::processEvents();
}

// The searches an editor applied, in order (true: read), with a wait that keeps
// the window's event loop turning as a person's session would.
struct LoadSpy {
    // One entry for each orderLoaded signal, so the size tells how many searches were applied and
    // the last entry how the newest one ended.
    QList<bool> results;
    bool busyWhenTold = false;   // the editor said it had loaded while still busy
    explicit LoadSpy(TfrmWorkEdit &ed)
    {
        // The editor is the connection's context, so the link lasts as long as the editor does and
        // not as long as the spy. The spy's address is captured: don't copy it, and let no search
        // finish after it is gone.
        QObject::connect(&ed, &TfrmWorkEdit::orderLoaded, &ed, [this, &ed](bool ok) {
            results << ok;
            // Once set, the flag stays set, so a single early signal among several loads is still
            // seen at the end of the test.
            busyWhenTold = busyWhenTold || ed.isLoading() || !ed.btnSave->isEnabled();
        });
    }
    // Waits for the next result, not for one that has already arrived, and returns false if none
    // comes in time. Call it after starting a search and before letting events run in between.
    bool wait(int timeoutMs)
    {
        const qsizetype before = results.size();
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The timer also wakes the loop below: WaitForMoreEvents sleeps until something happens,
        // so without a timeout event a search that never answers would hang the test.
        timer.start(timeoutMs);
        while (results.size() == before && timer.isActive())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        return results.size() > before;
    }
};

} // namespace

// Follows one booking from the form to the tables and back to an empty form. The checks before the
// save cover what the editor works out; those after it cover the member, order, shoots, items,
// stock and points written together.
TEST(TfrmWorkEdit, AReservationBooksTheOrderInOneSaveAndStartsAgainEmpty)
{
    WorkStudio s;
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    // The reservation stage has no use for photos, so their two tabs are hidden from the start.
    EXPECT_FALSE(ed.pgWork->isTabVisible(int(WorkTab::RawPhotos)));
    EXPECT_FALSE(ed.pgWork->isTabVisible(int(WorkTab::Selection)));
    EXPECT_EQ(captions(ed), QStringList{QStringLiteral("自选拍摄")});
    book(ed, QStringLiteral("YY001"));
    EXPECT_EQ(captions(ed), (QStringList{QStringLiteral("第1次拍摄"), QStringLiteral("第2次拍摄"), QStringLiteral("第3次拍摄")}));
    // Two items: the one that came with the package and the album picked besides it.
    ASSERT_EQ(ed.lines()->rowCount(), 2);
    // 2000 for the package plus 880 for the extra album; the package's own album adds nothing.
    EXPECT_EQ(ed.edtStandardMoney->text(), QStringLiteral("2880.00"));
    EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("50"));
    // 2500 payable less 500 paid.
    EXPECT_EQ(ed.edtNonPayment->text(), QStringLiteral("2000.00"));

    ed.actSave->trigger();
    // Compares the whole text shown, so an additional warning would fail here as well as a missing
    // success message.
    EXPECT_EQ(s.msgs.all(), QStringLiteral("数据保存成功。"));
    const qint64 member = s.t.scalar(QStringLiteral("SELECT ID FROM U_Member WHERE Name = '李娜'")).toLongLong();
    ASSERT_GT(member, 0);
    const qint64 order = s.t.scalar(QStringLiteral("SELECT ID FROM U_Sale WHERE Code = 'YY001'")).toLongLong();
    ASSERT_GT(order, 0);
    // The member did not exist before, so the order must carry the id that the same save gave to
    // the new member.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT NameID FROM U_Sale WHERE ID = %1").arg(order)).toLongLong(), member);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Package FROM U_Sale WHERE ID = %1").arg(order)).toString(), QStringLiteral("百天套系"));
    // U_SaleD holds the shoots, three for this package, and U_SaleP holds the items, two here.
    // Both point to the order through MasterID.
    EXPECT_EQ(s.count(QStringLiteral("U_SaleD WHERE MasterID = %1").arg(order)), 3);
    EXPECT_EQ(s.count(QStringLiteral("U_SaleP WHERE MasterID = %1").arg(order)), 2);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT MIN(ReserveDate) FROM U_SaleD WHERE MasterID = %1").arg(order)).toDateTime(),
              QDateTime(QDate(2026, 6, 20), QTime(9, 30)));
    // Both items carry code CP01, yet the stock goes from 10 to 9 and not to 8.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT [Number] FROM U_Product WHERE ID = %1").arg(kAlbum)).toDouble(), 9.0)
        << "the extra album left the stock";
    // The 50 points shown on the form before the save are now credited to the member.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Point FROM U_Member WHERE ID = %1").arg(member)).toDouble(), 50.0);

    // Reset: an empty member with sex empty, no introducer, one "自选拍摄" row, no items.
    EXPECT_TRUE(ed.edtName->text().isEmpty());
    EXPECT_TRUE(ed.cmbSex->currentText().isEmpty());
    EXPECT_TRUE(ed.edtIntroducer->text().isEmpty());
    EXPECT_TRUE(ed.edtCode->text().isEmpty());
    EXPECT_EQ(captions(ed), QStringList{QStringLiteral("自选拍摄")});
    EXPECT_EQ(ed.lines()->rowCount(), 0);
    EXPECT_EQ(ed.edtPackage->currentText(), QStringLiteral("自选"));
    // Id 0 marks an order not yet stored, so the next save adds a new one and does not overwrite
    // YY001.
    EXPECT_EQ(ed.order().id, 0);
}

// Each case is complete except for one fault, so the message can only come from the check for that
// fault. The exact text matters, as it tells the desk which field to fill in.
TEST(TfrmWorkEdit, RefusalsNameTheFieldAndWriteNothing)
{
    WorkStudio s;
    TfrmWorkEdit ed(s.ctx, OrderStage::List);
    // Counted before the DUP1 row is inserted, which is why the final check expects one more than
    // this number.
    const int before = s.count(QStringLiteral("U_Sale"));
    struct Case {
        const char *name, *code;
        bool item;
        const char *message;
    };
    // Written by plain SQL so that the code is taken without depending on the editor's own save.
    s.t.exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, NameID) VALUES (77, 0, 'DUP1', 0)"));
    // The blank code is a single space, which must count as empty. A1 can be used three times
    // because none of these saves succeeds.
    const Case cases[] = {
        {"", "A1", true, "请录入 会员姓名 。"},
        {"李娜", " ", true, "请录入 单号 。"},
        {"李娜", "A1", false, "请录入 消费明细 。"},
        {"李娜", "DUP1", true, "单号重复。"},
    };
    for (const Case &c : cases) {
        // Without the reset an item picked in an earlier case would still be there, and the case
        // without items would not be refused.
        ed.ResetOrderEditor();
        s.msgs.shown.clear();
        ed.edtName->setText(QString::fromUtf8(c.name));
        ed.edtCode->setText(QString::fromUtf8(c.code));
        if (c.item)
            pickAlbum(ed);
        EXPECT_FALSE(ed.SaveOrder());
        EXPECT_EQ(s.msgs.all(), QString::fromUtf8(c.message));
        EXPECT_EQ(ed.edtName->text(), QString::fromUtf8(c.name)) << "the form stays as it was";
    }
    // The only added order is DUP1. No member may be left behind either, even where the name was
    // good and the save failed on the code or the items.
    EXPECT_EQ(s.count(QStringLiteral("U_Sale")), before + 1);
    EXPECT_EQ(s.count(QStringLiteral("U_Member")), 0);
}

// The shoot rows belong to the package, so a change of package throws their dates away. The test
// takes the three ways this can go: same entry, change refused, change confirmed.
TEST(TfrmWorkEdit, ThePackageChoiceKeepsTheScheduleUnlessAChangeIsConfirmed)
{
    WorkStudio s;
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    const QDateTime when(QDate(2026, 7, 1), QTime(14, 0));
    ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::ReserveDate), when, Qt::EditRole);
    // The same entry again asks nothing and keeps the date.
    ed.packageChosen(0, true);
    EXPECT_TRUE(s.msgs.asked.isEmpty());
    EXPECT_EQ(ed.order().shoots.value(0).reserveDate, when);
    // Another package asks; No keeps the schedule and the pick list's entry.
    s.msgs.answer = false;
    // By now the pick list may already point to the new package, so a No has to put its old entry
    // back as well as leave the shoots alone.
    ed.packageChosen(packageIndex(ed, kPackage), true);
    EXPECT_EQ(s.msgs.asked.size(), 1);
    EXPECT_EQ(ed.order().shoots.size(), 1);
    EXPECT_EQ(ed.order().shoots.value(0).reserveDate, when);
    EXPECT_EQ(ed.edtPackage->currentText(), QStringLiteral("自选"));
    // Yes replaces it.
    s.msgs.answer = true;
    ed.packageChosen(packageIndex(ed, kPackage), true);
    // One dated row becomes three undated ones: the old date is not carried over to the first new
    // shoot.
    EXPECT_EQ(ed.order().shoots.size(), 3);
    EXPECT_FALSE(ed.order().shoots[0].reserveDate.isValid());
    EXPECT_EQ(ed.edtPackage->currentText(), QStringLiteral("百天套系"));
}

// Photos are attached in one editor and picked in another, so that what the second one shows can
// only have come from the database. The third file does not exist, to prove that a lost file costs
// the picture but not the photo's row.
TEST(TfrmWorkEdit, SelectionLoadsEveryPhotoAMissingOneTooAndSavesTheTicks)
{
    WorkStudio s;
    qint64 order = 0;
    const QString a = s.photo("a.jpg"), b = s.photo("b.jpg"), gone = s.photo("gone.jpg", false);
    {
        TfrmWorkEdit take(s.ctx, OrderStage::TakePhotos);
        EXPECT_EQ(take.pgWork->currentWidget(), take.shtTakePic);
        EXPECT_FALSE(take.pgWork->isTabVisible(int(WorkTab::Selection)));
        book(take, QStringLiteral("PZ001"));
        // Takes the place of the file dialog. The order of the paths matters: later checks address
        // the photos by row, with the missing one last.
        take.pictureFilesRun = [&](const QString &) { return QStringList{a, b, gone}; };
        // book() leaves the product tab in front, where the same action would pick a product.
        take.pgWork->setCurrentWidget(take.shtTakePic);
        take.actSelect->trigger();
        EXPECT_EQ(take.rawPhotos()->rowCount(), 3);
        ASSERT_TRUE(take.SaveOrder());
        order = s.t.scalar(QStringLiteral("SELECT ID FROM U_Sale WHERE Code = 'PZ001'")).toLongLong();
        EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(order)), 3);
    }

    TfrmWorkEdit ed(s.ctx, OrderStage::SelectPhotos);
    EXPECT_EQ(ed.pgWork->currentWidget(), ed.shtSelectPic);
    // The argument is a condition added to the editor's own query, hence the leading AND. True
    // means only that the search has started; the order is there after waitForLoad().
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'PZ001'")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    EXPECT_EQ(ed.order().id, order);
    ASSERT_EQ(ed.rawPhotos()->rowCount(), 3) << "a missing file still loads its row";
    // The text for a missing file and the decoded picture are known only after the files have been
    // tried, so this has to come before the checks below.
    waitForPictures(ed);
    OrderPhotoModel &raw = *ed.rawPhotos();
    const int goneRow = 2;
    EXPECT_EQ(raw.index(goneRow, OrderPhotoModel::RawName).data().toString(), gone);
    EXPECT_EQ(raw.index(goneRow, OrderPhotoModel::RawPicture).data().toString(), QStringLiteral("文件不存在"));
    EXPECT_FALSE(raw.index(0, OrderPhotoModel::RawPicture).data(Qt::DecorationRole).isNull()) << "a real file shows its picture";

    // Ticking goes through the check state role, as a click in the grid would. The ticks on b and
    // the missing file make up the selection in that order.
    raw.setData(raw.index(1, OrderPhotoModel::RawSelected), Qt::Checked, Qt::CheckStateRole);
    raw.setData(raw.index(goneRow, OrderPhotoModel::RawSelected), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(ed.selection()->rowCount(), 2);
    ed.pgWork->setCurrentWidget(ed.shtSelectPic);
    // Row 1 of the selection is the second ticked photo, the missing one, not row 1 of the full
    // photo list.
    ed.tvSelect->setCurrentIndex(ed.selection()->index(1, 0));
    // On the selection tab, deleting takes away the tick and not the photo: the order still has 3
    // photos, of which 1 is selected.
    ed.actDel->trigger();
    EXPECT_EQ(ed.selection()->rowCount(), 1);
    EXPECT_EQ(ed.lblSelectionCount->text(), QStringLiteral("共 3 张，已选 1 张"));
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(order)), 3);
    // The photo left selected is b, and the count that follows makes sure that the scalar did not
    // simply hit the first of several rows.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Name FROM U_Photo WHERE SaleID = %1 AND Selected <> 0").arg(order)).toString(), b);
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1 AND Selected <> 0").arg(order)), 1);

    // The photo grids hand only picture files to the desktop.
    QStringList opened;
    // Records what would be handed to the desktop, with a prefix where a folder is meant, so that
    // nothing is really opened.
    ed.openPhotoRun = [&](const QString &path, bool folder) { opened << (folder ? QStringLiteral("folder:") : QString()) + path; };
    // Saving starts the editor afresh, so the order is loaded again to have photo rows to click
    // on.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'PZ001'")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    // Three double clicks give two entries: the picture of a.jpg opens the file, the picture of a
    // missing file does nothing, and the name column asks for the folder even though the file is
    // gone.
    emit ed.tvPic->doubleClicked(ed.rawPhotos()->index(0, OrderPhotoModel::RawPicture));
    emit ed.tvPic->doubleClicked(ed.rawPhotos()->index(goneRow, OrderPhotoModel::RawPicture));
    emit ed.tvPic->doubleClicked(ed.rawPhotos()->index(goneRow, OrderPhotoModel::RawName));
    EXPECT_EQ(opened, (QStringList{a, QStringLiteral("folder:") + gone}));
}

// At this stage a search brings back the member and not the earlier order. The photos of that
// order must neither show up in the new one nor be touched when it is saved.
TEST(TfrmWorkEdit, TheReservationNeitherLoadsNorSavesPhotos)
{
    WorkStudio s;
    const QString a = s.photo("a.jpg");
    {
        TfrmWorkEdit take(s.ctx, OrderStage::TakePhotos);
        book(take, QStringLiteral("PZ002"));
        take.pictureFilesRun = [&](const QString &) { return QStringList{a}; };
        take.pgWork->setCurrentWidget(take.shtTakePic);
        take.actSelect->trigger();
        ASSERT_TRUE(take.SaveOrder());
    }
    const qint64 first = s.t.scalar(QStringLiteral("SELECT ID FROM U_Sale WHERE Code = 'PZ002'")).toLongLong();

    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    // Only one member has this name, since book() ran once in this test, so the search is
    // unambiguous.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.Name = '李娜'")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    EXPECT_GT(ed.order().member.id, 0);
    // With id 0 the save adds an order; had the old id been kept, it would overwrite PZ002.
    EXPECT_EQ(ed.order().id, 0) << "the reservation starts a new order for the member";
    EXPECT_EQ(ed.edtName->text(), QStringLiteral("李娜"));
    EXPECT_TRUE(ed.order().photos.isEmpty());
    ed.edtCode->setText(QStringLiteral("YY002"));
    pickAlbum(ed);
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    const qint64 second = s.t.scalar(QStringLiteral("SELECT ID FROM U_Sale WHERE Code = 'YY002'")).toLongLong();
    // The new order has no photos and the old one still has its one, so the save neither copied
    // nor moved it.
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(second)), 0);
    EXPECT_EQ(s.count(QStringLiteral("U_Photo WHERE SaleID = %1").arg(first)), 1);
    EXPECT_EQ(s.count(QStringLiteral("U_Member")), 1) << "the found member was kept, not added again";
}

// Goes through the list as a desk would: select a row, edit it, close the page, start a new order.
// The editor arrives through a signal, as the list creates it itself.
TEST(TfrmSaleList, NewAndEditOpenTheOrderEditorInAPage)
{
    WorkStudio s;
    {
        TfrmWorkEdit ed(s.ctx, OrderStage::List);
        book(ed, QStringLiteral("LB001"));
        ASSERT_TRUE(ed.SaveOrder());
    }
    TfrmSaleList list(s.ctx);
    // The list fills in the background; its row count means nothing until this returns.
    list.master()->model()->waitUntilComplete();
    ASSERT_EQ(list.master()->model()->rowCount(), 1) << "today's orders";
    EXPECT_TRUE(list.actNewMaster->isEnabled());
    // Editing acts on the current row, so one has to be chosen first.
    list.master()->view()->setCurrentIndex(list.master()->model()->index(0, 0));
    EXPECT_TRUE(list.actEditMaster->isEnabled());

    TfrmWorkEdit *opened = nullptr;
    // The lambda writes to a local variable, so the signal must not come after the test has left
    // this scope.
    QObject::connect(&list, &TfrmSaleList::workEditOpened, [&](TfrmWorkEdit *e) { opened = e; });
    list.actEditMaster->trigger();
    ASSERT_TRUE(opened);
    // The signal hands over the editor while its search may still be running, so the fields are
    // read only after the wait.
    ASSERT_TRUE(opened->waitForLoad(10000));
    EXPECT_EQ(opened->stage(), OrderStage::List);
    EXPECT_EQ(opened->edtCode->text(), QStringLiteral("LB001"));
    EXPECT_EQ(opened->lines()->rowCount(), 2);
    EXPECT_EQ(opened->edtPackage->currentText(), QStringLiteral("百天套系"));

    // One order page at a time: the editor's page is closed before a new order.
    s.host.ClosePage(opened->parentWidget());
    opened = nullptr;
    list.actNewMaster->trigger();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->edtCode->text().isEmpty());
    EXPECT_EQ(opened->order().id, 0);
    EXPECT_EQ(s.pages.count(), 1);
}

// The captured picture lives only in the editor until the save. The test looks at the stored
// column before and after, and also at a capture dialog closed without a picture.
TEST(TfrmWorkEdit, ACapturedPortraitIsTheMembersPhotoOnlyOnceSaved)
{
    WorkStudio s;
    const qint64 member = s.addMember(QStringLiteral("王芳"));
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.ID = %1").arg(member)));
    ASSERT_TRUE(ed.waitForLoad(10000));
    // Closed without capturing: nothing changes.
    setModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    // The runner installed above answers in place of showing a dialog, so the action returns at
    // once with Rejected.
    ed.actCapture->trigger();
    EXPECT_FALSE(ed.order().member.photoChanged);
    // A frame arrives and is captured, as from a camera.
    setModalRunner([](QDialog &d) {
        // The runner is called for whatever dialog comes up, so anything other than the capture
        // window is turned down and not driven by mistake.
        auto *cap = qobject_cast<TfrmCapturePhoto *>(&d);
        if (!cap)
            return int(QDialog::Rejected);
        // A 40 by 30 frame, a size small enough to recognise in the stored picture.
        QVideoFrame frame(QVideoFrameFormat(QSize(40, 30), QVideoFrameFormat::Format_XRGB8888));
        // The pixels can be written only while the frame is mapped, and it is unmapped before the
        // sink gets it. mappedBytes covers the full plane, including any padding at the row ends.
        frame.map(QVideoFrame::WriteOnly);
        memset(frame.bits(0), 0x80, size_t(frame.mappedBytes(0)));
        frame.unmap();
        // The frame has to reach the sink before the capture is triggered, otherwise there is
        // nothing to take.
        cap->videoSink()->setVideoFrame(frame);
        cap->actCapture->trigger();
        return int(QDialog::Accepted);
    });
    ed.actCapture->trigger();
    setModalRunner({});
    EXPECT_TRUE(ed.order().member.photoChanged);
    EXPECT_TRUE(s.t.scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = %1").arg(member)).isNull())
        << "nothing is written before the save";
    ed.edtCode->setText(QStringLiteral("PT001"));
    pickAlbum(ed);
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    const QByteArray stored = s.t.scalar(QStringLiteral("SELECT Photo FROM U_Member WHERE ID = %1").arg(member)).toByteArray();
    // Decoding the stored bytes shows that a real image was written, and its size that it is the
    // captured frame.
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(40, 30));
}

// A typed card number can be free, another member's main number, or one of another member's
// secondary cards. The last two are tried here: the first is refused, the second makes that member
// the introducer and is used up by the save.
TEST(TfrmWorkEdit, ACardNumberOfAnotherMemberIsRefusedAndASecondaryCardIsTakenIntoUseBySave)
{
    WorkStudio s;
    s.addMember(QStringLiteral("张三"), 0, QStringLiteral(", VIPNO"), QStringLiteral(", '8001'"));
    // Intro keeps the secondary cards as a list in which each number ends with a comma, so taking
    // 9001 out of "9001,9002," leaves "9002,".
    const qint64 owner = s.addMember(QStringLiteral("李四"), 0, QStringLiteral(", VIPNO, Intro, IntroducerIDs"),
                                     QStringLiteral(", '8002', '9001,9002,', ','"));
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    ed.edtName->setText(QStringLiteral("王五"));
    ed.edtVIPNO->setText(QStringLiteral("8001"));
    // Setting the text does not count as finishing the edit, so the signal that starts the card
    // check is sent by hand.
    emit ed.edtVIPNO->editingFinished();
    EXPECT_EQ(s.msgs.all(), QStringLiteral("系统中已经存在相同的会员卡号"));

    s.msgs.shown.clear();
    s.msgs.answer = true;
    ed.edtVIPNO->setText(QStringLiteral("9001"));
    emit ed.edtVIPNO->editingFinished();
    // Exactly one question, which names the owner of the card, so that the desk can see whose card
    // it is before saying yes.
    ASSERT_EQ(s.msgs.asked.size(), 1);
    EXPECT_TRUE(s.msgs.asked[0].contains(QStringLiteral("李四")));
    EXPECT_EQ(ed.edtIntroducer->text(), QStringLiteral("李四"));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Intro FROM U_Member WHERE ID = %1").arg(owner)).toString(), QStringLiteral("9001,9002,"))
        << "nothing is written before the save";
    ed.edtCode->setText(QStringLiteral("FK001"));
    pickAlbum(ed);
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    // Only the used card is gone from the owner's list, and the new member's row points to the
    // owner.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Intro FROM U_Member WHERE ID = %1").arg(owner)).toString(), QStringLiteral("9002,"));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT IntroducerID FROM U_Member WHERE Name = '王五'")).toLongLong(), owner);
}

// Choosing a card type fills in its values. The same type is given to a new and to a stored
// member, and the balance is the one value that must differ: 1000 for the first, still 50 for the
// second.
TEST(TfrmWorkEdit, ACardTypeBringsItsValuesButAnExistingMembersBalanceStays)
{
    WorkStudio s;
    // The checks below find these numbers again as discount 90, times 365 and balance 1000.
    const qint64 type = s.addType(QStringLiteral("金卡"), 0, QStringLiteral("90, 365, 1000, NULL"));
    const qint64 member = s.addMember(QStringLiteral("王芳"), 0, QStringLiteral(", Account"), QStringLiteral(", 50"));
    // Looks through the top level of the tree for the type by name and accepts only if the picker
    // then reports the expected id. A wrong or missing choice becomes a cancel, and the checks on
    // the fields fail.
    auto pickType = [type](QDialog &d) {
        auto *picker = qobject_cast<TfrmVIPTypePicker *>(&d);
        if (!picker)
            return int(QDialog::Rejected);
        for (int i = 0; i < picker->tree()->topLevelItemCount(); ++i)
            if (picker->tree()->topLevelItem(i)->text(0) == QStringLiteral("金卡"))
                picker->tree()->setCurrentItem(picker->tree()->topLevelItem(i));
        return picker->chosen() && picker->chosen()->id == type ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    setModalRunner(pickType);
    TfrmWorkEdit fresh(s.ctx, OrderStage::Reserve);
    // The picker is opened by the action embedded in the type field; the test relies on it being
    // the first one.
    fresh.edtVIPType->actions().first()->trigger();
    EXPECT_EQ(fresh.edtVIPType->text(), QStringLiteral("金卡"));
    EXPECT_EQ(fresh.edtAccount->text(), QStringLiteral("1000")) << "a new member starts with the type's stored value";
    EXPECT_EQ(fresh.edtDiscount->text(), QStringLiteral("90"));

    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.ID = %1").arg(member)));
    ASSERT_TRUE(ed.waitForLoad(10000));
    ed.edtVIPType->actions().first()->trigger();
    setModalRunner({});
    EXPECT_EQ(ed.edtVIPType->text(), QStringLiteral("金卡"));
    // The type's other values do arrive, so the unchanged balance is not merely a sign that the
    // choice was ignored.
    EXPECT_EQ(ed.edtTimes->text(), QStringLiteral("365"));
    EXPECT_EQ(ed.edtAccount->text(), QStringLiteral("50")) << "an existing member's balance is not set by a type";
}

// Covers the life of a background search: started, overtaken by a newer one, dropped by a reset,
// and failed. In each case the form must end in a state that matches the last thing asked for.
TEST(TfrmWorkEdit, ASearchIsReadOffTheWindowsThreadAndOnlyTheNewestIsApplied)
{
    // Declared before the studio so that the folder is removed only after the database in it has
    // been closed.
    QTemporaryDir file;
    WorkStudio s(file.filePath(QStringLiteral("Tykeshot.db")));
    {
        TfrmWorkEdit ed(s.ctx, OrderStage::List);
        book(ed, QStringLiteral("AS001"));
        ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
        // book() types the first member again, so name and mobile are replaced before the save to
        // give AS002 a member of its own.
        book(ed, QStringLiteral("AS002"));
        ed.edtName->setText(QStringLiteral("王芳"));
        ed.edtMobile->setText(QStringLiteral("13900002222"));
        ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    }
    s.msgs.shown.clear();
    TfrmWorkEdit ed(s.ctx, OrderStage::List);
    // The checks that follow make sense only if the search does not run within the call, so the
    // test stops here if it would.
    ASSERT_TRUE(ed.searchesOffThread());
    LoadSpy loaded(ed);

    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'AS001'")));
    // The call returns at once: the form is empty and busy, the query bar free.
    EXPECT_TRUE(ed.isLoading());
    EXPECT_TRUE(ed.edtCode->text().isEmpty());
    EXPECT_FALSE(ed.edtName->isEnabled());
    EXPECT_FALSE(ed.btnSave->isEnabled());
    EXPECT_TRUE(ed.fastQuery->isEnabled());
    // The refusal must also be silent: the read failure further down is expected as the first
    // message since the list was cleared.
    EXPECT_FALSE(ed.SaveOrder()) << "the half-reset form of a search is never saved";
    EXPECT_EQ(s.count(QStringLiteral("U_Sale")), 2);

    // A newer search before the first arrives: only the newer one is applied.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'AS002'")));
    ASSERT_TRUE(loaded.wait(10000));
    // The first result may be followed by a late one from the overtaken search. Waiting and
    // turning the event loop once more gives it the chance to appear before the count is taken.
    ASSERT_TRUE(ed.waitForLoad(10000));
    QCoreApplication::processEvents();
    ASSERT_EQ(loaded.results.size(), 1);
    EXPECT_TRUE(loaded.results.first());
    EXPECT_EQ(ed.edtCode->text(), QStringLiteral("AS002"));
    EXPECT_EQ(ed.edtName->text(), QStringLiteral("王芳"));
    EXPECT_EQ(ed.lines()->rowCount(), 2);
    EXPECT_FALSE(ed.isLoading());
    EXPECT_TRUE(ed.edtName->isEnabled());
    EXPECT_TRUE(ed.btnSave->isEnabled());

    // Starting afresh drops a search still on its way.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.Code = 'AS001'")));
    // The reset ends the busy state at once, without waiting for the search. The count staying at
    // 1 shows that its result was thrown away when it came.
    ed.ResetOrderEditor();
    EXPECT_FALSE(ed.isLoading());
    ASSERT_TRUE(ed.waitForLoad(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.results.size(), 1);
    EXPECT_TRUE(ed.edtCode->text().isEmpty());

    // A search that cannot be read says so and leaves the editor empty.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Sale.NoSuchColumn = 1")));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(loaded.results.last());
    EXPECT_EQ(s.msgs.shown.value(0), QStringLiteral("获取数据失败。请关闭系统稍候再试。"));
    EXPECT_TRUE(ed.edtName->text().isEmpty());
    EXPECT_TRUE(ed.edtName->isEnabled());
    EXPECT_FALSE(loaded.busyWhenTold) << "an applied search can be saved at once";
}

// Follows one member's password through first setting, change and plain checking. Three dialog
// modes take part, and the hook is replaced for each part so that it fills in only what that mode
// needs.
TEST(TfrmWorkEdit, TheConsumptionPasswordIsSetForANewMemberChangedForAStoredOneAndSavedEnciphered)
{
    WorkStudio s;
    {
        TfrmWorkEdit off(s.ctx, OrderStage::Reserve);
        // The editor is never shown, so isVisible() would be false in any case; isVisibleTo() asks
        // whether the button would appear with its window.
        EXPECT_FALSE(off.btnPassword->isVisibleTo(&off)) << "no password in use";
    }
    s.setOption("UseSalePassword", QStringLiteral("True"));
    // The default is stored enciphered, like the members' own passwords.
    s.setOption("DefaultSalePassword", EncipherText(QStringLiteral("8888")));
    TfrmWorkEdit ed(s.ctx, OrderStage::Reserve);
    EXPECT_TRUE(ed.btnPassword->isVisibleTo(&ed));
    EXPECT_EQ(ed.lblPassword->text(), QStringLiteral("默认密码"));
    EXPECT_EQ(ed.btnPassword->text(), QStringLiteral("设置密码"));

    // A new member sets a first password; it is kept until the save.
    QStringList modes;
    // Records the mode of each dialog, then fills in both fields and lets the dialog's own check
    // decide whether the entry is accepted.
    ed.salePasswordRun = [&](TfrmSalePasswordEdit &dlg) {
        modes << QString::number(int(dlg.mode()));
        dlg.newEdit()->setText(QStringLiteral("1357"));
        dlg.retypeEdit()->setText(QStringLiteral("1357"));
        return dlg.validate();
    };
    book(ed, QStringLiteral("MM001"));
    ed.btnPassword->click();
    EXPECT_EQ(modes, QStringList{QStringLiteral("0")});
    EXPECT_EQ(ed.lblPassword->text(), QStringLiteral("已修改，保存后生效"));
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    const QString first = s.t.scalar(QStringLiteral("SELECT [Password] FROM U_Member WHERE Name = '李娜'")).toString();
    // The stored text must differ from what was typed and still give it back when deciphered.
    EXPECT_NE(first, QStringLiteral("1357"));
    EXPECT_EQ(DecipherText(first), QStringLiteral("1357"));

    // The stored member changes it, naming the old one; a wrong old one changes nothing.
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.Name = '李娜'")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    EXPECT_EQ(ed.lblPassword->text(), QStringLiteral("已设置"));
    EXPECT_EQ(ed.btnPassword->text(), QStringLiteral("修改密码"));
    // The hook below holds this variable by reference, so changing it later changes what the next
    // dialog is given as the old password.
    QString old = QStringLiteral("0000");
    ed.salePasswordRun = [&](TfrmSalePasswordEdit &dlg) {
        // Named once to change it, the old password is not asked again by the save.
        EXPECT_EQ(dlg.mode(), TfrmSalePasswordEdit::Change);
        dlg.oldEdit()->setText(old);
        dlg.newEdit()->setText(QStringLiteral("2468"));
        dlg.retypeEdit()->setText(QStringLiteral("2468"));
        return dlg.validate();
    };
    ed.btnPassword->click();
    EXPECT_EQ(ed.lblPassword->text(), QStringLiteral("已设置"));
    // After the wrong old password the editor still holds the stored text, so a save at this point
    // would not change it.
    EXPECT_EQ(ed.order().member.fields.password, first);
    old = QStringLiteral("1357");
    ed.btnPassword->click();
    EXPECT_EQ(ed.lblPassword->text(), QStringLiteral("已修改，保存后生效"));
    // Each save needs a code of its own, since a repeated one is refused.
    ed.edtCode->setText(QStringLiteral("MM002"));
    pickAlbum(ed);
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    EXPECT_EQ(DecipherText(s.t.scalar(QStringLiteral("SELECT [Password] FROM U_Member WHERE Name = '李娜'")).toString()),
              QStringLiteral("2468"));

    // An order saved without touching the password leaves it as stored.
    const QString second = s.t.scalar(QStringLiteral("SELECT [Password] FROM U_Member WHERE Name = '李娜'")).toString();
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.Name = '李娜'")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    QStringList asked;
    // For the check only the old password is filled in. One recorded mode at the end means that
    // the save asked exactly once.
    ed.salePasswordRun = [&](TfrmSalePasswordEdit &dlg) {
        asked << QString::number(int(dlg.mode()));
        dlg.oldEdit()->setText(QStringLiteral("2468"));
        return dlg.validate();
    };
    ed.edtCode->setText(QStringLiteral("MM003"));
    pickAlbum(ed);
    ASSERT_TRUE(ed.SaveOrder()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT [Password] FROM U_Member WHERE Name = '李娜'")).toString(), second);
    EXPECT_EQ(asked, QStringList{QStringLiteral("2")}) << "the save checks the stored password";
}
