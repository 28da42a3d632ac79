// A new user's first day: sign in as admin and open every action the ribbon
// offers; each one shows its page or dialog.
#include "app/Screens.h"
#include "foundation/AppFolders.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ProductRegistry.h"
#include "foundation/RibbonLayout.h"
#include "foundation/TPageControl.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmLogin.h"
#include "foundation/TfrmMain.h"
#include "foundation/TfrmOptionEdit.h"
#include "foundation/TfrmSplash.h"
#include "framework/TfrmCashInList.h"
#include "framework/TfrmCustomizeDataEdit.h"
#include "framework/TfrmCustomizeEdit.h"
#include "framework/GridListModel.h"
#include "framework/TframeGrid.h"
#include "framework/CollapsibleGroup.h"
#include "framework/TfrmExchangeList.h"
#include "members/TfrmMemberEdit.h"
#include "members/TfrmMemberList.h"
#include "members/TfrmVIPTypeEdit.h"
#include "orders/TfrmSaleList.h"
#include "orders/TfrmWorkEdit.h"
#include "catalogue/TCatalogue.h"
#include "rights/TRightControl.h"
#include "shell/TStudioSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// Starts a complete studio session in a temporary folder, signs in as admin and drives the main
// window by triggering its ribbon actions. Whatever would wait for a user is answered by hooks:
// message texts and dialog class names are collected in lists, and a test can set onDialog to
// operate a dialog itself. The tests then look at those lists, the page count and the form on the
// active page. SetUp installs folders and hooks before the session starts, and TearDown removes
// the hooks only once the session is gone.
class RibbonTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        // appFolders() hands out shared state, so it is pointed into the temporary folder before
        // anything of the session can read or create files.
        appFolders() = AppFolders::compute(dir.filePath(QStringLiteral("bin")), dir.filePath(QStringLiteral("docs")));
        QDir().mkpath(appFolders().AppPath);
        appFolders().createFolders();
        ProductRegistry::setLocationOverride(dir.filePath(QStringLiteral("registry.ini")));
        interceptor.shown = [this](MessageKind, const QString &text) { messages << text; };
        // Questions are answered with false, so no test waits for a click.
        interceptor.answer = [](const QString &) { return false; };
        // Stands in for running a modal dialog. The class name is noted before onDialog is asked,
        // so a dialog counts as opened whatever the answer; without onDialog it is rejected
        // unseen.
        setModalRunner([this](QDialog &d) {
            dialogs << QString::fromLatin1(d.metaObject()->className());
            if (onDialog)
                return onDialog(d);
            return int(QDialog::Rejected);
        });
        setMessageInterceptor(&interceptor);
        studio = std::make_unique<TStudioSession>();
        plugInScreens(*studio);
        // The session has a runner of its own for the dialogs of its start, apart from the modal
        // runner above.
        studio->session().setDialogRunner([](QDialog &d) -> int {
            if (auto *login = qobject_cast<TfrmLogin *>(&d)) {
                login->edtName()->setText(QStringLiteral("admin"));
                // accept() is called without exec(), so result() tells whether the login went
                // through; a refused login leaves it at Rejected.
                login->accept();
                return login->result();
            }
            if (auto *splash = qobject_cast<TfrmSplash *>(&d)) {
                // The splash really runs its event loop, so a failed start should not hold up the
                // test for long.
                splash->setFailureDelay(10);
                return splash->exec();
            }
            return QDialog::Rejected;
        });
        // A failure here skips the test body, but TearDown still runs. The collected messages are
        // printed because no message box was shown.
        ASSERT_TRUE(studio->session().start()) << messages.join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        if (studio) {
            // Pages are closed while the session they were opened in still exists.
            studio->mainWindow().CloseAllPages();
            studio->mainWindow().hide();
        }
        studio.reset();
        // The runner captures this fixture and the interceptor is one of its members, so both must
        // be unhooked before the fixture is destroyed. Doing it after studio.reset() still catches
        // what closing the session brings up.
        setModalRunner({});
        setMessageInterceptor(nullptr);
        ProductRegistry::setLocationOverride(QString());
    }
    TfrmMain &main() { return studio->mainWindow(); }
    // Lists the visible top-level windows except dialogs. The main window can be among them, so
    // callers compare the lists from before and after an action.
    static QList<QWidget *> shownWindows()
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && !qobject_cast<QDialog *>(w))
                out << w;
        return out;
    }
    // The form on the active page.
    template <typename Form>
    Form *activeForm()
    {
        // findChild() searches the whole page and gives null for a form of another type, so a
        // non-null result proves both that the form exists and that its page is in front.
        QWidget *page = main().pages()->currentWidget();
        return page ? page->findChild<Form *>() : nullptr;
    }

    // Declared first and so destroyed last: the folder is removed after the members below are
    // gone.
    QTemporaryDir dir;
    MessageInterceptor interceptor;
    QStringList messages;
    QStringList dialogs;
    // Its return value becomes the dialog's result.
    std::function<int(QDialog &)> onDialog;
    std::unique_ptr<TStudioSession> studio;
};

} // namespace

TEST_F(RibbonTour, EveryEnabledActionOpensAPageOrADialog)
{
    // What starts other programs or ends the session is not part of the tour.
    const QStringList outside{QStringLiteral("actCalc"), QStringLiteral("actHelp"), QStringLiteral("actWeb"),
                              QStringLiteral("actEmail"), QStringLiteral("actUpdate"), QStringLiteral("actExit"),
                              QStringLiteral("actLogin"), QStringLiteral("actPrior"), QStringLiteral("actNext"),
                              QStringLiteral("actClose")};
    QStringList opened;
    // Goes through the ribbon's own definitions, so an action added there joins the tour by
    // itself. Those that are disabled, not shown or listed in outside are passed over.
    for (const RibbonActionDef &def : RibbonLayout::actions()) {
        const QString name = QLatin1String(def.name);
        QAction *a = main().action(name);
        if (!a || !a->isEnabled() || !main().ribbon()->buttonShown(name) || outside.contains(name))
            continue;
        const int pagesBefore = main().pages()->count();
        const qsizetype dialogsBefore = dialogs.size();
        const QList<QWidget *> windowsBefore = shownWindows();
        a->trigger();
        // Lets windows and pages that are opened through queued events appear before they are
        // counted.
        QCoreApplication::processEvents();
        const bool page = main().pages()->count() > pagesBefore;
        const bool dialog = dialogs.size() > dialogsBefore;
        // A modeless window of its own (the SMS workbench) counts as well.
        bool window = false;
        for (QWidget *w : shownWindows()) {
            if (!windowsBefore.contains(w)) {
                window = true;
                w->close();
            }
        }
        EXPECT_TRUE(page || dialog || window) << name.toStdString() << " opened nothing";
        opened << name;
        // Each action starts without pages. If its page were still open, the action might only
        // bring it to the front and the count would not grow.
        main().CloseAllPages();
    }
    // The loop would also pass if it skipped everything, so these actions must have been opened by
    // name.
    for (const char *name : {"actMemberList", "actNewMember", "actCashInList", "actExchangeList", "actTable",
                             "actCustomizeData", "actVIPType", "actOption", "actSMS", "actRemindToday"})
        EXPECT_TRUE(opened.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(RibbonTour, ListsAndCustomisationReachTheirScreens)
{
    main().action(QStringLiteral("actCashInList"))->trigger();
    EXPECT_NE(activeForm<TfrmCashInList>(), nullptr);
    main().action(QStringLiteral("actExchangeList"))->trigger();
    EXPECT_NE(activeForm<TfrmExchangeList>(), nullptr);

    // The data lists over every field; the display names, whose change re-captions open lists.
    main().action(QStringLiteral("actCustomizeData"))->trigger();
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last(), QStringLiteral("tyke::TfrmCustomizeDataEdit"));
    main().action(QStringLiteral("actMemberList"))->trigger();
    // The list is opened before the renaming and stays open, so the same form can be checked
    // afterwards.
    auto *list = activeForm<TfrmMemberList>();
    ASSERT_NE(list, nullptr);
    const QString memberTable = studio->catalogue()->TableDisplayName(QStringLiteral("U_Member"));
    // Set only now, so the data dialog above was still rejected. The table is chosen first because
    // the field rows are searched after that; column 0 holds the name to find and column 1 takes
    // the new one.
    onDialog = [memberTable](QDialog &d) {
        auto *edit = qobject_cast<TfrmCustomizeEdit *>(&d);
        if (!edit)
            return int(QDialog::Rejected);
        edit->show();
        for (int i = 0; i < edit->lstTables->count(); ++i)
            if (edit->lstTables->item(i)->text() == memberTable)
                edit->lstTables->setCurrentRow(i);
        for (int r = 0; r < edit->grdFields->rowCount(); ++r)
            if (edit->grdFields->item(r, 0)->text() == QStringLiteral("会员姓名"))
                edit->grdFields->item(r, 1)->setText(QStringLiteral("监护人"));
        // Returning Accepted saves nothing by itself, as no button is pressed here.
        edit->save();
        return int(QDialog::Accepted);
    };
    main().action(QStringLiteral("actTable"))->trigger();
    EXPECT_EQ(dialogs.last(), QStringLiteral("tyke::TfrmCustomizeEdit"));
    EXPECT_EQ(studio->catalogue()->FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Name")), QStringLiteral("监护人"));
    // The list reads off the window's thread; renamed before or after its rows came, it shows the new name.
    list->master()->model()->waitUntilComplete();
    bool recaptioned = false;
    for (const GridColumn &c : list->master()->model()->columns())
        recaptioned = recaptioned || c.caption == QStringLiteral("监护人");
    EXPECT_TRUE(recaptioned);
}

// The four actions share one editor class, so the stage and the tab's caption tell them apart.
TEST_F(RibbonTour, TheFourStagesOpenTheOrderEditorAndTheOrderListItsList)
{
    const std::pair<const char *, OrderStage> stages[] = {{"actReserve", OrderStage::Reserve},
                                                          {"actTakePic", OrderStage::TakePhotos},
                                                          {"actSelectPic", OrderStage::SelectPhotos},
                                                          {"actGetPic", OrderStage::PickUp}};
    for (const auto &[name, stage] : stages) {
        main().action(QLatin1String(name))->trigger();
        auto *editor = activeForm<TfrmWorkEdit>();
        ASSERT_NE(editor, nullptr) << name;
        EXPECT_EQ(editor->stage(), stage) << name;
        EXPECT_EQ(main().pages()->tabText(main().pages()->currentIndex()), main().action(QLatin1String(name))->text());
        // Without this, the next round could find the editor of the stage before.
        main().CloseAllPages();
    }
    main().action(QStringLiteral("actSaleList"))->trigger();
    EXPECT_NE(activeForm<TfrmSaleList>(), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(RibbonTour, TheOptionsRightsSwitchAppliesAtOnce)
{
    ASSERT_NE(studio->rights(), nullptr);
    // The switch has to be off at first, or the check after the dialog would prove nothing.
    ASSERT_FALSE(studio->rights()->useRight());
    onDialog = [](QDialog &d) {
        auto *options = qobject_cast<TfrmOptionEdit *>(&d);
        if (!options)
            return int(QDialog::Rejected);
        options->chkUseRight()->setChecked(true);
        options->accept();
        return options->result();
    };
    main().action(QStringLiteral("actOption"))->trigger();
    EXPECT_TRUE(studio->rights()->useRight());
    // admin's group holds every operation, now asked of the rights.
    EXPECT_TRUE(studio->rights()->HasOperation(24));
}

TEST_F(RibbonTour, ANewMemberFitsAFrontDeskScreenWithoutScrollingItsBasicGroup)
{
    // 1366 × 768 less the task bar (not maximised: the test screen is smaller).
    main().showNormal();
    main().resize(1366, 728);
    QCoreApplication::processEvents();
    main().action(QStringLiteral("actNewMember"))->trigger();
    auto *editor = activeForm<TfrmMemberEdit>();
    ASSERT_NE(editor, nullptr);
    // One round of layout can post further events, so several rounds let the sizes settle before
    // they are measured.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(editor->basicGroup->columns(), 2) << "editor " << editor->width() << " px wide";
    auto *area = editor->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // The group's position is taken relative to the viewport, the visible part of the scroll area.
    // A group at y = 10 with a height of 500 has its bottom at 509 and needs a viewport at least
    // that high.
    const QRect group(editor->basicGroup->mapTo(area->viewport(), QPoint(0, 0)), editor->basicGroup->size());
    EXPECT_LE(group.bottom(), area->viewport()->height())
        << "basic group " << group.height() << " px, room " << area->viewport()->height() << " px";
    // The new member is left unsaved, so the page's busy mark is cleared before TearDown closes
    // the pages.
    main().setPageBusy(main().pages()->currentWidget(), false);
}
