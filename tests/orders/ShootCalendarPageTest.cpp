// The booking calendar as a new person at the desk would try it: three shoots
// booked for two photographers in the order editor (the third one too close to
// another and warned about), seen in the week view, one moved after the
// question, one opened in the order editor at its stage.
#include "orders/OrderStudio.h"
#include "orders/ProductStudio.h"
#include "orders/OrderShootModel.h"
#include "orders/ShootCalendarView.h"
#include "orders/TfrmSelectProduct.h"
#include "orders/TfrmShootCalendar.h"
#include "orders/TfrmWorkEdit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTabWidget>

using namespace tyke;

namespace {

constexpr qint64 kAlbum = 501;

struct DeskStudio : test::ProductStudio {
    DeskStudio()
    {
        for (const char *table : {"U_Member", "U_Sale", "U_SaleD", "U_SaleP", "U_Photo", "U_CashIn", "U_Point", "R_Point"})
            t.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const char *key : {"InspectSale", "InspectPoint", "InspectCashIn", "InspectMember", "UseSalePassword"})
            setOption(key, QStringLiteral("False"));
        t.db().connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (41, 0, '陈晓')"));
        t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Closed, Name) VALUES (42, 0, '周敏')"));
        addProduct(kAlbum, QStringLiteral("杂志相册"), 0, QStringLiteral("Code, Unit, Price, InPrice"), QStringLiteral("'CP01', '本', 880, 300"));
    }

    // A reservation in the order editor: the family, an album, the photographer and the time.
    bool book(const QString &name, const QString &code, const QString &camerist, const QDateTime &when)
    {
        TfrmWorkEdit ed(ctx, OrderStage::Reserve);
        ed.edtName->setText(name);
        ed.edtChildName->setText(name.left(1) + QStringLiteral("宝宝"));
        ed.edtCode->setText(code);
        ed.productSelectRun = [](TfrmSelectProduct &dlg) { return dlg.lookUp(QStringLiteral("CP01")) == 1 && dlg.hasSelection(); };
        ed.pgWork->setCurrentWidget(ed.shtProduct);
        ed.selectForTab();
        ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::Camerist), camerist, Qt::EditRole);
        ed.shoots()->setData(ed.shoots()->index(0, OrderShootModel::ReserveDate), when, Qt::EditRole);
        ed.edtAccountPayable->setText(QStringLiteral("880"));
        return ed.SaveOrder();
    }
    int indexOf(const TfrmShootCalendar &cal, const QString &member)
    {
        const QList<CalendarShoot> &shown = cal.calendar()->shoots();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].member == member)
                return i;
        return -1;
    }
};

} // namespace

TEST(TfrmShootCalendar, BookSeeMoveAndOpenAsTheDeskWould)
{
    DeskStudio s;
    const QDate saturday(2026, 6, 20);
    ASSERT_TRUE(s.book(QStringLiteral("李娜"), QStringLiteral("YY001"), QStringLiteral("陈晓"), QDateTime(saturday, QTime(10, 0))));
    ASSERT_TRUE(s.book(QStringLiteral("王芳"), QStringLiteral("YY002"), QStringLiteral("周敏"), QDateTime(saturday, QTime(10, 0))));
    EXPECT_TRUE(s.msgs.asked.isEmpty()) << "two photographers at one time is no double booking";

    // The third at 10:30 on 陈晓: warned; "No" keeps the editor's content unsaved.
    s.msgs.answer = false;
    EXPECT_FALSE(s.book(QStringLiteral("张伟"), QStringLiteral("YY003"), QStringLiteral("陈晓"), QDateTime(saturday, QTime(10, 30))));
    ASSERT_EQ(s.msgs.asked.size(), 1);
    EXPECT_TRUE(s.msgs.asked[0].contains(QStringLiteral("陈晓"))) << s.msgs.asked[0].toStdString();
    EXPECT_TRUE(s.msgs.asked[0].contains(QStringLiteral("60 分钟")));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Sale")).toInt(), 2);
    // "Yes" saves it: a warning, not a refusal.
    s.msgs.answer = true;
    ASSERT_TRUE(s.book(QStringLiteral("张伟"), QStringLiteral("YY003"), QStringLiteral("陈晓"), QDateTime(saturday, QTime(10, 30))));

    TfrmShootCalendar cal(s.ctx);
    cal.now = [] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); };
    cal.resize(1100, 700);
    cal.setDate(saturday);
    ASSERT_TRUE(cal.waitForRead());
    EXPECT_EQ(cal.view(), CalendarView::Week);
    ShootCalendarView &view = *cal.calendar();
    ASSERT_EQ(view.shoots().size(), 3);
    ASSERT_EQ(view.photographers().size(), 2);
    EXPECT_EQ(view.photographers()[0].name, QStringLiteral("陈晓"));
    EXPECT_EQ(view.photographers()[1].name, QStringLiteral("周敏"));
    const int li = s.indexOf(cal, QStringLiteral("李娜")), zh = s.indexOf(cal, QStringLiteral("张伟")),
              wa = s.indexOf(cal, QStringLiteral("王芳"));
    ASSERT_GE(li, 0);
    ASSERT_GE(zh, 0);
    ASSERT_GE(wa, 0);
    EXPECT_TRUE(view.shoots()[li].doubleBooked);
    EXPECT_TRUE(view.shoots()[zh].doubleBooked);
    EXPECT_FALSE(view.shoots()[wa].doubleBooked);
    // Each block sits in its photographer's column, on Saturday's row.
    EXPECT_FALSE(view.blockRect(li).isEmpty());
    EXPECT_EQ(view.blockRect(li).left(), view.blockRect(zh).left());
    EXPECT_GT(view.blockRect(wa).left(), view.blockRect(li).left());
    EXPECT_TRUE(cal.lblSummary->text().contains(QStringLiteral("2 次撞档"))) << cal.lblSummary->text().toStdString();

    // Dropping 张伟's block on 周敏's column keeps its time of day.
    const auto target = view.targetAt(view.blockRect(wa).center(), view.shoots()[zh]);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->photographer, 1);
    EXPECT_EQ(target->time, QDateTime(saturday, QTime(10, 30)));

    // Moved after asking: to 周敏 at 14:00, which clashes with nobody.
    s.msgs.asked.clear();
    s.msgs.answer = false;
    EXPECT_FALSE(cal.moveShoot(zh, QDateTime(saturday, QTime(14, 0)), 1));
    ASSERT_EQ(s.msgs.asked.size(), 1);
    EXPECT_TRUE(s.msgs.asked[0].contains(QStringLiteral("周敏")));
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_SaleD WHERE CameristID = 42")).toInt(), 1) << "No writes nothing";
    s.msgs.answer = true;
    EXPECT_TRUE(cal.moveShoot(zh, QDateTime(saturday, QTime(14, 0)), 1));
    ASSERT_TRUE(cal.waitForRead());
    const ResultSet moved = s.t.select(QStringLiteral("SELECT CameristID, Camerist, ReserveDate FROM U_SaleD INNER JOIN U_Sale "
                                                      "ON U_SaleD.MasterID = U_Sale.ID WHERE U_Sale.Code = 'YY003'"));
    ASSERT_EQ(moved.rowCount(), 1);
    EXPECT_EQ(moved.integer(0, QStringLiteral("CameristID")), 42);
    EXPECT_EQ(moved.text(0, QStringLiteral("Camerist")), QStringLiteral("周敏"));
    EXPECT_EQ(moved.value(0, QStringLiteral("ReserveDate")).toDateTime(), QDateTime(saturday, QTime(14, 0)));
    for (const CalendarShoot &sh : cal.calendar()->shoots())
        EXPECT_FALSE(sh.doubleBooked) << sh.member.toStdString();

    // The stage filter shows only what reached a stage; nothing was shot yet.
    cal.setStageFilter(int(ShootStage::Taken));
    EXPECT_TRUE(cal.calendar()->shoots().isEmpty());
    cal.setStageFilter(-1);
    ASSERT_EQ(cal.calendar()->shoots().size(), 3);

    // A double click opens the order where the desk takes it next: taking photos.
    TfrmWorkEdit *opened = nullptr;
    QObject::connect(&cal, &TfrmShootCalendar::workEditOpened, [&](TfrmWorkEdit *e) { opened = e; });
    emit cal.calendar()->openRequested(s.indexOf(cal, QStringLiteral("王芳")));
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->waitForLoad(10000)); // the editor reads the order on its reader thread
    EXPECT_EQ(opened->stage(), OrderStage::TakePhotos);
    EXPECT_EQ(opened->edtCode->text(), QStringLiteral("YY002"));
    EXPECT_EQ(opened->edtName->text(), QStringLiteral("王芳"));

    // Day and month views of the same Saturday.
    cal.setView(CalendarView::Day);
    ASSERT_TRUE(cal.waitForRead());
    EXPECT_EQ(cal.calendar()->shoots().size(), 3);
    // A block's top stands for its time; dropped beside another family's block it takes that time and column.
    const QRect li10 = cal.calendar()->blockRect(s.indexOf(cal, QStringLiteral("李娜")));
    const QRect wa10 = cal.calendar()->blockRect(s.indexOf(cal, QStringLiteral("王芳")));
    ASSERT_FALSE(li10.isEmpty());
    EXPECT_EQ(li10.top(), wa10.top()) << "both at 10:00";
    const auto back = cal.calendar()->targetAt(QPoint(wa10.center().x(), li10.top() + 2), cal.calendar()->shoots()[0]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, QDateTime(saturday, QTime(10, 0)));
    EXPECT_EQ(cal.calendar()->photographers()[back->photographer].name, QStringLiteral("周敏"));

    // Dragged with the mouse by its middle, down to where 张伟's 14:00 block begins: 李娜 goes to 14:00.
    const QRect zh14 = cal.calendar()->blockRect(s.indexOf(cal, QStringLiteral("张伟")));
    const QPoint grab = li10.center(), drop = grab + QPoint(0, zh14.top() - li10.top());
    auto mouse = [&](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(cal.calendar()->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(cal.calendar(), &e);
    };
    s.msgs.asked.clear();
    s.msgs.answer = true;
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(QEvent::MouseMove, grab + QPoint(0, 20), Qt::LeftButton);
    mouse(QEvent::MouseMove, drop, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, drop, Qt::NoButton);
    ASSERT_EQ(s.msgs.asked.size(), 1);
    EXPECT_TRUE(s.msgs.asked[0].contains(QStringLiteral("14:00"))) << s.msgs.asked[0].toStdString();
    ASSERT_TRUE(cal.waitForRead());
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT ReserveDate FROM U_SaleD INNER JOIN U_Sale ON U_SaleD.MasterID = U_Sale.ID "
                                        "WHERE U_Sale.Code = 'YY001'")).toDateTime(),
              QDateTime(saturday, QTime(14, 0)));
    cal.setView(CalendarView::Month);
    ASSERT_TRUE(cal.waitForRead());
    EXPECT_EQ(cal.calendar()->shoots().size(), 3);
    const QDate clicked = cal.calendar()->dayAt(QPoint(5 * cal.calendar()->width() / 7 + 10, 40 + 3 * 60));
    EXPECT_EQ(clicked.dayOfWeek(), 6);
}

TEST(TfrmShootCalendar, ReadsTheWeekOffTheWindowsThread)
{
    test::OrderStudio s(true); // a file: the reader opens a connection of its own
    s.exec(QStringLiteral("INSERT INTO U_Sale (ID, Closed, Code, Name, ChildName, NameID) VALUES (1, 0, 'YY001', '李娜', '李宝宝', 1)"));
    s.exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist, ReserveDate) "
                          "VALUES (1, 0, 1, 41, '陈晓', '2026-06-20 10:00')"));
    FrameworkContext ctx;
    ctx.db = &s.db();
    TfrmShootCalendar cal(ctx);
    cal.setDate(QDate(2026, 6, 18));
    // The constructor and the date change returned before the rows were read.
    EXPECT_TRUE(cal.calendar()->shoots().isEmpty());
    EXPECT_EQ(cal.lblSummary->text(), QStringLiteral("正在读取预约..."));
    ASSERT_TRUE(cal.waitForRead());
    ASSERT_EQ(cal.calendar()->shoots().size(), 1);
    EXPECT_EQ(cal.calendar()->shoots()[0].member, QStringLiteral("李娜"));

    // Booked in another page meanwhile: coming back to the calendar's tab shows it.
    cal.show();
    cal.hide();
    s.exec(QStringLiteral("INSERT INTO U_SaleD (ID, Closed, MasterID, CameristID, Camerist, ReserveDate) "
                          "VALUES (2, 0, 1, 41, '陈晓', '2026-06-21 15:00')"));
    cal.show();
    ASSERT_TRUE(cal.waitForRead());
    EXPECT_EQ(cal.calendar()->shoots().size(), 2);
}
