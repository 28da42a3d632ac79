// The printed slips of an exchange: saved, laid out, written to PDF and read back.
#include "framework/ReportDocument.h"
#include "orders/ProductStudio.h"
#include "orders/TfrmExchangeEdit.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace tyke;

namespace {

// Some CJK fonts map a few characters to their radical code points (小 as ⼩)
// in the PDF's text layer; compatibility normalisation reads them back as typed.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // With -layout the cells of one printed row stay on one text line, and the final "-" sends the
    // text to standard output, where it is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// Sets up one known exchange: a member with 200 points and two products worth 50 and 30 points
// each. The inserts use fixed IDs, so the tables are emptied first.
struct SlipStudio : test::ProductStudio {
    SlipStudio()
    {
        for (const char *table : {"U_Member", "U_Point", "R_Point", "U_Exchange", "U_ExchangeD", "U_Company"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // These options are written out so that the outcome does not hang on their defaults.
        for (const char *key : {"InspectExchange", "UseSalePassword", "ChineseMoney"})
            setOption(key, QStringLiteral("False"));
        setOption("UseCode", QStringLiteral("True"));
        // The slip prints the exchange date, so the clock has to stand still for the expected text
        // to match. The day also lies within the 365 days of the member's card.
        t.db().connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        t.exec(QStringLiteral("INSERT INTO U_Company (ID, Name, Tel, Address, Remark) VALUES "
                              "(1, '小树苗儿童摄影', '0571-88886666', '文三路 18 号', '积分可兑换精美礼品')"));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, VIPNO, VIPUse, VIPDate, Times, Point) "
                              "VALUES (1, 0, '王芳', '1001', -1, #2026-01-01#, 365, 200)"));
        addProduct(1, QStringLiteral("水晶相框"), 0, QStringLiteral("Code, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'XK01', '个', 50, -1, 10, -1"));
        // The angle brackets are deliberate test data: the name has to come out on the slip as
        // typed, not be taken for a markup tag.
        addProduct(2, QStringLiteral("宝宝<台历>"), 0, QStringLiteral("Code, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'TL02', '本', 30, -1, 5, -1"));
    }
};

// Enters two lines the way a user would, by product code and number. ASSERT_TRUE needs a function
// returning void, and a failure leaves only this function, not the calling test.
void fill(TfrmExchangeEdit &ed)
{
    ASSERT_TRUE(ed.open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("王芳")}));
    // The item goes into the table before it gets its text, because only an item that belongs to a
    // table reports a text change to the widget. The cell receives the code, while the slip is
    // expected to show the product name.
    ed.tvDetail->setItem(0, ed.clProductName, new QTableWidgetItem);
    ed.tvDetail->item(0, ed.clProductName)->setText(QStringLiteral("XK01"));
    ed.tvDetail->setItem(0, ed.clNumber, new QTableWidgetItem);
    ed.tvDetail->item(0, ed.clNumber)->setText(QStringLiteral("2"));
    // No number is entered for this line. The expected total of 130 points is 2 x 50 + 1 x 30, so
    // the form has to supply 1. Row 1 must exist by now, as setItem ignores a row outside the
    // table and item would then return null.
    ed.tvDetail->setItem(1, ed.clProductName, new QTableWidgetItem);
    ed.tvDetail->item(1, ed.clProductName)->setText(QStringLiteral("TL02"));
}

} // namespace

// Runs the three print actions through the same steps: save, hand the document to printRun once,
// close the form. The result is then checked in the database and in the PDF.
TEST(ExchangeSlip, PrintActionsSaveThenPrintTheSlipAndClose)
{
    struct Case {
        const char *name;
        // A pointer to member lets one loop body call whichever action the case names.
        bool (TfrmExchangeEdit::*action)();
        ExchangeSlipKind kind;
        bool direct;
        QStringList expected;
        // Text that belongs to the other layout: the ticket has no handler, and the standard sheet
        // has no telephone number.
        QStringList absent;
        double widthMm;
    };
    const QList<Case> cases = {
        {"ticket at once", &TfrmExchangeEdit::printTicketDirect, ExchangeSlipKind::Ticket, true,
         {QStringLiteral("小树苗儿童摄影积分兑换小票"), QStringLiteral("会员姓名:王芳"), QStringLiteral("兑换日期:2026-06-15"),
          QStringLiteral("水晶相框"), QStringLiteral("宝宝<台历>"), QStringLiteral("100.00"), QStringLiteral("兑换积分:130分"),
          QStringLiteral("电话: 0571-88886666"), QStringLiteral("地址: 文三路 18 号")},
         {QStringLiteral("经手人")}, 80},
        {"ticket previewed", &TfrmExchangeEdit::printTicketPreview, ExchangeSlipKind::Ticket, false,
         {QStringLiteral("积分兑换小票"), QStringLiteral("30.00")}, {}, 80},
        {"standard sheet", &TfrmExchangeEdit::printStandardPreview, ExchangeSlipKind::Standard, false,
         {QStringLiteral("小树苗儿童摄影积分兑换单"), QStringLiteral("会员姓名:王芳"), QStringLiteral("兑换单号:"),
          QStringLiteral("经手人:"), QStringLiteral("单位"), QStringLiteral("本"), QStringLiteral("积分小计"),
          QStringLiteral("兑换积分:130分"), QStringLiteral("会员签字")},
         {QStringLiteral("0571-88886666")}, 210},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // A new studio for every case restores the 200 points. With a shared one the second
        // exchange would start from 70 points, too few for the 130 it needs.
        SlipStudio s;
        TfrmExchangeEdit ed(s.ctx);
        fill(ed);
        int printed = 0;
        const QString pdf = dir.filePath(QLatin1String(c.name) + QStringLiteral(".pdf"));
        // Stands in for the printing step and has to be set before the action runs. It records
        // what the form asked for and keeps the document as a PDF for the checks below.
        ed.printRun = [&](ExchangeSlipKind kind, bool direct, const ReportDocument &doc) {
            ++printed;
            EXPECT_EQ(kind, c.kind) << c.name;
            EXPECT_EQ(direct, c.direct) << c.name;
            EXPECT_TRUE(doc.writePdf(pdf)) << c.name;
        };
        EXPECT_TRUE((ed.*c.action)()) << c.name << " " << s.msgs.all().toStdString();
        EXPECT_EQ(printed, 1) << c.name;
        EXPECT_TRUE(ed.isClosed()) << c.name;
        // 200 - 130 = 70, read from the database, shows that the exchange was saved and its points
        // were taken once.
        EXPECT_DOUBLE_EQ(s.t.scalar(QStringLiteral("SELECT Point FROM U_Member WHERE ID = 1")).toDouble(), 70) << c.name;
        const QString text = pdfText(pdf);
        // The -layout option can put wide gaps between a label and its value. Dropping runs of two
        // or more blanks joins them again, while the single space in "电话: 0571-88886666" stays.
        const QString flat = QString(text).remove(QRegularExpression(QStringLiteral("[ \\t]{2,}")));
        for (const QString &e : c.expected)
            EXPECT_TRUE(text.contains(e) || flat.contains(e)) << c.name << ": " << e.toStdString() << "\n" << text.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(text.contains(a)) << c.name << ": " << a.toStdString();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished(20000);
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(QString::fromUtf8(info.readAllStandardOutput()));
        ASSERT_TRUE(m.hasMatch()) << c.name;
        // pdfinfo gives the width in points of 1/72 inch, so 80 mm is about 226.8 points. The
        // tolerance of 1 mm absorbs the rounding of the page size.
        EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, c.widthMm, 1) << c.name;
    }
}

TEST(ExchangeSlip, ARefusedSaveDoesNotPrint)
{
    SlipStudio s;
    // The two lines cost 130 points, so 10 are too few and the save has to be refused.
    s.t.exec(QStringLiteral("UPDATE U_Member SET Point = 10"));
    TfrmExchangeEdit ed(s.ctx);
    fill(ed);
    int printed = 0;
    ed.printRun = [&](ExchangeSlipKind, bool, const ReportDocument &) { ++printed; };
    EXPECT_FALSE(ed.printTicketDirect());
    EXPECT_EQ(printed, 0);
    // The form stays open so that the user can correct the entry.
    EXPECT_FALSE(ed.isClosed());
    EXPECT_EQ(s.msgs.all(), QStringLiteral("会员积分不足，请重新录入。"));
}
