// Point exchange with a small studio: the exchange list, a new exchange with two
// products, an approved exchange opened again, and its printed slips.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/ReportDocument.h"
#include "orders/ExchangeSlip.h"
#include "orders/TfrmExchangeEdit.h"
#include "framework/TfrmExchangeList.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tyke;

namespace {

// Fills the exchange editor as a clerk would and shows it new, reopened after saving, as a row in
// the list, or as a printed slip. Each screen starts from its own in-memory studio with one member
// and three products, so a saved exchange does not reach another screen. Screens that need a
// stored record trigger the editor's OK action first and delete that editor before building the
// widget they return.
struct ExchangeStudio : gallery::GalleryDesk {};

// Builds the desk for one screen. Rows go in before openDesk, and the option is set after it,
// through the desk's option store.
std::shared_ptr<ExchangeStudio> exchangeStudio()
{
    auto s = std::make_shared<ExchangeStudio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // The three tables are emptied first so that the fixed IDs cannot collide with rows already
    // there. GO separates the statements of the script. The member's personnel name is looked up
    // from ID 1 rather than written out, which keeps the two columns in step.
    db.ExecuteSql(QStringLiteral(
        "DELETE FROM U_Member GO DELETE FROM U_Product GO DELETE FROM U_Company GO "
        "INSERT INTO U_Company (ID, Name, Tel, Address, Remark) VALUES (1, '小树苗儿童摄影', '0571-88886666', "
        "'杭州市西湖区文三路 18 号', '积分可兑换精美礼品，欢迎再次光临！') GO "
        "INSERT INTO U_Member (ID, Closed, Name, Mobile, VIPNO, VIPType, VIPDate, VIPUse, Times, Point, Birthday, "
        "PersonnelID, Personnel) VALUES (1, 0, '刘洋', '13800001111', '8001', '金卡', #2026-01-01#, -1, 365, 680, "
        "#2023-06-15#, 1, (SELECT Name FROM U_Personnel WHERE ID = 1)) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Code, BarCode, Unit, Point, Stocks, [Number], Exchange) VALUES "
        "(1, 0, 0, '水晶相框 7 寸', 'XK07', '6901234567890', '个', 120, -1, 25, -1) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Code, Unit, Point, Stocks, [Number], Exchange) VALUES "
        "(2, 0, 0, '宝宝成长台历', 'TL26', '本', 80, -1, 40, -1) GO "
        "INSERT INTO U_Product (ID, Closed, Package, Name, Code, Unit, Point, Stocks, [Number], Exchange) VALUES "
        "(3, 0, 0, '卡通贴纸', 'TZ01', '张', 0, -1, 300, -1)"));
    s->openDesk();
    s->options->SetOption(QStringLiteral("UseCode"), QStringLiteral("True"), true);
    return s;
}

// Puts text in a cell the way an edit would. Missing rows and items are created first, and the
// text is set on an item already in the table, so the table signals the change to its listeners.
// The table owns the new item.
void typeCell(TfrmExchangeEdit *ed, int row, int column, const QString &text)
{
    if (row >= ed->tvDetail->rowCount())
        ed->tvDetail->setRowCount(row + 1);
    if (!ed->tvDetail->item(row, column))
        ed->tvDetail->setItem(row, column, new QTableWidgetItem);
    ed->tvDetail->item(row, column)->setText(text);
}

// A new exchange for 刘洋: two frames and a calendar, and a free sticker.
TfrmExchangeEdit *filledExchange(const std::shared_ptr<ExchangeStudio> &s)
{
    auto *ed = new TfrmExchangeEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增积分兑换"));
    // The last two values are the ID and name of the member inserted by exchangeStudio; change
    // them together with that row.
    ed->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("刘洋")});
    // The product column is given a different key in each row: a bar code here, a product code in
    // the second row and a product name in the third. Two frames at 120 points and one calendar at
    // 80 come to 320, within the member's 680.
    typeCell(ed, 0, ed->clProductName, QStringLiteral("6901234567890"));
    typeCell(ed, 0, ed->clNumber, QStringLiteral("2"));
    typeCell(ed, 1, ed->clProductName, QStringLiteral("TL26"));
    typeCell(ed, 2, ed->clProductName, QStringLiteral("卡通贴纸"));
    typeCell(ed, 2, ed->clNumber, QStringLiteral("5"));
    typeCell(ed, 2, ed->clRemark, QStringLiteral("生日赠送"));
    ed->mmRemark->setPlainText(QStringLiteral("宝宝三周岁生日兑换"));
    return ed;
}

// The slip of the saved exchange, as it comes out of the printer.
QWidget *slipImage(ExchangeSlipKind kind)
{
    auto s = exchangeStudio();
    TfrmExchangeEdit *ed = filledExchange(s);
    QImage page;
    // Replaces the print step with one that keeps the first page as an image. The lambda holds
    // page by reference, so it must not run after this function; the editor carrying it is deleted
    // before the return.
    ed->printRun = [&](ExchangeSlipKind, bool, const ReportDocument &doc) { page = doc.pageImage(0, 110); };
    if (kind == ExchangeSlipKind::Ticket)
        ed->printTicketDirect();
    else
        ed->printStandardPreview();
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(page));
    label->setStyleSheet(QStringLiteral("background: #808080; padding: 12px;"));
    label->setAlignment(Qt::AlignCenter);
    // The editor that also held the studio is about to go, so the label takes its own share.
    gallery::keepAlive(label, s);
    delete ed;
    // The 12 pixels of padding on both sides add 24 each way: a page 600 wide gives a label 624
    // wide.
    label->resize(page.width() + 24, page.height() + 24);
    return label;
}

} // namespace

GALLERY_SCREEN("exchange-edit-new")
{
    auto s = exchangeStudio();
    TfrmExchangeEdit *ed = filledExchange(s);
    ed->resize(1000, 1080);
    return ed;
}

GALLERY_SCREEN("exchange-edit-saved")
{
    auto s = exchangeStudio();
    TfrmExchangeEdit *first = filledExchange(s);
    first->actOK->trigger();
    // The ID is read after the save and before the editor is deleted, then used to reopen the same
    // record in Change mode.
    const qint64 id = first->recordId();
    delete first;
    auto *ed = new TfrmExchangeEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("编辑积分兑换"));
    ed->open(EditMode::Change, id, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("刘洋")});
    ed->resize(1000, 1080);
    return ed;
}

GALLERY_SCREEN("exchange-list")
{
    auto s = exchangeStudio();
    TfrmExchangeEdit *first = filledExchange(s);
    first->actOK->trigger();
    delete first;
    // The editor is registered before the list page is built, and the exchange is already saved,
    // so the list has a row to show.
    TfrmExchangeEdit::Register();
    auto *page = new TfrmExchangeList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1100, 600);
    return page;
}

GALLERY_SCREEN("exchange-slip-ticket") { return slipImage(ExchangeSlipKind::Ticket); }

GALLERY_SCREEN("exchange-slip-standard") { return slipImage(ExchangeSlipKind::Standard); }
