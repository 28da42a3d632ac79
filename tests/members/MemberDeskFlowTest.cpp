// A front-desk morning: sign in, set up card types, register a family and the
// friend they brought, then find them again in the member list.
#include "foundation/PasswordHash.h"
#include "foundation/TLoginCheck.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "members/MemberScreensFixture.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "members/TfrmModalSelect.h"
#include "members/TfrmVIPTypeEdit.h"
#include "members/TfrmVIPTypePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>

using namespace tyke;

namespace {
// Runs one quick search as a user would and returns the matching names.
QStringList found(TfrmMemberList &page, const QString &field, const QString &op, const QString &value)
{
    TframeFastQuery *q = page.fastQuery;
    // choose the field, then the operator by its caption
    q->PresetQuery(field, 0, QString());
    // The operator is looked up after the field is set, because the captions on offer can differ
    // between fields.
    const int opIndex = q->cmbOperator->findText(op);
    // The function returns a value, which rules out the ASSERT macros; a missing caption is
    // recorded and the search still goes on with -1.
    EXPECT_GE(opIndex, 0) << field.toStdString() << " " << op.toStdString();
    EXPECT_TRUE(q->PresetQuery(field, opIndex, value));
    page.queryRequested();
    GridListModel *m = page.master()->model();
    // The row count is final only once the query has completed, and each row must be loaded before
    // its value is read.
    m->waitUntilComplete();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r) {
        m->waitForRows(r, r);
        names << m->value(r, QStringLiteral("Name")).toString();
    }
    // Sorting makes the result independent of the grid's own order.
    names.sort();
    return names;
}
} // namespace

// Each stage uses what the one before stored: the login supplies the person, the type editor the
// card, the first member the introducer of the second. The order can't be changed.
TEST(MemberDesk, SignInCreateTypesRegisterWithReferrerAndFindAgain)
{
    test::MemberStudio s;
    // Clearing members and types lets the searches expect exact name lists and makes the first
    // tree node the new parent type.
    s.t.exec(QStringLiteral("DELETE FROM U_Member"));
    s.t.exec(QStringLiteral("DELETE FROM U_VIPType"));
    // The password column holds a hash, so the sign-in below has to check the typed password
    // against it.
    s.t.exec(QStringLiteral("INSERT INTO U_Personnel (ID, Name, LoginName, [Password], DepartmentID, WorkID, QueryID, Closed) "
                            "VALUES (900, '前台小李', 'xiaoli', '%1', 1, 1, 1, 0)")
                 .arg(*HashPassword(QStringLiteral("Desk2026"))));
    LoginRequest req;
    req.name = QStringLiteral("xiaoli");
    req.password = QStringLiteral("Desk2026");
    const LoginResult who = TLoginCheck::run(s.t.db(), req);
    ASSERT_EQ(who.outcome, LoginOutcome::Success) << who.message.toStdString();
    // The screens take the person from this context, so it is set before any of them opens.
    s.ctx.personnelId = who.personnelId;
    ASSERT_TRUE(s.options.Load(who.personnelId));

    // Card types through the type editor.
    {
        TfrmVIPTypeEdit types(s.t.db(), false);
        types.start(TfrmVIPTypeEdit::Browse, 0);
        types.nameEdit()->setText(QStringLiteral("金卡"));
        types.discountBox()->setChecked(true);
        types.discountEdit()->setValue(88);
        types.actSave()->trigger();
        // The parent is saved first, so that the new type has a stored record to hang under.
        types.actNewChild()->trigger();
        types.nameEdit()->setText(QStringLiteral("金卡储值"));
        types.accountBox()->setChecked(true);
        types.accountEdit()->setValue(2000);
        types.actSave()->trigger();
        ASSERT_TRUE(types.changed()) << s.msgs.all().toStdString();
    }
    const qint64 goldStored = s.t.scalar(QStringLiteral("SELECT ID FROM U_VIPType WHERE Name = '金卡储值'")).toLongLong();
    // A missing row would read as 0.
    ASSERT_GT(goldStored, 0);

    TfrmMemberList page(s.ctx);
    page.resize(1100, 700);
    page.show();
    page.rootNode()->child(0)->setExpanded(true);
    QTreeWidgetItem *node = page.findType(goldStored);
    ASSERT_NE(node, nullptr);
    // With the old selection gone, the stored-value card is the one type the editor can take over.
    page.tlTree->clearSelection();
    node->setSelected(true);

    // The family, opened from the list with the stored-value card chosen in the tree.
    auto registerMember = [&](const QString &name, const QString &mobile, const QDate &birthday, qint64 introducer) {
        // Each registration gets a fresh editor in add mode. Card name and opening amount must
        // already be filled in from the type chosen in the tree.
        TfrmMemberEdit ed(s.ctx);
        EXPECT_TRUE(ed.open(EditMode::Add, 0, page.editorContext(page.master(), 1)));
        EXPECT_EQ(ed.edtVIPType->text(), QStringLiteral("金卡储值"));
        EXPECT_EQ(ed.edtAccount->text(), QStringLiteral("2000.00"));
        ed.edtName->setText(name);
        ed.edtMobile->setText(mobile);
        ed.edtBirthday->setDate(birthday);
        // Setting the date from code doesn't leave the field, so the step that follows leaving it
        // is called by hand.
        ed.birthdayLeft();
        // An id of 0 means nobody brought this member.
        if (introducer) {
            // The hook runs the selection dialog without waiting for a user: it selects the row
            // with the introducer's id, triggers OK and reports whether that was accepted. It must
            // be set before pickIntroducer is called.
            ed.selectRun = [introducer](TfrmModalSelect &dlg) {
                dlg.show();
                for (int r = 0; r < dlg.model()->rowCount(); ++r)
                    if (dlg.model()->value(r, QStringLiteral("ID")).toLongLong() == introducer)
                        dlg.grid()->selectRow(r);
                dlg.actOK->trigger();
                return dlg.result() == QDialog::Accepted;
            };
            ed.pickIntroducer();
        }
        ed.actOK->trigger();
        EXPECT_TRUE(ed.saved()) << s.msgs.all().toStdString();
        return ed.recordId();
    };
    // The first member must be saved before the second, whose introducer is found by this id.
    const qint64 first = registerMember(QStringLiteral("刘洋"), QStringLiteral("13800001111"), QDate(2021, 3, 8), 0);
    const qint64 friendId = registerMember(QStringLiteral("孙悦"), QStringLiteral("13900002222"), QDate(2022, 7, 19), first);
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT Introducer FROM U_Member WHERE ID = %1").arg(friendId)).toString(), QStringLiteral("刘洋"));
    // The id is stored with a comma on both sides, so 12 becomes ,12, and can't be mistaken for
    // part of 112.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT IntroducerIDs FROM U_Member WHERE ID = %1").arg(friendId)).toString(),
              QStringLiteral(",%1,").arg(first));
    // The test enters no code; SY has to come from the name 孙悦.
    EXPECT_EQ(s.t.scalar(QStringLiteral("SELECT PYCode FROM U_Member WHERE ID = %1").arg(friendId)).toString(), QStringLiteral("SY"));

    // Found again by name, mobile and birthday, under the type's parent too.
    page.tlTree->clearSelection();
    // Both members hold the child type, so selecting its parent must include them as well.
    page.rootNode()->child(0)->setSelected(true);
    EXPECT_EQ(found(page, QStringLiteral("Name"), QStringLiteral("包含"), QStringLiteral("悦")), QStringList{QStringLiteral("孙悦")});
    EXPECT_EQ(found(page, QStringLiteral("Mobile"), QStringLiteral("是(精确的)"), QStringLiteral("13800001111")),
              QStringList{QStringLiteral("刘洋")});
    ASSERT_TRUE(page.fastQuery->PresetQuery(QStringLiteral("Birthday"), 0, QString()));
    // Takes the caption for a full date if the birthday field offers it, otherwise plain equality.
    // The field was preset just above so that its operators are in the list.
    const QString op = page.fastQuery->cmbOperator->findText(QStringLiteral("年月日为")) >= 0 ? QStringLiteral("年月日为")
                                                                                              : QStringLiteral("等于");
    EXPECT_EQ(found(page, QStringLiteral("Birthday"), op, QStringLiteral("2022-07-19")), QStringList{QStringLiteral("孙悦")});
}
