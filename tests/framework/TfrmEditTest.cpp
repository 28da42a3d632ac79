/*
 * Takes record editors through their whole life on a page: open, fill in, save or cancel, close.
 * Small editors derived from TfrmEdit stand for real forms: RecordStarted() fills the fields,
 * ValidateAndSave() checks them, sets the values and calls SaveRecord(), and BeforePost() may add
 * statements to the save. The editor works on a record set owned by the test, which has to outlive
 * it. Closing is deferred, so a test handles events before it looks for the page to be gone. The
 * folding groups and the money editor these forms are built from are checked here too.
 */
#include "FrameworkStudio.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TOptionStore.h"
#include "foundation/TPageControl.h"
#include "framework/CollapsibleGroup.h"
#include "framework/EditRecordSet.h"
#include "framework/FrameworkContext.h"
#include "framework/PageHost.h"
#include "framework/TMoneyEdit.h"
#include "framework/TfrmEdit.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// A small follow-up editor: the name is required.
class TouchEdit : public TfrmEdit {
public:
    explicit TouchEdit(FrameworkContext &c, QWidget *parent = nullptr) : TfrmEdit(c, parent)
    {
        edtName = new QLineEdit(this);
        basicGroup->form()->addRow(QStringLiteral("名称:"), edtName);
        bindEditor(edtName, QStringLiteral("Name"), BoundEditorKind::Text);
        remarks = addGroup(QStringLiteral("备注"));
        // Folded from the start, which the folding test relies on.
        CollapseGroup(remarks);
    }
    QLineEdit *edtName;
    CollapsibleGroup *remarks;
    // Statements a test wants to run along with the save; BeforePost() appends them.
    QStringList extra;

protected:
    bool ValidateAndSave() override
    {
        // Returning false before anything is set leaves the record as it was and the editor open
        // for another try.
        if (edtName->text().trimmed().isEmpty()) {
            ShowInformation(this, QStringLiteral("请录入 名称 。"));
            return false;
        }
        // A new record takes its ID and GUID from the session. In change mode the row has both
        // already, and they must not be replaced.
        if (mode() == EditMode::Add) {
            data()->setValue(QStringLiteral("ID"), session()->RecordID.toLongLong());
            data()->setValue(QStringLiteral("GUID"), session()->RecordGuid);
        }
        data()->setValue(QStringLiteral("Name"), edtName->text());
        return SaveRecord();
    }
    void BeforePost(QString &sql) override
    {
        // Each statement is closed with GO, which keeps it apart from the next one in the same
        // text.
        for (const QString &s : extra)
            sql += s + QStringLiteral(" GO ");
    }
};

// A member form that shows its stored value rounded to cents and writes back
// everything it shows, as forms do.
class AmountEdit : public TfrmEdit {
public:
    explicit AmountEdit(FrameworkContext &c, QWidget *parent = nullptr) : TfrmEdit(c, parent)
    {
        edtName = new QLineEdit(this);
        edtAccount = new QLineEdit(this);
        basicGroup->form()->addRow(QStringLiteral("名称:"), edtName);
        basicGroup->form()->addRow(QStringLiteral("储值:"), edtAccount);
        bindEditor(edtName, QStringLiteral("Name"), BoundEditorKind::Text);
        bindEditor(edtAccount, QStringLiteral("Account"), BoundEditorKind::Money);
    }
    QLineEdit *edtName, *edtAccount;

protected:
    void RecordStarted() override
    {
        edtName->setText(data()->value(QStringLiteral("Name")).toString());
        // 10.1234 is shown as 10.12, so the text alone no longer holds the stored value.
        edtAccount->setText(QString::number(data()->value(QStringLiteral("Account")).toDouble(), 'f', 2));
    }
    // Sets both fields whether they were edited or not. Keeping the stored amount is therefore up
    // to the base class, which has to know if the bound editor was changed.
    bool ValidateAndSave() override
    {
        data()->setValue(QStringLiteral("Name"), edtName->text());
        data()->setValue(QStringLiteral("Account"), edtAccount->text().toDouble());
        return SaveRecord();
    }
    void BeforePost(QString &) override {}
};

struct EditFixture : test::FrameworkStudio {
    MessageInterceptor interceptor;
    QStringList shown;

    EditFixture()
    {
        // Messages are collected in a list, so a test can compare the exact texts.
        interceptor.shown = [this](MessageKind, const QString &text) { shown << text; };
        setMessageInterceptor(&interceptor);
        t.exec(QStringLiteral("DELETE FROM U_Touch"));
    }
    // The interceptor is a member of this fixture, so the global pointer to it is cleared before
    // it goes.
    ~EditFixture() { setMessageInterceptor(nullptr); }

    // Puts an editor on a page of its own, as the program would. The host page is set before
    // open(), because open() without a record set closes editor and page straight away. The object
    // itself is deleted only when events are handled, so the lines after open() and the caller may
    // still use it.
    TouchEdit *openEditor(EditRecordSet *data, EditMode mode)
    {
        QWidget *page = host.OpenPage(QStringLiteral("新增联系"), -1);
        auto *e = new TouchEdit(ctx, page);
        if (!page->layout())
            page->setLayout(new QVBoxLayout);
        page->layout()->addWidget(e);
        e->setHostPage(page);
        e->open(data, QStringLiteral("U_Member.U_Touch"), mode, {QStringLiteral("0"), QStringLiteral("0")});
        pages.show();
        e->show();
        return e;
    }
};

} // namespace

TEST(TfrmEdit, OkWithFailingValidationKeepsThePageOpen)
{
    EditFixture f;
    EditRecordSet data(f.t.db(), QStringLiteral("U_Touch"));
    // A QPointer turns null once the editor is deleted, which is how the tests see that it is
    // really gone.
    QPointer<TouchEdit> e = f.openEditor(&data, EditMode::Add);
    ASSERT_EQ(f.pages.count(), 1);
    e->actOK->trigger();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->isClosed());
    EXPECT_FALSE(e->saved());
    EXPECT_EQ(f.pages.count(), 1);
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("请录入 名称 。")});

    e->edtName->setText(QStringLiteral("回访"));
    e->actOK->trigger();
    EXPECT_TRUE(e->isClosed());
    // The editor already says it is closed, but it and its page are removed only here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(e);
    EXPECT_EQ(f.pages.count(), 0);
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT Name FROM U_Touch")).toString(), QStringLiteral("回访"));
}

TEST(TfrmEdit, NextThreeTimesThenCancelDropsOnlyTheFourth)
{
    EditFixture f;
    EditRecordSet data(f.t.db(), QStringLiteral("U_Touch"));
    QPointer<TouchEdit> e = f.openEditor(&data, EditMode::Add);
    // The list that opened the editor reloads when the editor wrote rows, even if it ends with Cancel.
    QList<bool> closed;
    QObject::connect(e, &TfrmResult::editorClosed, [&](bool wrote) { closed << wrote; });
    for (int i = 1; i <= 3; ++i) {
        e->edtName->setText(QStringLiteral("第%1次").arg(i));
        e->actNext->trigger();
        ASSERT_TRUE(e);
    }
    // The first two context values started at 0 and stand at 3 after three saved records.
    EXPECT_EQ(e->context().mid(0, 2), (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
    // Next has already begun a fourth record. Cancel drops that one and leaves the three that were
    // posted.
    EXPECT_EQ(data.state(), EditRecordSet::State::Insert);
    e->actCancel->trigger();
    EXPECT_EQ(closed, QList<bool>{true});
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch")).toInt(), 3);
    EXPECT_EQ(data.state(), EditRecordSet::State::Browse);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.pages.count(), 0);
}

TEST(TfrmEdit, FailedExtraStatementKeepsItOpenAndUnposted)
{
    EditFixture f;
    EditRecordSet data(f.t.db(), QStringLiteral("U_Touch"));
    QPointer<TouchEdit> e = f.openEditor(&data, EditMode::Add);
    // The first statement can run, the second names a table that is not there. The save is all or
    // nothing, so neither the new row nor the changed name may remain.
    e->extra = {QStringLiteral("UPDATE U_Member SET Name = 'x' WHERE ID = 1"), QStringLiteral("INSERT INTO U_Nothing VALUES (1)")};
    e->edtName->setText(QStringLiteral("回访"));
    e->actOK->trigger();
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->isClosed());
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Touch")).toInt(), 0);
    // The executor's own message, through the database's handler.
    EXPECT_TRUE(f.t.messages().contains(QStringLiteral("更新数据失败。请关闭系统稍候再试。")));
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM U_Member WHERE Name = 'x'")).toInt(), 0);
    // Closes the editor while its record set still exists; data is declared after f and is
    // therefore destroyed first.
    e->actCancel->trigger();
}

TEST(TfrmEdit, WithoutDataSetItClosesWithTheErrorMessage)
{
    EditFixture f;
    // The editor closes inside open() itself, so the message and the closed page need no action
    // from the test.
    QPointer<TouchEdit> e = f.openEditor(nullptr, EditMode::Add);
    QCoreApplication::processEvents();
    EXPECT_FALSE(e);
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("异常错误。请退出系统稍候再试。")});
    EXPECT_EQ(f.pages.count(), 0);
}

TEST(TfrmEdit, GroupsFoldWithTheirMarks)
{
    EditFixture f;
    EditRecordSet data(f.t.db(), QStringLiteral("U_Touch"));
    QPointer<TouchEdit> e = f.openEditor(&data, EditMode::Add);
    EXPECT_EQ(e->basicGroup->caption(), QStringLiteral("◆ 基本信息"));
    EXPECT_EQ(e->remarks->caption(), QStringLiteral("▲ 备注"));
    EXPECT_FALSE(e->remarks->content()->isVisible());
    // A click on the header turns the fold over, and the mark in the caption has to change with
    // it: ▲ is folded, ◆ is open.
    e->remarks->header()->click();
    EXPECT_EQ(e->remarks->caption(), QStringLiteral("◆ 备注"));
    EXPECT_TRUE(e->remarks->content()->isVisible());
    e->basicGroup->header()->click();
    EXPECT_EQ(e->basicGroup->caption(), QStringLiteral("▲ 基本信息"));
    // The field was not hidden itself; it is invisible because the group's content around it is.
    EXPECT_FALSE(e->edtName->isVisible());
    e->actCancel->trigger();
}

TEST(TfrmEdit, AnUntouchedEditorNeverWritesWhatItShows)
{
    EditFixture f;
    f.t.exec(QStringLiteral("DELETE FROM U_Member"));
    f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account) VALUES (7, '甲', 10.1234)"));
    // Runs one full edit of member 7 with a fresh record set and page, so the second call starts
    // from what the first one stored. The assertions inside only leave the lambda, which is why it
    // returns nothing.
    auto edit = [&](const std::function<void(AmountEdit &)> &change) {
        EditRecordSet data(f.t.db(), QStringLiteral("U_Member"));
        data.setRows({7}, 0);
        QWidget *page = f.host.OpenPage(QStringLiteral("会员"), -1);
        auto *e = new AmountEdit(f.ctx, page);
        e->setHostPage(page);
        e->open(&data, QStringLiteral("U_Member.U_Member"), EditMode::Change, {QStringLiteral("0"), QStringLiteral("0")});
        ASSERT_TRUE(e->startEditing());
        ASSERT_EQ(e->edtAccount->text(), QStringLiteral("10.12")); // shown to the cent
        change(*e);
        e->actOK->trigger();
        EXPECT_TRUE(e->saved()) << f.shown.join(QLatin1Char('|')).toStdString();
        QCoreApplication::processEvents();
    };
    edit([](AmountEdit &e) { e.edtName->setText(QStringLiteral("乙")); });
    EXPECT_EQ(f.t.scalar(QStringLiteral("SELECT Name FROM U_Member WHERE ID = 7")).toString(), QStringLiteral("乙"));
    // Only the name was touched. The form still set the account to 10.12, and the stored 10.1234
    // must come through unharmed.
    EXPECT_DOUBLE_EQ(f.t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 7")).toDouble(), 10.1234);
    // Typed by the person: written as typed.
    edit([](AmountEdit &e) { e.edtAccount->setText(QStringLiteral("20.5")); });
    EXPECT_DOUBLE_EQ(f.t.scalar(QStringLiteral("SELECT Account FROM U_Member WHERE ID = 7")).toDouble(), 20.5);
}

TEST(CollapsibleGroup, FieldsFlowIntoTwoColumnsOnAWideFormAndClosePlacesOfHiddenOnes)
{
    QWidget host;
    auto *lay = new QVBoxLayout(&host);
    auto *group = new CollapsibleGroup(QStringLiteral("基本信息"), &host);
    lay->addWidget(group);
    QList<QLineEdit *> edits;
    for (const char *caption : {"姓名", "宝宝姓名", "宝宝小名", "性别", "生日"}) {
        auto *e = new QLineEdit;
        edits << e;
        group->addField(new QLabel(QString::fromUtf8(caption) + QStringLiteral(":")), e);
    }
    auto *memo = new QLineEdit;
    group->addField(new QLabel(QStringLiteral("备注:")), memo, true);
    host.show();
    // Layout requests are posted as events and one may lead to another, so a few rounds are run
    // before positions are read.
    auto settle = [&](int width) {
        host.resize(width, 400);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    settle(1200);
    ASSERT_EQ(group->columns(), 2);
    // Left then right, line by line; the wide field takes a line of its own.
    EXPECT_EQ(edits[0]->y(), edits[1]->y());
    EXPECT_GT(edits[1]->x(), edits[0]->x() + edits[0]->width());
    EXPECT_GT(edits[2]->y(), edits[0]->y());
    EXPECT_EQ(edits[2]->x(), edits[0]->x());
    EXPECT_GT(memo->y(), edits[4]->y());
    EXPECT_GT(memo->width(), edits[0]->width() * 2);
    // A hidden field leaves no hole: the next one takes its place.
    edits[1]->hide();
    // With field 1 hidden the pairs become 0 and 2, then 3 and 4. The width is unchanged, so the
    // new flow comes from the hiding and not from a resize.
    settle(1200);
    EXPECT_EQ(edits[2]->y(), edits[0]->y());
    EXPECT_GT(edits[2]->x(), edits[0]->x());
    // Narrow: one pair a line.
    edits[1]->show();
    settle(600);
    EXPECT_EQ(group->columns(), 1);
    EXPECT_GT(edits[1]->y(), edits[0]->y());
    EXPECT_EQ(edits[1]->x(), edits[0]->x());
}

TEST(TMoneyEdit, DisplayFormatsAndTheOptionsTextArguments)
{
    EXPECT_EQ(TMoneyEdit::displayFormatFromOption(QStringLiteral("￥,0.00%s;-￥,0.00%s")), QStringLiteral("￥,0.00;-￥,0.00"));
    // A doubled percent sign becomes one and the text argument %0:s is dropped, which leaves 0.0%.
    EXPECT_EQ(TMoneyEdit::displayFormatFromOption(QStringLiteral("0.0%%%0:s")), QStringLiteral("0.0%"));
    // A mask has up to three sections: positive, negative and zero. A given mask overrides the
    // places, so 0.0000 keeps 10.1234 although places is 2. An empty value stays blank unless
    // emptyZero is set, and is then shown as 0 through the mask or the places.
    struct Case {
        const char *name;
        QVariant value;
        const char *mask;
        int places;
        bool emptyZero;
        const char *shown;
    } cases[] = {
        {"grouped with a currency sign", 1234567.5, "￥,0.00;-￥,0.00", 2, false, "￥1,234,567.50"},
        {"negative section", -1234.5, "￥,0.00;-￥,0.00", 2, false, "-￥1,234.50"},
        {"zero section", 0.0, "0.00;-0.00;\"零\"", 2, false, "零"},
        {"four places kept when asked", 10.1234, "0.0000", 2, false, "10.1234"},
        {"no mask: the places", 10.1234, "", 2, false, "10.12"},
        {"empty stays empty", QVariant(), "", 2, false, ""},
        {"empty shows 0", QVariant(), "", 2, true, "0.00"},
        {"empty shows 0 formatted", QVariant(), "￥,0.00", 2, true, "￥0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TMoneyEdit::formatted(c.value, QString::fromUtf8(c.mask), c.places, c.emptyZero), QString::fromUtf8(c.shown))
            << c.name;
}

namespace {
// A voucher-like form whose first editor is an amount.
class AmountFirstEdit : public TfrmEdit {
public:
    explicit AmountFirstEdit(FrameworkContext &c, QWidget *parent = nullptr) : TfrmEdit(c, parent)
    {
        edtFirst = new TMoneyEdit(this);
        edtSecond = new TMoneyEdit(this);
        basicGroup->form()->addRow(QStringLiteral("储值:"), edtFirst);
        basicGroup->form()->addRow(QStringLiteral("记帐:"), edtSecond);
        bindEditor(edtFirst, QStringLiteral("Account"), BoundEditorKind::Money);
        bindEditor(edtSecond, QStringLiteral("Credited"), BoundEditorKind::Money);
    }
    TMoneyEdit *edtFirst, *edtSecond;

protected:
    void RecordStarted() override
    {
        edtFirst->setValue(data()->value(QStringLiteral("Account")));
        // The values go in as variants, so a NULL reaches the editor as empty and not as 0.
        edtSecond->setValue(data()->value(QStringLiteral("Credited")));
    }
    bool ValidateAndSave() override { return SaveRecord(); }
    void BeforePost(QString &) override {}
};
} // namespace

TEST(TMoneyEdit, TheFirstMoneyEditorShowsTheMoneyFormatAndEmptyAsZero)
{
    EditFixture f;
    TOptionStore options(f.t.db());
    ASSERT_TRUE(options.Load(1));
    ASSERT_TRUE(options.SetOption(QStringLiteral("MoneyFormat"), QStringLiteral("￥,0.00%s;-￥,0.00%s"), true));
    ASSERT_TRUE(options.SetOption(QStringLiteral("MoneyPlaces"), QStringLiteral("2"), true));
    // A bare pointer to a local that is destroyed before f, so it is taken out of the context
    // again at the end.
    f.ctx.options = &options;
    f.t.exec(QStringLiteral("DELETE FROM U_Member"));
    f.t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Account, Credited) VALUES (7, '甲', NULL, 1234.5678)"));
    EditRecordSet data(f.t.db(), QStringLiteral("U_Member"));
    data.setRows({7}, 0);
    AmountFirstEdit e(f.ctx);
    e.open(&data, QStringLiteral("U_Member.U_Member"), EditMode::Change, {QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(e.startEditing());
    // The account is NULL. The first money editor shows it as zero in the format from the options,
    // with the %s taken out.
    EXPECT_EQ(e.edtFirst->text(), QStringLiteral("￥0.00"));
    // A later money editor keeps its form's own settings.
    EXPECT_EQ(e.edtSecond->text(), QStringLiteral("1234.57"));
    // Rounding concerns the display only: 1234.57 is shown, and all four decimals stay in the
    // value.
    EXPECT_DOUBLE_EQ(e.edtSecond->value().toDouble(), 1234.5678);
    f.ctx.options = nullptr;
}
