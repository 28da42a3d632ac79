// The printed order sheet of a saved order: rendered through the editor's print
// command into a PDF and read back as text.
#include "orders/ProductStudio.h"
#include "framework/ReportDocument.h"
#include "framework/ReportTemplate.h"
#include "orders/OrderSheet.h"
#include "orders/OrderShootModel.h"
#include "orders/TfrmSelectProduct.h"
#include "orders/TfrmWorkEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using namespace tyke;

namespace {

// Has the external pdftotext write to standard output (the final "-") and keep the page layout. If
// the tool cannot be started the result is empty, which is why the caller asserts a non-empty text
// before looking for single phrases.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    // NFKC folds compatibility characters into their plain forms, for instance a full-width colon
    // into ":", so the expected texts can be written with an ASCII colon.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

struct SheetStudio : test::ProductStudio {
    SheetStudio()
    {
        // The rows below use fixed IDs such as member 1, so whatever these tables already hold has
        // to go first.
        for (const char *table : {"U_Member", "U_Sale", "U_SaleD", "U_SaleP", "U_Photo", "U_CashIn", "U_Point", "R_Point",
                                  "U_ProductD", "U_Company"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const char *key : {"InspectSale", "InspectPoint", "InspectCashIn", "InspectMember", "UseSalePassword"})
            setOption(key, QStringLiteral("False"));
        // With the connection's clock fixed, the outcome does not depend on the day the test runs,
        // and the shoot typed for 20 June stays five days ahead.
        t.db().connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        t.exec(QStringLiteral("INSERT INTO U_Company (ID, Name, Tel, Address, Remark) VALUES (1, '小树苗儿童摄影', "
                              "'0571-88886666', '文三路 18 号', '欢迎再次光临')"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, ChildName, Mobile, VIPNO, Account) "
                              "VALUES (1, 0, '刘洋', '刘子墨', '13800001111', '8001', 1200)"));
        addProduct(501, QStringLiteral("水晶相框"), 0, QStringLiteral("Code, Unit, Price, InPrice, Stocks, [Number]"),
                   QStringLiteral("'XK07', '个', 198, 60, -1, 10"));
        // Growing 2 gives the package two shoots, which the sheet must list as 第1次拍摄 and 第2次拍摄.
        t.exec(QStringLiteral("INSERT INTO U_Product (ID, Closed, Name, Price, InPrice, Package, Growing) "
                              "VALUES (601, 0, '百天套系', 2000, 600, -1, 2)"));
        // Belongs to the package through MasterID 601. The test never picks this album itself, so
        // its name on the sheet shows that choosing the package brought its lines along.
        t.exec(QStringLiteral("INSERT INTO U_ProductD (ID, Closed, MasterID, Code, Name, Unit, Price, [Number]) "
                              "VALUES (11, 0, 601, 'XC12', '杂志相册', '本', 1280, 1)"));
    }
};

} // namespace

TEST(OrderSheet, PrintingSavesThenRendersTheSheetWithEscapedValues)
{
    SheetStudio s;
    TfrmWorkEdit ed(s.ctx, OrderStage::List);
    EXPECT_TRUE(ed.btnPrint->isVisibleTo(&ed));
    ASSERT_TRUE(ed.FindOrder(QStringLiteral(" AND U_Member.ID = 1")));
    ASSERT_TRUE(ed.waitForLoad(10000));
    ed.edtCode->setText(QStringLiteral("XS001"));
    // packageChosen takes a position in packages(), not a product ID, so the position of 601 is
    // looked up first.
    for (int i = 0; i < ed.packages().size(); ++i)
        if (ed.packages()[i].id == 601)
            ed.packageChosen(i, true);
    // Stands in for the modal picker and must be set before actSelect is triggered. It accepts
    // only if the code finds exactly one product.
    ed.productSelectRun = [](TfrmSelectProduct &dlg) { return dlg.lookUp(QStringLiteral("XK07")) == 1; };
    ed.pgWork->setCurrentWidget(ed.shtProduct);
    ed.actSelect->trigger();
    ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::ReserveDate), QDateTime(QDate(2026, 6, 20), QTime(9, 30)),
                         Qt::EditRole);
    ed.edtAccountPayable->setText(QStringLiteral("2100"));
    ed.edtCashin->setText(QStringLiteral("500"));
    // The member starts with 1200 of stored value. Paying 200 from it leaves the 1000.00 expected
    // on the sheet as 剩余.
    ed.edtSaleAccount->setText(QStringLiteral("200"));
    // setText does not emit editingFinished, so the payments are recalculated by an explicit call.
    ed.recalcPayments();
    // Text that looks like markup: it must be escaped in the HTML and come out of the PDF again
    // exactly as typed.
    ed.mmRemark->setPlainText(QStringLiteral("<b>A&B</b> 上午拍"));

    QString html;
    const QString pdf = s.dir.filePath(QStringLiteral("order.pdf"));
    // Takes the place of the real print step. The HTML is copied here because the editor has
    // already been reset by the time PrintOrder returns.
    ed.printRun = [&](const ReportDocument &doc) {
        html = doc.html();
        return doc.writePdf(pdf);
    };
    ASSERT_TRUE(ed.PrintOrder()) << s.msgs.all().toStdString();
    EXPECT_EQ(s.msgs.all(), QStringLiteral("数据保存成功。"));
    // Nothing but PrintOrder was called, so this row proves that printing saved the order.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale WHERE Code = 'XS001'")).toInt(), 1);
    EXPECT_TRUE(ed.edtCode->text().isEmpty()) << "the editor starts again after printing";

    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;"))) << "values are escaped, never markup";
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext read nothing";
    for (const char *expected : {"小树苗儿童摄影预约单", "单号:XS001", "会员姓名:刘洋", "会员卡号:8001", "套系:百天套系",
                                 "应收金额:2100.00", "签名", "杂志相册", "水晶相框", "第1次拍摄", "第2次拍摄",
                                 "2026-06-20 09:30", "<b>A&B</b> 上午拍", "剩余:1000.00", "欢迎再次光临", "0571-88886666"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(OrderSheet, AFreeSelectionWithOneShootAndNoStoredValuePayment)
{
    SheetStudio s;
    OrderModel o;
    o.member.fields.name = QStringLiteral("王芳");
    o.header.package = QStringLiteral("自选");
    o.header.code = QStringLiteral("ZX1");
    // The only stored row of order 9 is this shoot. Name, package and code come from the model in
    // memory, which therefore needs no U_Sale row.
    s.t.exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID) VALUES (1, 0, 9)"));
    ReportData data;
    ASSERT_TRUE(orderSheetData(s.t.db(), &s.catalogue, o, 9, true, &data));
    const ReportTable *shoots = data.table(QStringLiteral("SaleD"));
    ASSERT_TRUE(shoots);
    ASSERT_EQ(shoots->rows.size(), 1);
    // The single shoot of a free selection gets a name of its own instead of a number such as
    // 第1次拍摄.
    EXPECT_EQ(shoots->rows[0].value(0), QStringLiteral("自选拍摄"));
    EXPECT_EQ(shoots->columns.value(0).caption, QStringLiteral("拍摄"));
    const ReportTable *items = data.table(QStringLiteral("SaleP"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->columns.last().caption, QStringLiteral("签名"));
    EXPECT_FALSE(data.hasField(QStringLiteral("Account"))) << "no stored value paid, no balance line";
    // The heading is the company's name followed by 预约单, as in 小树苗儿童摄影预约单 above.
    EXPECT_TRUE(data.field(QStringLiteral("Company")).endsWith(QStringLiteral("预约单")));
}
