// The administration screens with a small studio: the staff page with its
// department tree, the staff editor, the department and company editors, the
// rights page and both group editors with the people chooser, backup, restore
// and upkeep.
#include "gallery/Gallery.h"
#include "gallery/GalleryDesk.h"

#include "admin/TframeSelectPersonnel.h"
#include "admin/TfrmBackup.h"
#include "admin/TfrmCompanyEdit.h"
#include "admin/TfrmDepartmentEdit.h"
#include "admin/TfrmDepartmentPersonnel.h"
#include "admin/TfrmPersonnelEdit.h"
#include "admin/TfrmQueryRightEdit.h"
#include "admin/TfrmRight.h"
#include "admin/TfrmUpkeep.h"
#include "admin/TfrmWorkRightEdit.h"
#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/PasswordHash.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "resources/StartingContent.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace tyke;

namespace {

// Adds the path of the database file to the desk, because the backup, restore and upkeep dialogs
// are given a path and not an open Database.
struct AdminStudio : gallery::GalleryDesk {
    QString file;
};

void run(Database &db, const QString &sql) { db.ExecuteSql(sql); }

// A studio of two shops with their staff, a front-desk group and a group that sees two people.
std::shared_ptr<AdminStudio> adminStudio(bool useRight = true)
{
    // Shared, because each screen passes the studio to gallery::keepAlive together with its
    // widget: the widget still needs the database after the screen function has returned.
    auto s = std::make_shared<AdminStudio>();
    s->file = s->dir.filePath(QStringLiteral("Tykeshot.db"));
    s->db = std::make_unique<Database>(Connection::open(s->file, mainDatabaseDefinition()), QStringLiteral("Tykeshot"));
    Database &db = *s->db;
    // Set before any row is written, so whatever takes its time from this clock gets the same
    // moment at every run.
    db.connection().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    // An update, not an insert: it counts on the new database already holding company 1.
    // Department 1 below is treated in the same way.
    run(db, QStringLiteral("UPDATE U_Company SET Name = '小脚丫儿童摄影', Personnel = '林晓', Tel = '0571-88886666', "
                           "Address = '杭州市西湖区文三路 88 号', Country = '中国', Province = '浙江', City = '杭州', "
                           "Email = 'hello@xiaojiaoya.cn', Web = 'www.xiaojiaoya.cn' WHERE ID = 1"));
    // The columns are ID, ParentID, Pedigree, Name and Code. Pedigree lists the IDs from the top
    // department down to the row itself, with a comma at both ends: department 6 under 5 has
    // ",5,6,". A new row must keep ParentID and Pedigree in step.
    const char *departments[][5] = {
        {"2", "1", ",1,2,", "摄影部", "02"}, {"3", "1", ",1,3,", "前台", "03"}, {"4", "1", ",1,4,", "后期制作", "04"},
        {"5", "0", ",5,", "城西分店", "10"}, {"6", "5", ",5,6,", "分店前台", "11"},
    };
    for (const auto &d : departments)
        run(db, QStringLiteral("INSERT INTO U_Department (ID, ParentID, Pedigree, Name, Code, Closed) VALUES (%1, %2, '%3', '%4', '%5', 0)")
                    .arg(QLatin1String(d[0]), QLatin1String(d[1]), QLatin1String(d[2]), QString::fromUtf8(d[3]), QLatin1String(d[4])));
    run(db, QStringLiteral("UPDATE U_Department SET Personnel = '林晓' WHERE ID = 1"));
    // The group IDs 2 and 3 are fixed because the staff rows below name them in WorkID, and the
    // rights screens open group 2 by its number.
    run(db, QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, TableRelations, System, Remark, Closed) "
                           "VALUES (2, '前台接待', ',0,1,6,7,9,50,', ',7,13,14,17,18,1,', ',7,1,1,1,1,3,', '', 0, '接待、开单与收款', 0)"));
    run(db, QStringLiteral("INSERT INTO S_WorkGroup (ID, Name, WorkGroup, Tables, TableWorks, TableRelations, System, Remark, Closed) "
                           "VALUES (3, '摄影师', ',0,2,3,6,50,', ',13,14,17,18,', ',5,5,5,5,', '', 0, '拍照与选片', 0)"));
    // The 3 and 4 in the list are the IDs of the two front-desk people inserted below.
    run(db, QStringLiteral("INSERT INTO S_QueryGroup (ID, Name, QueryGroup, System, Remark, Closed) VALUES (5, '看前台两人', ',3,4,', 0, '店长查看前台的资料', 0)"));
    // The columns are ID, Name, Sex, DepartmentID, Department, LoginName, WorkID, QueryID and
    // Mobel. The department's name is stored beside its ID, so both must agree with the
    // departments above. Person 6 has an empty login name.
    const char *staff[][9] = {
        {"2", "林晓", "女", "1", "总店", "linxiao", "1", "1", "13905710001"},
        {"3", "王芳", "女", "3", "前台", "wangfang", "2", "4", "13905710002"},
        {"4", "陈静", "女", "3", "前台", "chenjing", "2", "4", "13905710003"},
        {"5", "赵磊", "男", "2", "摄影部", "zhaolei", "3", "4", "13905710004"},
        {"6", "孙悦", "女", "4", "后期制作", "", "3", "3", "13905710005"},
        {"7", "刘洋", "男", "6", "分店前台", "liuyang", "2", "2", "13905710006"},
    };
    // Hashed once and given to all six people; if hashing yields nothing, an empty text is stored
    // instead.
    const QString hash = HashPassword(QStringLiteral("gallery")).value_or(QString());
    // QString::arg takes at most nine texts in one call, so %1 to %9 are replaced together and the
    // second call fills %10. The code is built from the ID: person 2 gets 0002.
    for (const auto &p : staff)
        run(db, QStringLiteral("INSERT INTO U_Personnel (ID, Name, Sex, DepartmentID, Department, LoginName, [Password], WorkID, QueryID, "
                               "ViewID, Mobel, Code, Closed) VALUES (%1, '%2', '%3', %4, '%5', '%6', '%7', %8, %9, 1, '%10', '000%1', 0)")
                    .arg(QLatin1String(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]), QLatin1String(p[3]),
                         QString::fromUtf8(p[4]), QLatin1String(p[5]), hash, QLatin1String(p[6]), QLatin1String(p[7]))
                    .arg(QLatin1String(p[8])));
    // All rows are in place before the desk opens, and the options and rights are used only after
    // it.
    s->openDesk();
    // The option and the loaded rights get the same useRight value, so the stored setting and the
    // rights in force do not disagree. The rights loaded are those of person 1.
    s->options->SetOption(QStringLiteral("UseRight"), useRight ? QStringLiteral("True") : QStringLiteral("False"), true);
    s->rights->LoadRights(1, useRight);
    return s;
}

// Looks at direct children only and returns the first whose text matches. A null parent skips the
// loop and gives null, just as a missing name does.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    return nullptr;
}

} // namespace

GALLERY_SCREEN("admin-department-personnel")
{
    auto s = adminStudio();
    auto *page = new TfrmDepartmentPersonnel(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 720);
    // The tree is opened from the root down. A department that findDepartment does not return is
    // left out, and the picture is still made.
    page->tlTree->expandItem(page->rootNode());
    if (QTreeWidgetItem *head = page->findDepartment(1)) {
        page->tlTree->expandItem(head);
        // Makes department 1 the current node before the second row of the list is selected
        // further down.
        page->tlTree->setCurrentItem(head);
    }
    if (QTreeWidgetItem *branch = page->findDepartment(5))
        page->tlTree->expandItem(branch);
    page->master()->view()->selectRow(1);
    return page;
}

GALLERY_SCREEN("admin-personnel-edit-new")
{
    auto s = adminStudio();
    auto *ed = new TfrmPersonnelEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("新增人员"));
    // A new person has no ID yet, so 0 is passed. The last two context entries are the department
    // the person is to join, 3 and its name, matching the row in adminStudio.
    ed->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("3"),
                                QStringLiteral("前台")});
    ed->edtName->setText(QStringLiteral("周敏"));
    ed->edtLoginName->setText(QStringLiteral("zhoumin"));
    ed->edtPassword->setText(QStringLiteral("secret"));
    ed->edtConfirm->setText(QStringLiteral("secret"));
    // findText gives -1 for an unknown name, which would leave the box without a choice, so the
    // text must equal the group's name in adminStudio.
    ed->cmbWorkGroup->setCurrentIndex(ed->cmbWorkGroup->findText(QStringLiteral("前台接待")));
    ed->cmbQueryGroup->setCurrentIndex(ed->cmbQueryGroup->findText(QStringLiteral("只查看本人数据")));
    ed->resize(820, 900);
    return ed;
}

GALLERY_SCREEN("admin-personnel-edit-locked-groups")
{
    // Opened by someone who may edit staff but not hand out rights.
    auto s = adminStudio();
    // Person 3 belongs to work group 2. The group is changed first and the rights are loaded again
    // afterwards, because those loaded in adminStudio belong to person 1.
    s->db->ExecuteSql(QStringLiteral("UPDATE S_WorkGroup SET WorkGroup = ',0,23,50,' WHERE ID = 2"));
    s->rights->LoadRights(3, true);
    // Keeps the context's person in line with the one whose rights were just loaded.
    s->ctx.personnelId = 3;
    auto *ed = new TfrmPersonnelEdit(s->ctx);
    gallery::keepAlive(ed, s);
    ed->setWindowTitle(QStringLiteral("编辑人员"));
    // Person 3 opens the record of person 4, a colleague, and not their own.
    ed->open(EditMode::Change, 4, {QStringLiteral("0"), QStringLiteral("0")});
    ed->resize(820, 900);
    return ed;
}

GALLERY_SCREEN("admin-department-edit")
{
    auto s = adminStudio();
    auto *dlg = new TfrmDepartmentEdit(*s->db);
    gallery::keepAlive(dlg, s);
    // Starts on department 3, which lies under department 1; the branch under 5 is then opened as
    // well, so both shops show their departments.
    dlg->start(TfrmDepartmentEdit::Browse, 3);
    if (QTreeWidgetItem *branch = dlg->findNode(5))
        dlg->tree()->expandItem(branch);
    return dlg;
}

GALLERY_SCREEN("admin-company-edit")
{
    auto s = adminStudio();
    auto *dlg = new TfrmCompanyEdit(s->ctx);
    gallery::keepAlive(dlg, s);
    dlg->load();
    // Put into the field after load has run; nothing here saves it, so it exists in the form only.
    dlg->memRemark->setPlainText(QStringLiteral("营业时间 9:00-20:00，周一休息。"));
    return dlg;
}

GALLERY_SCREEN("admin-rights")
{
    auto s = adminStudio();
    auto *page = new TfrmRight(s->ctx);
    gallery::keepAlive(page, s);
    page->resize(1280, 720);
    // Work group 2 is the front-desk group from adminStudio.
    page->tvGroups->setCurrentItem(page->findGroup(RightGroupKind::Work, 2));
    return page;
}

GALLERY_SCREEN("admin-work-right-edit-modules")
{
    auto s = adminStudio();
    auto *dlg = new TfrmWorkRightEdit(*s->db, 2);
    gallery::keepAlive(dlg, s);
    dlg->load();
    // Pages count from 0, so this is the second one. The next screen opens the same group on the
    // third.
    dlg->pages->setCurrentIndex(1);
    return dlg;
}

GALLERY_SCREEN("admin-work-right-edit-tables")
{
    auto s = adminStudio();
    auto *dlg = new TfrmWorkRightEdit(*s->db, 2);
    gallery::keepAlive(dlg, s);
    dlg->load();
    dlg->pages->setCurrentIndex(2);
    return dlg;
}

GALLERY_SCREEN("admin-query-right-edit")
{
    auto s = adminStudio();
    // Query group 5 is the one whose list names persons 3 and 4.
    auto *dlg = new TfrmQueryRightEdit(*s->db, 5);
    gallery::keepAlive(dlg, s);
    dlg->load();
    dlg->pages->setCurrentIndex(1);
    // The chooser is switched to its tree before the tree's nodes are read and expanded.
    dlg->chooser->setTreeView(true);
    QTreeWidget *tree = dlg->chooser->tvAvailable;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->expandItem(tree->topLevelItem(i));
    // The photography department is a child of department 1, so it is looked for under the first
    // top node; with an empty tree this step is skipped.
    if (QTreeWidgetItem *head = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr)
        tree->expandItem(childNamed(head, QStringLiteral("摄影部")));
    return dlg;
}

GALLERY_SCREEN("admin-backup")
{
    auto s = adminStudio();
    // The target folder is a fixed text, so the picture does not depend on where the studio's own
    // files lie.
    auto *dlg = new TfrmBackup(TfrmBackup::Mode::Backup, s->file, {}, QStringLiteral("/home/studio/文档/kelvo/Tykeshot/"));
    gallery::keepAlive(dlg, s);
    return dlg;
}

GALLERY_SCREEN("admin-restore")
{
    auto s = adminStudio();
    auto *dlg = new TfrmBackup(TfrmBackup::Mode::Restore, s->file, {}, s->dir.path() + QLatin1Char('/'));
    gallery::keepAlive(dlg, s);
    // Overwrites the path field with a fixed file name, so the picture does not show the studio's
    // own directory.
    dlg->edtPath->setText(QStringLiteral("/home/studio/文档/kelvo/Tykeshot/Backup/Tykeshot2026-06-14.db"));
    return dlg;
}

GALLERY_SCREEN("admin-upkeep")
{
    auto s = adminStudio();
    // The dialog receives the path only, while the studio keeps its own connection to the same
    // file open.
    auto *dlg = new TfrmUpkeep(s->file);
    gallery::keepAlive(dlg, s);
    dlg->checkExecute();
    return dlg;
}
