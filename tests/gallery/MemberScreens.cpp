// The member screens with a small studio of sample families: the member list with
// its card-type tree and detail tabs, the member editor (new and edit), the card
// type editor and the record select dialog.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "catalogue/TCatalogue.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "engine/BackgroundReader.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "members/TfrmModalSelect.h"
#include "members/TfrmVIPTypeEdit.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QDateEdit>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tyke;

namespace {

// Builds a small studio in a fresh database for each screen and puts one member screen on top of
// it in a chosen state. memberStudio writes the card types and members and opens the desk last;
// the screen then gets the context or the database, and keepAlive ties the studio to the widget,
// because these are passed by pointer or reference from objects the studio owns. The list screens
// wait for the model before they select or sort, as the rows may still be on their way.
struct MemberStudio : gallery::GalleryDesk {};

void run(Database &db, const QString &sql) { db.ExecuteSql(sql); }

// inFile: the studio in a file of its own, so that its lists read on worker threads.
std::shared_ptr<MemberStudio> memberStudio(bool inFile = false)
{
    auto s = std::make_shared<MemberStudio>();
    s->db = std::make_unique<Database>(inFile ? Connection::open(s->dir.filePath(QStringLiteral("Tykeshot.db")), mainDatabaseDefinition())
                                              : Connection::openInMemory(mainDatabaseDefinition()),
                                       QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    // A fixed clock keeps whatever is reckoned from today the same from one run to the next.
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // Both tables are emptied first, so that the fixed IDs below cannot clash with rows that the
    // database definition brings along.
    run(db, QStringLiteral("DELETE FROM U_VIPType GO DELETE FROM U_Member"));
    // ID, parent, pedigree, name, then one string that fills four columns at once: "88, NULL,
    // 2000, NULL" gives Discount 88, Times NULL, Account 2000 and Credited NULL. The pedigree
    // lists the IDs from the top type down to the type itself, with a comma at both ends, so type
    // 2 under type 1 has ",1,2,". Parent 0 marks a top type.
    const char *types[][5] = {
        {"1", "0", ",1,", "金卡", "88, NULL, NULL, NULL"},
        {"2", "1", ",1,2,", "金卡·储值2000", "88, NULL, 2000, NULL"},
        {"3", "1", ",1,3,", "金卡·年卡", "85, 365, NULL, NULL"},
        {"4", "0", ",4,", "银卡", "95, NULL, NULL, NULL"},
        {"5", "0", ",5,", "体验卡", "NULL, 30, NULL, NULL"},
    };
    for (const auto &t : types)
        run(db, QStringLiteral("INSERT INTO U_VIPType (ID, Closed, ParentID, Pedigree, Name, Discount, Times, Account, Credited, Exchange) "
                               "VALUES (%1, 0, %2, '%3', '%4', %5, 0)")
                    .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]), QString::fromUtf8(t[3]), QLatin1String(t[4])));
    // The card type is stored twice, as its ID and as its name, so both must agree with the list
    // of types above: member 1 has type 2 and the name of type 2.
    const char *members[][10] = {
        {"1", "刘洋", "刘子涵", "豆豆", "男", "2021-03-08", "13800001111", "2", "金卡·储值2000", "8001"},
        {"2", "孙悦", "孙一诺", "糖糖", "女", "2022-07-19", "13900002222", "3", "金卡·年卡", "8002"},
        {"3", "王芳", "王梓萱", "朵朵", "女", "2020-05-01", "13700003333", "4", "银卡", "8003"},
        {"4", "陈静", "陈浩宇", "乐乐", "男", "2023-01-22", "13600004444", "5", "体验卡", "8004"},
        {"5", "赵磊", "赵欣怡", "果果", "女", "2019-11-30", "13500005555", "2", "金卡·储值2000", "8005"},
    };
    // The first arg call fills %1 to %9 in one pass and leaves %10, which the second call then
    // takes as the lowest marker remaining. A new column has to keep the numbers in the statement
    // and the order of the arguments in step.
    for (const auto &m : members)
        run(db, QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, ChildName, PetName, Sex, Birthday, Mobile, VIPTypeID, VIPType, VIPNO, "
                               "VIPUse, CreateDate, Personnel, Point, Account, Discount) VALUES (%1, 0, '%2', '%3', '%4', '%5', #%6#, '%7', %8, '%9', "
                               "'%10', -1, #2026-06-01#, '前台', 120, 2000, 88)")
                    .arg(QLatin1String(m[0]), QString::fromUtf8(m[1]), QString::fromUtf8(m[2]), QString::fromUtf8(m[3]),
                         QString::fromUtf8(m[4]), QLatin1String(m[5]), QLatin1String(m[6]), QLatin1String(m[7]),
                         QString::fromUtf8(m[8]))
                    .arg(QLatin1String(m[9])));
    // Gives member 2 an introducer, member 1, and the lunar fields. member-edit-change opens this
    // member, so that its editor has them to show.
    run(db, QStringLiteral("UPDATE U_Member SET IntroducerID = 1, IntroducerIDs = ',1,', Introducer = '刘洋', "
                           "LunarBirthday = '壬寅年6月21日', Horoscope = '寅虎' WHERE ID = 2"));
    s->openDesk();
    return s;
}

} // namespace

GALLERY_SCREEN("members-list")
{
    auto s = memberStudio();
    auto *page = new TfrmMemberList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 760);
    // Type 1 is the parent of types 2 and 3, so opening it brings both into the picture.
    if (QTreeWidgetItem *gold = page->findType(1))
        gold->setExpanded(true);
    // Row 0 can only be selected once it has been read.
    page->master()->model()->waitUntilComplete();
    page->master()->view()->selectRow(0);
    return page;
}

namespace {
// More members, with surnames of one and two characters and a Latin name, for the order by name.
void addMoreMembers(Database &db)
{
    const char *more[][3] = {
        {"6", "欧阳娜娜", "13811116666"}, {"7", "李娜", "13822227777"}, {"8", "张伟", "13833338888"},
        {"9", "Amy Chen", "13844449999"}, {"10", "阿宝妈妈", "13855550000"}, {"11", "周敏", "13866661111"},
    };
    // These members get only the columns named here, without child, birthday or card number. They
    // all share type 4, and with the first five they make eleven.
    for (const auto &m : more)
        run(db, QStringLiteral("INSERT INTO U_Member (ID, Closed, Name, Mobile, VIPTypeID, VIPType, CreateDate, Personnel, Point) "
                               "VALUES (%1, 0, '%2', '%3', 4, '银卡', #2026-06-02#, '前台', 0)")
                    .arg(QLatin1String(m[0]), QString::fromUtf8(m[1]), QLatin1String(m[2])));
}

// Finds the column by its field name, so the screens do not depend on the column order. Without
// such a field it returns -1, which sortByColumn of a table view takes as no sort column.
int nameColumn(TframeGrid *g)
{
    const GridColumns &cols = g->model()->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field == QLatin1String("Name"))
            return i;
    return -1;
}
} // namespace

// Sorted by the parent's name: pinyin order (a-bao, chen, li, liu, ou-yang, sun, wang, zhang, zhao, zhou), Latin last.
GALLERY_SCREEN("members-list-sorted-by-name")
{
    auto s = memberStudio();
    // The extra members go in before the page is made, so that its first read already finds all
    // eleven.
    addMoreMembers(*s->db);
    auto *page = new TfrmMemberList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 760);
    TframeGrid *g = page->master();
    g->model()->waitUntilComplete();
    // Sorting makes the model read again, hence a wait on each side: the first lets the opening
    // read finish, the second makes sure that row 0 is the first row of the sorted list.
    g->view()->sortByColumn(nameColumn(g), Qt::AscendingOrder);
    g->model()->waitUntilComplete();
    g->view()->selectRow(0);
    return page;
}

// A list reading a long sort: the rows on screen stay, the mark says how far it has come.
GALLERY_SCREEN("members-list-reading")
{
    auto s = memberStudio(true);
    addMoreMembers(*s->db);
    auto *page = new TfrmMemberList(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 760);
    TframeGrid *g = page->master();
    g->model()->waitUntilComplete();
    // The list's worker is kept busy for a moment, as by a sort of a million rows.
    auto hold = std::make_shared<std::atomic<bool>>(false);
    // Two flags cross the threads: the worker sets started, and this side sets hold to let the
    // worker go. The worker stays busy as long as hold is false. Both are shared pointers, so they
    // live until the last side has finished with them.
    auto started = std::make_shared<std::atomic<bool>>(false);
    g->model()->reader().post(
        [hold, started](Connection &, const ReadControl &) {
            started->store(true);
            QDeadlineTimer limit(3000);
            while (!hold->load() && !limit.hasExpired())
                QThread::msleep(5);
            return 0;
        },
        [](int) {});
    // Running, not merely queued: the sort would drop a queued request.
    QDeadlineTimer startLimit(3000);
    // Gives up after three seconds, so a worker that never starts cannot hang the whole gallery.
    while (!started->load() && !startLimit.hasExpired())
        QThread::msleep(1);
    // There is no wait after this sort: the worker is still held, and the picture is meant to show
    // the list before the sorted rows arrive.
    g->view()->sortByColumn(nameColumn(g), Qt::DescendingOrder);
    g->showBusyMark();
    // The held job reports no progress of its own, so the signal is sent by hand with a made-up
    // count.
    emit g->model()->progressed(384000);
    // The pointer is null, but a shared pointer made with a deleter still runs it when the last
    // copy goes. Deleting the page therefore sets hold and frees the worker; failing that, its own
    // limit of three seconds does.
    gallery::keepAlive(page, std::shared_ptr<void>(nullptr, [hold](void *) { hold->store(true); }));
    return page;
}

namespace {
TfrmMemberEdit *newMemberEditor()
{
    auto s = memberStudio();
    auto *ed = new TfrmMemberEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增会员"));
    // The fifth and sixth entries are the ID and name of card type 2, and must match the row in
    // memberStudio.
    ed->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("2"),
                                QStringLiteral("金卡·储值2000")});
    ed->edtName->setText(QStringLiteral("周敏"));
    ed->edtBirthday->setDate(QDate(2023, 9, 29));
    // Setting the date from code moves no focus, so this step is called by hand, after the date is
    // in.
    ed->birthdayLeft();
    return ed;
}
} // namespace

GALLERY_SCREEN("member-edit-new")
{
    auto *ed = newMemberEditor();
    ed->resize(900, 1500); // a narrow page: one field a line
    return ed;
}

// The page of a 1366 × 768 front-desk screen: two columns, the basic group without scrolling.
GALLERY_SCREEN("member-edit-front-desk")
{
    auto *ed = newMemberEditor();
    ed->resize(1346, 560);
    return ed;
}

GALLERY_SCREEN("member-edit-change")
{
    auto s = memberStudio();
    auto *ed = new TfrmMemberEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("编辑会员"));
    // Member 2 is the one that memberStudio gave an introducer and lunar fields.
    ed->open(EditMode::Change, 2, {QStringLiteral("0"), QStringLiteral("0")});
    ed->resize(1346, 1000);
    return ed;
}

GALLERY_SCREEN("member-vip-types")
{
    auto s = memberStudio();
    auto *dlg = new TfrmVIPTypeEdit(*s->db, false);
    gallery::keepAlive(dlg, s);
    dlg->start(TfrmVIPTypeEdit::Browse, 2);
    return dlg;
}

GALLERY_SCREEN("member-select")
{
    auto s = memberStudio();
    auto *dlg = new TfrmModalSelect(s->ctx);
    gallery::keepAlive(dlg, s);
    dlg->setWindowTitle(QStringLiteral("选择介绍人"));
    dlg->setTableName(QStringLiteral("U_Member"));
    dlg->setColumns(QStringLiteral("IntroducerIDs, PersonnelID, ID, VIPNO, Name, VIPType, VIPDate, VIPUse, Point, CreateDate, Personnel, Birthday, Mobile, Tel"));
    // The text starts with AND because it is joined to a condition that is already there. It
    // leaves out member 4, so four of the five members remain.
    dlg->setExtraCondition(QStringLiteral("AND (ID <> 4) "));
    dlg->RunQuery();
    // Without this wait the dialog could be grabbed before its rows are in.
    dlg->model()->waitUntilComplete();
    return dlg;
}
