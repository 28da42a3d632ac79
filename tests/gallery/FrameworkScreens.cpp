// The list pages, record editor and customisation dialogs, on a small studio.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "engine/Database.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditRecordSet.h"
#include "framework/FrameworkContext.h"
#include "framework/GridFilterRow.h"
#include "framework/GridListModel.h"
#include "framework/GridNestedModel.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "framework/TfrmCustomizeDataEdit.h"
#include "framework/TfrmCustomizeEdit.h"
#include "framework/TfrmEdit.h"
#include "framework/TfrmPageGridTab.h"
#include "catalogue/TCatalogue.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

using namespace tyke;

namespace {

// Shows list grids, a page with details, a sample editor and the customisation dialogs over
// generated members and exchanges. Each screen calls studio for a fresh in-memory desk, sets
// options or adds rows, and only then builds its widget. The grids fill their models in the
// background, so rows are selected, filtered or expanded after waitUntilComplete. The studio is
// finally tied to the returned widget, whose context lives in it.
struct Studio : gallery::GalleryDesk {};

// Runs the SQL as given, without binding values, so quotes inside inserted text would have to be
// escaped by the caller.
void exec(Studio &s, const QString &sql)
{
    s.db->connection().execute(sql);
}

// Creates the desk with eight members, five exchanges and their detail lines. The rows are added
// after openDesk, under a fixed clock.
std::shared_ptr<Studio> studio()
{
    auto s = std::make_shared<Studio>();
    s->db = std::make_unique<Database>(Connection::openInMemory(mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    s->db->connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    s->openDesk();
    const QStringList names{QStringLiteral("王小米"), QStringLiteral("李朵朵"), QStringLiteral("张乐乐"), QStringLiteral("陈果果"),
                            QStringLiteral("刘豆豆"), QStringLiteral("赵安安"), QStringLiteral("周欣欣"), QStringLiteral("吴天天")};
    for (int i = 0; i < names.size(); ++i) {
        // One number feeds several columns. For i = 7 the member has ID 8, code HY1007, 1140 on
        // the account, 295 points and the date 2026-02-18. The day is a 1 followed by the ID, so
        // the date only works while IDs have one digit; the month stays between 1 and 6.
        exec(*s, QStringLiteral("INSERT INTO U_Member (ID, Code, Name, ChildName, Sex, Mobile, Area, Account, Point, CreateDate, Closed) "
                                "VALUES (%1, 'HY%2', '%3妈妈', '%3', '%4', '1391234%2', '市区', %5, %6, #2026-0%7-1%1 10:00:00#, 0)")
                 .arg(i + 1).arg(1000 + i).arg(names[i]).arg(i % 2 ? QStringLiteral("女") : QStringLiteral("男"))
                 .arg(300 + i * 120).arg(50 + i * 35).arg(1 + i % 6));
    }
    const QStringList gifts{QStringLiteral("儿童相框"), QStringLiteral("卡通水杯"), QStringLiteral("毛绒玩偶"), QStringLiteral("成长相册")};
    for (int v = 1; v <= 5; ++v) {
        exec(*s, QStringLiteral("INSERT INTO U_Exchange (ID, Code, NameID, Name, Sales, Point, CreateDate, Closed) "
                                "VALUES (%1, 'DH2026061500%1', %1, '%2妈妈', '前台小林', %3, #2026-06-1%1 15:00:00#, 0)")
                 .arg(v).arg(names[v]).arg(80 * v));
        // One to three lines per exchange: v = 1 gives two, v = 2 three and v = 3 one. Line IDs
        // are v * 10 + l, so 20, 21 and 22 for the second exchange, and cannot collide while an
        // exchange has at most ten lines.
        for (int l = 0; l < 1 + v % 3; ++l)
            exec(*s, QStringLiteral("INSERT INTO U_ExchangeD (ID, MasterID, Name, Unit, Number, Point, Amount) "
                                    "VALUES (%1, %2, '%3', '个', 1, %4, %4)")
                     .arg(v * 10 + l).arg(v).arg(gifts[(v + l) % gifts.size()]).arg(40 * (l + 1)));
    }
    return s;
}

// Builds the member grid in the view named by viewOption; an empty name leaves the stored option
// untouched. The option goes in under the table's key before the grid is created, so the grid
// finds it when it is set up.
QWidget *memberGrid(const QString &viewOption)
{
    auto s = studio();
    if (!viewOption.isEmpty())
        s->options->SetOption(QStringLiteral("U_Member"), viewOption, true);
    auto *g = new TframeGrid(s->ctx);
    g->setKey(QStringLiteral("U_Member"));
    g->setCaption(s->catalogue->TableDisplayName(QStringLiteral("U_Member")));
    g->Refresh(true);
    g->model()->waitUntilComplete();
    // Selects the whole second row. The index would be invalid if the rows had not arrived yet.
    g->view()->selectionModel()->select(g->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g->resize(980, 420);
    gallery::keepAlive(g, s);
    return g;
}

// A follow-up editor with its remarks folded away.
class GalleryTouchEdit : public TfrmEdit {
public:
    // Adds three labelled rows to the basic group it inherits and two further groups, then folds
    // the last one. Only the name is bound to a field; the other inputs are there for their looks.
    explicit GalleryTouchEdit(FrameworkContext &c) : TfrmEdit(c)
    {
        auto *name = new QLineEdit(QStringLiteral("王小米妈妈"), this);
        auto *type = new QComboBox(this);
        type->setEditable(true);
        type->addItems({QStringLiteral("电话"), QStringLiteral("短信"), QStringLiteral("到店")});
        auto *date = new QDateEdit(QDate(2026, 6, 15), this);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        basicGroup->form()->addRow(QStringLiteral("会员:"), name);
        basicGroup->form()->addRow(QStringLiteral("联系方式:"), type);
        basicGroup->form()->addRow(QStringLiteral("联系日期:"), date);
        auto *content = addGroup(QStringLiteral("联系内容"));
        // A row added without a label spans both columns of the form, which gives the text box the
        // full width.
        content->form()->addRow(new QPlainTextEdit(QStringLiteral("预约周六上午拍摄周岁照，提醒带两套衣服。"), this));
        auto *remarks = addGroup(QStringLiteral("备注"));
        remarks->form()->addRow(new QPlainTextEdit(this));
        CollapseGroup(remarks);
        bindEditor(name, QStringLiteral("Name"), BoundEditorKind::Text);
    }

protected:
    // Reports success without writing anything, since the gallery only needs the editor's
    // appearance.
    bool ValidateAndSave() override { return true; }
    void BeforePost(QString &) override {}
};

} // namespace

GALLERY_SCREEN("grid-page-detail-tabs")
{
    auto s = studio();
    auto *page = new TfrmPageGridTab(s->ctx, QStringLiteral("U_Exchange"));
    page->Refresh(true);
    page->master()->model()->waitUntilComplete();
    auto *sel = page->master()->view()->selectionModel();
    sel->select(page->master()->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds to the selection, so the first and third rows are both selected
    // and the detail tabs face more than one master.
    sel->select(page->master()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page->resize(1100, 640);
    gallery::keepAlive(page, s);
    return page;
}

GALLERY_SCREEN("grid-view-table") { return memberGrid(QString()); }
GALLERY_SCREEN("grid-view-banded") { return memberGrid(QStringLiteral("BandedTableView")); }
GALLERY_SCREEN("grid-view-card") { return memberGrid(QStringLiteral("CardView")); }
GALLERY_SCREEN("grid-view-chart") { return memberGrid(QStringLiteral("ChartView")); }

GALLERY_SCREEN("grid-filter-row")
{
    auto s = studio();
    // Filtering is switched on through the option store before the grid exists.
    s->options->SetOption(QStringLiteral("U_Member.Filtering"), QStringLiteral("True"), true);
    auto *g = new TframeGrid(s->ctx);
    g->setKey(QStringLiteral("U_Member"));
    g->setCaption(s->catalogue->TableDisplayName(QStringLiteral("U_Member")));
    g->Refresh(true);
    g->model()->waitUntilComplete();
    g->resize(980, 420);
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->columns()[c].field == QLatin1String("Name") && g->filterRow()->editor(c)) {
            // The column is looked up by field name because its position depends on the layout,
            // and a column may have no editor. Every generated member's name ends with this text.
            // applyNow puts the filter into effect before the widget is returned.
            g->filterRow()->editor(c)->setText(QStringLiteral("妈妈"));
            g->filterRow()->applyNow();
        }
    gallery::keepAlive(g, s);
    return g;
}

GALLERY_SCREEN("grid-nested-details")
{
    auto s = studio();
    auto *g = new TframeGrid(s->ctx);
    // The key joins the master table and its detail table with a dot.
    g->setKey(QStringLiteral("U_Exchange.U_ExchangeD"));
    g->setCaption(s->catalogue->TableDisplayName(QStringLiteral("U_Exchange")));
    g->Refresh(true);
    g->resize(980, 460);
    g->model()->waitUntilComplete();
    // The tree is laid out once the rows are there and before any of them is expanded.
    g->nestedView()->doItemsLayout();
    // Opens the first and third masters and leaves the second folded, so both states are visible.
    // The row check skips a master that is not there.
    for (int r : {0, 2})
        if (r < g->nestedModel()->rowCount())
            g->nestedView()->expand(g->nestedModel()->masterIndex(r));
    gallery::keepAlive(g, s);
    return g;
}

GALLERY_SCREEN("editor-collapsed-groups")
{
    auto s = studio();
    auto *e = new GalleryTouchEdit(s->ctx);
    // The editor receives only a raw pointer to the record set, so the set is kept alive with it
    // further down. The set in turn works on the studio's database, which needs the same care.
    auto data = std::make_shared<EditRecordSet>(*s->db, QStringLiteral("U_Touch"));
    e->open(data.get(), QStringLiteral("U_Member.U_Touch"), EditMode::Add, {QStringLiteral("0"), QStringLiteral("0")});
    e->setWindowTitle(QStringLiteral("新增联系记录"));
    e->resize(720, 560);
    gallery::keepAlive(e, data);
    gallery::keepAlive(e, s);
    return e;
}

GALLERY_SCREEN("customize-edit")
{
    auto s = studio();
    auto *d = new TfrmCustomizeEdit(s->ctx);
    gallery::keepAlive(d, s);
    return d;
}

GALLERY_SCREEN("customize-data-edit")
{
    auto s = studio();
    // Two values for the member's area are stored before the dialog is built, so it has entries to
    // show for that field.
    exec(*s, QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9001, '新城区', 'U_Member.Area', 1, 0)"));
    exec(*s, QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9002, '高新区', 'U_Member.Area', 2, 0)"));
    auto *d = new TfrmCustomizeDataEdit(s->ctx);
    d->setKey(QString());
    d->show();
    // The wildcard with the recursive flag returns the items of every level, not just the top
    // ones. The field is recognised by the key in its item data, so its caption and place in the
    // tree may change.
    for (QTreeWidgetItem *top : d->tvFields->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (top->data(0, Qt::UserRole + 1).toString() == QLatin1String("U_Member.Area"))
            d->tvFields->setCurrentItem(top);
    gallery::keepAlive(d, s);
    return d;
}
