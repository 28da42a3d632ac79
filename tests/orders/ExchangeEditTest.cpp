// The exchange voucher editor on a real database, driven offscreen: lines typed or
// scanned, points and stock booked with the voucher, refusals, and all or nothing.
#include "members/MemberNameField.h"
#include "orders/ProductStudio.h"
#include "orders/TfrmExchangeEdit.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>

using namespace tyke;

namespace {

// A studio with one member, four products and no vouchers. The numbers in the tests build on it:
// 200 points; product 1 costs 50 points with 10 in stock, product 2 costs 30 with 5, product 3 has
// no points and 20 in stock, and product 4 costs 10 and keeps no stock.
struct ExchangeStudio : test::ProductStudio {
    ExchangeStudio()
    {
        for (const char *table : {"U_Member", "U_Point", "R_Point", "U_Exchange", "U_ExchangeD"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Approval, the password question and the digit cells start switched off; a test that
        // needs one turns it on before it opens the editor.
        for (const char *key : {"InspectExchange", "InspectPoint", "UseSalePassword", "UseCode", "ChineseMoney"})
            setOption(key, QStringLiteral("False"));
        // Holds today at 2026-06-15, so that the member's card, dated 2026-01-01 for 365 days,
        // stays valid whenever the tests run.
        t.db().connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        t.exec(QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, VIPNO, VIPUse, VIPDate, Times, Point) "
                              "VALUES (1, 0, '王芳', '1001', -1, #2026-01-01#, 365, 200)"));
        addProduct(1, QStringLiteral("水晶相框"), 0, QStringLiteral("Code, BarCode, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'XK01', '6901234567890', '个', 50, -1, 10, -1"));
        addProduct(2, QStringLiteral("宝宝台历"), 0, QStringLiteral("Code, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'TL02', '本', 30, -1, 5, -1"));
        addProduct(3, QStringLiteral("贴纸"), 0, QStringLiteral("Code, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'TZ03', '张', NULL, -1, 20, -1"));
        addProduct(4, QStringLiteral("洗照片券"), 0, QStringLiteral("Code, Unit, Point, Stocks, [Number], Exchange"),
                   QStringLiteral("'QP04', '张', 10, 0, 0, -1"));
    }
    // What the editor is opened with; the last two entries are the member's ID and name.
    QStringList preset() const { return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("王芳")}; }
    double points() { return t.scalar(QStringLiteral("SELECT Point FROM U_Member WHERE ID = 1")).toDouble(); }
    double stock(qint64 product) { return t.scalar(QStringLiteral("SELECT [Number] FROM U_Product WHERE ID = %1").arg(product)).toDouble(); }
    int count(const char *table) { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    void setPoints(double p) { t.exec(QStringLiteral("UPDATE U_Member SET Point = %1 WHERE ID = 1").arg(p)); }
};

// Types text into a cell as a person would.
void type(TfrmExchangeEdit &ed, int row, int column, const QString &text)
{
    // Rows and cells are created when missing. The text is set on an item that is already in the
    // table, because only then does the table signal the change that the editor reacts to.
    if (row >= ed.tvDetail->rowCount())
        ed.tvDetail->setRowCount(row + 1);
    if (!ed.tvDetail->item(row, column))
        ed.tvDetail->setItem(row, column, new QTableWidgetItem);
    ed.tvDetail->item(row, column)->setText(text);
}

// A line: product typed (code, bar code or name) and, when given, its quantity.
void line(TfrmExchangeEdit &ed, int row, const QString &product, const QString &number = QString())
{
    // The product has to come first: picking it sets the quantity to 1, which would replace one
    // typed before.
    type(ed, row, ed.clProductName, product);
    if (!number.isEmpty())
        type(ed, row, ed.clNumber, number);
}

// A new voucher for 王芳 with 2 × 水晶相框 and 1 × 宝宝台历 (130 points).
void fillTwoProducts(TfrmExchangeEdit &ed, ExchangeStudio &s)
{
    // An ASSERT in a helper ends only the helper, and the test that called it goes on.
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset()));
    line(ed, 0, QStringLiteral("XK01"), QStringLiteral("2"));
    line(ed, 1, QStringLiteral("宝宝台历"));
}

} // namespace

// Follows one voucher from entry through saving to a later change, and checks after each save that
// points, stock, lines and point voucher agree.
TEST(TfrmExchangeEdit, ExchangeTakesPointsAndStockAndWritesItsPointVoucher)
{
    ExchangeStudio s;
    TfrmExchangeEdit ed(s.ctx);
    fillTwoProducts(ed, s);
    EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("130.00"));
    EXPECT_EQ(ed.cellText(0, ed.clMoney), QStringLiteral("100.00"));
    EXPECT_EQ(ed.cellText(1, ed.clNumber), QStringLiteral("1.00")) << "a picked product starts at quantity 1";
    EXPECT_EQ(ed.edtPointInfo->text(), QStringLiteral("200.00"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const qint64 id = ed.recordId();

    // 200 - 130 points, and stock 10 - 2 and 5 - 1.
    EXPECT_DOUBLE_EQ(s.points(), 70);
    EXPECT_DOUBLE_EQ(s.stock(1), 8);
    EXPECT_DOUBLE_EQ(s.stock(2), 4);
    EXPECT_DOUBLE_EQ(s.t.scalar(QStringLiteral("SELECT Point FROM U_Exchange WHERE ID = %1").arg(id)).toDouble(), 130);
    // With InspectExchange off, a voucher counts as approved as soon as it is saved.
    EXPECT_TRUE(s.t.scalar(QStringLiteral("SELECT Inspected FROM U_Exchange WHERE ID = %1").arg(id)).toBool());
    const ResultSet lines = s.t.select(QStringLiteral("SELECT Name, Unit, [Number], Point, Amount, Stocks FROM U_ExchangeD WHERE MasterID = %1 ORDER BY ID").arg(id));
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text(0, QStringLiteral("Name")), QStringLiteral("水晶相框"));
    EXPECT_EQ(lines.text(0, QStringLiteral("Unit")), QStringLiteral("个"));
    EXPECT_DOUBLE_EQ(lines.number(0, QStringLiteral("Amount")), 100);
    EXPECT_DOUBLE_EQ(lines.number(1, QStringLiteral("Amount")), 30);
    // R_Point ties the point voucher to its exchange, so the join also proves that this link was
    // written.
    const ResultSet voucher = s.t.select(QStringLiteral(
        "SELECT U_Point.Point, U_Point.Name, U_Point.Type, U_Point.Inspected, U_Point.MemberID FROM U_Point "
        "INNER JOIN R_Point ON R_Point.PointID = U_Point.ID WHERE R_Point.ExchangeID = %1").arg(id));
    ASSERT_EQ(voucher.rowCount(), 1);
    EXPECT_DOUBLE_EQ(voucher.number(0, QStringLiteral("Point")), 130);
    EXPECT_EQ(voucher.text(0, QStringLiteral("Name")), QStringLiteral("积分兑换商品"));
    EXPECT_EQ(voucher.text(0, QStringLiteral("Type")), QStringLiteral("积分兑换"));
    EXPECT_TRUE(voucher.value(0, QStringLiteral("Inspected")).toBool());

    // Edited down to 100 points: 30 come back, the stock of the old lines comes
    // back and the new lines take theirs, the point voucher follows.
    TfrmExchangeEdit again(s.ctx);
    ASSERT_TRUE(again.open(EditMode::Change, id, s.preset()));
    EXPECT_EQ(again.edtPoint->text(), QStringLiteral("130.00"));
    EXPECT_TRUE(again.fldMember->edit->isReadOnly());
    ASSERT_EQ(again.tvDetail->rowCount(), 3) << "the lines and one empty row";
    // Row 1 is the second product; without it 2 × 50 points remain.
    again.tvDetail->setCurrentCell(1, again.clNumber);
    again.tvDetail->selectRow(1);
    again.deleteSelectedRows();
    EXPECT_EQ(again.edtPoint->text(), QStringLiteral("100.00"));
    again.actOK->trigger();
    ASSERT_TRUE(again.saved()) << s.msgs.all().toStdString();
    // 70 + 130 given back - 100 taken anew. Stock goes the same way: 8 + 2 - 2 for the first
    // product and 4 + 1 for the second.
    EXPECT_DOUBLE_EQ(s.points(), 100);
    EXPECT_DOUBLE_EQ(s.stock(1), 8);
    EXPECT_DOUBLE_EQ(s.stock(2), 5);
    EXPECT_EQ(s.count("U_ExchangeD"), 1);
    EXPECT_DOUBLE_EQ(s.t.scalar(QStringLiteral("SELECT Point FROM U_Point")).toDouble(), 100);
    // The change updates the point voucher it had and does not add a second one.
    EXPECT_EQ(s.count("U_Point"), 1);
}

TEST(TfrmExchangeEdit, GiftLinesAndReturnsMoveStockWhateverThePoints)
{
    ExchangeStudio s;
    TfrmExchangeEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset()));
    line(ed, 0, QStringLiteral("贴纸"), QStringLiteral("3"));     // no points: a gift
    line(ed, 1, QStringLiteral("宝宝台历"), QStringLiteral("-1")); // brought back
    line(ed, 2, QStringLiteral("洗照片券"), QStringLiteral("2"));  // keeps no stock
    EXPECT_EQ(ed.cellText(0, ed.clPoint), QStringLiteral("0.00"));
    // 3 × 0 - 1 × 30 + 2 × 10 = -10, so the member gains 10 points and ends at 210.
    EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("-10.00"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.stock(3), 17);
    // A quantity of -1 puts one back: 5 + 1.
    EXPECT_DOUBLE_EQ(s.stock(2), 6);
    // Two were handed out, but a product that keeps no stock must not fall to -2.
    EXPECT_DOUBLE_EQ(s.stock(4), 0);
    EXPECT_DOUBLE_EQ(s.points(), 210);
}

TEST(TfrmExchangeEdit, ProductsFoundByCodeBarCodeOrNameAndUnknownTextRefused)
{
    ExchangeStudio s;
    TfrmExchangeEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset()));
    // The same row is typed over each time, and each kind of text has to end in the product's
    // name, ID, unit and points.
    for (const QString &typed : {QStringLiteral("6901234567890"), QStringLiteral("XK01"), QStringLiteral("水晶相框")}) {
        line(ed, 0, typed);
        EXPECT_EQ(ed.cellText(0, ed.clProductName), QStringLiteral("水晶相框")) << typed.toStdString();
        EXPECT_EQ(ed.cellText(0, ed.clProductID), QStringLiteral("1"));
        EXPECT_EQ(ed.cellText(0, ed.clProductUnit), QStringLiteral("个"));
        EXPECT_EQ(ed.cellText(0, ed.clPoint), QStringLiteral("50.00"));
    }
    EXPECT_TRUE(s.msgs.shown.isEmpty());
    line(ed, 0, QStringLiteral("6900000000000"));
    // Unknown text is cleared together with the ID of the product picked before; a leftover ID
    // would book the wrong product.
    EXPECT_TRUE(ed.cellText(0, ed.clProductName).isEmpty());
    EXPECT_TRUE(ed.cellText(0, ed.clProductID).isEmpty());
    ASSERT_EQ(s.msgs.shown.size(), 1);
    EXPECT_TRUE(s.msgs.shown[0].startsWith(QStringLiteral("不存在产品名、产品编码或条形码为：6900000000000 的产品。")));
}

TEST(TfrmExchangeEdit, RefusalsSaveNothing)
{
    // One refusal: arrange changes the database before the editor opens, fill types the lines, and
    // message is the one text expected.
    struct Case {
        const char *name;
        std::function<void(ExchangeStudio &)> arrange;
        std::function<void(TfrmExchangeEdit &)> fill;
        QString message;
    };
    // 2 × 50 + 1 × 30 = 130 points, enough for the 200 the member has unless a case changes that.
    auto twoLines = [](TfrmExchangeEdit &ed) {
        line(ed, 0, QStringLiteral("XK01"), QStringLiteral("2"));
        line(ed, 1, QStringLiteral("TL02"));
    };
    // The values sit right at the limits. 129 points are one short of the 130 needed. A card from
    // 2025-06-14 with 365 days is good up to 2026-06-14, one day before the fixed clock. The
    // message about a zero quantity counts rows from 1, so it names row 2 for the second line.
    const QList<Case> cases = {
        {"card stopped", [](ExchangeStudio &s) { s.t.exec(QStringLiteral("UPDATE U_Member SET VIPUse = 0")); }, twoLines,
         QStringLiteral("会员卡已停用，不能积分兑换。")},
        {"card expired", [](ExchangeStudio &s) { s.t.exec(QStringLiteral("UPDATE U_Member SET VIPDate = #2025-06-14#")); },
         twoLines, QStringLiteral("会员卡已过期，不能积分兑换。")},
        {"not enough points", [](ExchangeStudio &s) { s.setPoints(129); }, twoLines,
         QStringLiteral("会员积分不足，请重新录入。")},
        {"zero quantity", [](ExchangeStudio &) {},
         [](TfrmExchangeEdit &ed) {
             line(ed, 0, QStringLiteral("XK01"));
             line(ed, 1, QStringLiteral("TL02"), QStringLiteral("0"));
         },
         QStringLiteral("第 2 行商品名称数量为0，请重新录入。")},
        {"no line", [](ExchangeStudio &) {}, [](TfrmExchangeEdit &) {}, QStringLiteral("请录入 消费信息 。")},
    };
    for (const Case &c : cases) {
        // A new studio for each case, so that one case's changes do not reach the next.
        ExchangeStudio s;
        c.arrange(s);
        // Read after arrange, since one case sets the balance itself.
        const double before = s.points();
        TfrmExchangeEdit ed(s.ctx);
        ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset()));
        c.fill(ed);
        ed.actOK->trigger();
        EXPECT_FALSE(ed.saved()) << c.name;
        // Compares everything shown, so a second message would fail the case as well.
        EXPECT_EQ(s.msgs.all(), c.message) << c.name;
        EXPECT_EQ(s.count("U_Exchange") + s.count("U_ExchangeD") + s.count("U_Point"), 0) << c.name;
        EXPECT_DOUBLE_EQ(s.points(), before) << c.name;
        EXPECT_DOUBLE_EQ(s.stock(1), 10) << c.name;
    }
}

TEST(TfrmExchangeEdit, CardValidityOnTheVoucherDate)
{
    // Card from 2009-01-01, valid 365 days: the 366th day is refused.
    for (const auto &[day, allowed] : {std::pair{QDate(2010, 1, 1), true}, std::pair{QDate(2010, 1, 2), false}}) {
        ExchangeStudio s;
        s.t.exec(QStringLiteral("UPDATE U_Member SET VIPDate = #2009-01-01#, Times = 365"));
        TfrmExchangeEdit ed(s.ctx);
        fillTwoProducts(ed, s);
        // The voucher's date decides, not today's: by the fixed clock in 2026 this card would be
        // out of date in both cases.
        ed.edtCreateDate->setDate(day);
        ed.actOK->trigger();
        EXPECT_EQ(ed.saved(), allowed) << day.toString(Qt::ISODate).toStdString() << " " << s.msgs.all().toStdString();
        EXPECT_DOUBLE_EQ(s.points(), allowed ? 70 : 200);
    }
}

// A voucher waiting for approval is stored with its lines but books nothing: balance and stock
// stay, and no point voucher is written.
TEST(TfrmExchangeEdit, WithApprovalNeitherPointsNorStockMove)
{
    ExchangeStudio s;
    s.setOption("InspectExchange", QStringLiteral("True"));
    TfrmExchangeEdit ed(s.ctx);
    fillTwoProducts(ed, s);
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    const qint64 id = ed.recordId();
    EXPECT_DOUBLE_EQ(s.points(), 200);
    EXPECT_DOUBLE_EQ(s.stock(1), 10);
    EXPECT_EQ(s.count("U_ExchangeD"), 2);
    EXPECT_EQ(s.count("U_Point"), 0);
    EXPECT_FALSE(s.t.scalar(QStringLiteral("SELECT Inspected FROM U_Exchange WHERE ID = %1").arg(id)).toBool());

    // Changed while still waiting: what it never took is not given back either.
    TfrmExchangeEdit again(s.ctx);
    ASSERT_TRUE(again.open(EditMode::Change, id, s.preset()));
    // Takes the first line from 2 to 1. If the old voucher were given back as though it had been
    // booked, the balance would rise to 330 and this product's stock to 12.
    type(again, 0, again.clNumber, QStringLiteral("1"));
    again.actOK->trigger();
    ASSERT_TRUE(again.saved()) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.points(), 200);
    EXPECT_DOUBLE_EQ(s.stock(1), 10);
    EXPECT_DOUBLE_EQ(s.stock(2), 5);
}

TEST(TfrmExchangeEdit, TwoDesksCannotOverdrawThePoints)
{
    // 130 points; two desks each exchange 100. The second desk checked the balance
    // before the first saved, and is refused inside its save.
    ExchangeStudio s;
    s.setPoints(130);
    // The password question comes after the editor's own check of the balance and before the save,
    // which gives the test a place to let the other desk in.
    s.setOption("UseSalePassword", QStringLiteral("True"));
    TfrmExchangeEdit first(s.ctx);
    TfrmExchangeEdit second(s.ctx);
    for (TfrmExchangeEdit *ed : {&first, &second}) {
        ASSERT_TRUE(ed->open(EditMode::Add, 0, s.preset()));
        line(*ed, 0, QStringLiteral("XK01"), QStringLiteral("2"));
    }
    first.passwordRun = [](TfrmSalePasswordEdit &) { return true; };
    second.passwordRun = [&](TfrmSalePasswordEdit &) {
        first.actOK->trigger(); // the other desk saves meanwhile
        return true;
    };
    // Runs both saves, one inside the other: the second desk's password step triggers the first
    // desk's OK, and then its own save goes on with only 30 points left.
    second.actOK->trigger();
    EXPECT_TRUE(first.saved());
    EXPECT_FALSE(second.saved());
    // Not the text of the check made before saving, which asks for the entry to be corrected; this
    // one shows that the refusal came from within the save.
    EXPECT_EQ(s.msgs.all(), QStringLiteral("会员积分不足，不能兑换。"));
    EXPECT_DOUBLE_EQ(s.points(), 30);
    // Only the first desk took its two pieces, and the counts below show a single voucher with its
    // line and point voucher.
    EXPECT_DOUBLE_EQ(s.stock(1), 8);
    EXPECT_EQ(s.count("U_Exchange"), 1);
    EXPECT_EQ(s.count("U_ExchangeD"), 1);
    EXPECT_EQ(s.count("U_Point"), 1);
}

TEST(TfrmExchangeEdit, AFailureAtAnyStatementLeavesNothing)
{
    // The table and kind of statement to be refused, one pair for each round, covering the tables
    // that a new voucher writes to.
    const char *tables[][2] = {{"U_ExchangeD", "INSERT"}, {"U_Product", "UPDATE"}, {"U_Point", "INSERT"},
                               {"R_Point", "INSERT"},     {"U_Exchange", "INSERT"}, {"U_Member", "UPDATE"}};
    for (const auto &[table, statement] : tables) {
        ExchangeStudio s;
        TfrmExchangeEdit ed(s.ctx);
        fillTwoProducts(ed, s);
        // An SQLite trigger that makes the chosen statement fail. Being temporary, it belongs to
        // this connection, the one the editor's save has to use to run into it.
        ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                                 .arg(QLatin1String(statement), QLatin1String(table))));
        ed.actOK->trigger();
        EXPECT_FALSE(ed.saved()) << table;
        // Told once, by the statement runner or by the editor.
        EXPECT_EQ(s.msgs.shown.size() + s.t.messages().size(), 1) << table;
        // Whichever statement fails, the ones that ran before it in the same save have to be
        // undone, so all four tables are empty again and points and stock are as at the start.
        EXPECT_EQ(s.count("U_Exchange") + s.count("U_ExchangeD") + s.count("U_Point") + s.count("R_Point"), 0) << table;
        EXPECT_DOUBLE_EQ(s.points(), 200) << table;
        EXPECT_DOUBLE_EQ(s.stock(1), 10) << table;
        EXPECT_DOUBLE_EQ(s.stock(2), 5) << table;
        // The form is as before OK: once the database takes rows again, OK saves it.
        ASSERT_TRUE(s.t.conn().executeNative(QStringLiteral("DROP TRIGGER refuse")));
        ed.actOK->trigger();
        EXPECT_TRUE(ed.saved()) << table << " " << s.msgs.all().toStdString();
        // The same result as a first save without trouble; anything left from the failed try would
        // show here as points or stock taken twice, or as extra lines.
        EXPECT_DOUBLE_EQ(s.points(), 70) << table;
        EXPECT_DOUBLE_EQ(s.stock(1), 8) << table;
        EXPECT_EQ(s.count("U_ExchangeD"), 2) << table;
    }
}

TEST(TfrmExchangeEdit, ChineseMoneyHoldsLineAmountsInDigitCells)
{
    ExchangeStudio s;
    s.setOption("ChineseMoney", QStringLiteral("True"));
    // The line costs 1234.5 points, more than the 200 the member starts with.
    s.setPoints(5000);
    // Has to come before the product is typed, because the line takes its points from the product
    // then.
    s.t.exec(QStringLiteral("UPDATE U_Product SET Point = 1234.5 WHERE ID = 1"));
    TfrmExchangeEdit ed(s.ctx);
    ASSERT_TRUE(ed.open(EditMode::Add, 0, s.preset()));
    line(ed, 0, QStringLiteral("XK01"));
    EXPECT_TRUE(ed.tvDetail->isColumnHidden(ed.clMoney));
    QString cells;
    // Joins the digit cells from left to right, with _ for an empty one. Of the twelve cells the
    // last four hold decimals, so 1234.5 gives four blanks, 1234 and 5000.
    for (const int c : ed.digitColumns) {
        cells += ed.cellText(0, c).isEmpty() ? QStringLiteral("_") : ed.cellText(0, c);
        // Both forms of the amount are hidden, the plain column and the digit cells, so the test
        // reads the cells by their text.
        EXPECT_TRUE(ed.tvDetail->isColumnHidden(c));
    }
    EXPECT_EQ(cells, QStringLiteral("____12345000"));
    // Puts the cells together again into the exact decimal value, without the zeros at the end.
    EXPECT_EQ(ed.readAmount(0).toSqlText(), QStringLiteral("1234.5"));
    EXPECT_EQ(ed.edtPoint->text(), QStringLiteral("1234.50"));
    ed.actOK->trigger();
    ASSERT_TRUE(ed.saved()) << s.msgs.all().toStdString();
    EXPECT_DOUBLE_EQ(s.points(), 5000 - 1234.5);
}
