/*
 * Runs the main window: named actions feed the ribbon, handlers plugged in by name open screens,
 * and pages hold the forms. A triggered action looks up its handler in m_handlers; openers then
 * call OpenPage and showInPage, and updateWindowActions keeps the prior, next and close actions in
 * step with the pages. setDataModule and applySignIn bring in the signed-in person, the options
 * and the rights, which later steps read from m_dm, m_settings and m_rights. Closing asks first,
 * then makes the backup, ends the session and emits closed(); changes of user, restores and
 * switched rights are passed on as signals.
 */
#include "foundation/TfrmMain.h"

#include "foundation/AppFolders.h"
#include "foundation/AutoBackup.h"
#include "foundation/BrandArt.h"
#include "foundation/DesktopServices.h"
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "foundation/TOptionEditValues.h"
#include "foundation/TPageControl.h"
#include "foundation/TRibbonBar.h"
#include "foundation/TdmPublic.h"
#include "foundation/TfrmOptionEdit.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace tyke {
namespace {
QString F(const char *key) { return Str(QStringLiteral("Foundation/") + QLatin1String(key)); }

// Actions that stay present but do nothing: their screens are not part of the program.
const QStringList kInert{QStringLiteral("actCheckList"), QStringLiteral("actRecycleList"),
                         QStringLiteral("actGridView"), QStringLiteral("actCode")};
} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("kelvo Tykeshot"));
    setWindowTitle(applicationTitle());
    setWindowIcon(BrandArt::windowIcon());
    resize(1180, 760);
    // The order matters: the ribbon is built from m_actions, and wireBuiltInActions reaches
    // updateWindowActions, which reads m_pages.
    createActions();
    m_ribbon = new TRibbonBar(m_actions, this);
    setMenuWidget(m_ribbon);
    m_pages = new TPageControl(this);
    m_pages->setMessageSink([this](const QString &text) { ShowInformation(this, text); });
    setCentralWidget(m_pages);
    connect(m_pages, &TPageControl::pagesChanged, this, &TfrmMain::updateWindowActions);
    createStatusBar();
    wireBuiltInActions();
    updateWindowActions();
    // Until a sign-in applies the rights, the ribbon shows what rights-off shows.
    m_ribbon->applyVisibility(RibbonLayout::visibleActions(m_rights, RibbonFlags{}));

    // One tick a minute; the timer is only set up here and starts when the window is shown.
    m_tmServerTime.setInterval(60000);
    connect(&m_tmServerTime, &QTimer::timeout, this, &TfrmMain::serverTimeTick);
}

TfrmMain::~TfrmMain() = default;

// Creates one action for each ribbon definition, keyed by its name. The handler is looked up at
// the moment of the click, so it can be plugged in or replaced long after the action was made.
void TfrmMain::createActions()
{
    for (const RibbonActionDef &def : RibbonLayout::actions()) {
        const QString name = QLatin1String(def.name);
        auto *a = new QAction(BrandArt::tileIcon(QString::fromUtf8(def.symbol), def.hue),
                              Str(QStringLiteral("Ribbon/") + name), this);
        a->setObjectName(name);
        a->setEnabled(false); // until a screen is plugged in
        m_actions.insert(name, a);
        connect(a, &QAction::triggered, this, [this, name] {
            // h is a copy, so a handler that replaces its own entry in m_handlers does not destroy
            // itself while running.
            if (auto h = m_handlers.value(name))
                h();
        });
    }
}

// Unknown names and the inert actions are ignored without a message; a second handler for the same
// name replaces the first.
void TfrmMain::setActionHandler(const QString &name, std::function<void()> handler)
{
    QAction *a = m_actions.value(name);
    if (!a || kInert.contains(name))
        return;
    m_handlers.insert(name, std::move(handler));
    a->setEnabled(true);
    // actPrior, actNext and actClose depend on the open pages, so the plain enabling above is
    // worked out again for them.
    updateWindowActions();
}

void TfrmMain::setActionCaption(const QString &name, const QString &caption)
{
    if (QAction *a = m_actions.value(name); a && !caption.isEmpty())
        a->setText(caption);
}

// The desktop calls hand back a failure text; an empty one means there is nothing to show.
void TfrmMain::report(const QString &failure)
{
    if (!failure.isEmpty())
        ShowInformation(this, failure);
}

void TfrmMain::wireBuiltInActions()
{
    setActionHandler(QStringLiteral("actPrior"), [this] { m_pages->activatePrior(); });
    setActionHandler(QStringLiteral("actNext"), [this] { m_pages->activateNext(); });
    setActionHandler(QStringLiteral("actClose"), [this] {
        if (QWidget *p = m_pages->currentWidget())
            ClosePage(p);
    });
    setActionHandler(QStringLiteral("actCalc"), [this] { report(DesktopServices::startCalculator()); });
    setActionHandler(QStringLiteral("actHelp"), [this] { report(DesktopServices::openHelp(appFolders().AppPath)); });
    setActionHandler(QStringLiteral("actWeb"), [this] { report(DesktopServices::openWebSite()); });
    setActionHandler(QStringLiteral("actEmail"), [this] { report(DesktopServices::writeMail()); });
    setActionHandler(QStringLiteral("actUpdate"), [this] { report(DesktopServices::startUpdater(appFolders().AppPath)); });
    // Goes through closeEvent, so the exit question and the closing sequence apply here too.
    setActionHandler(QStringLiteral("actExit"), [this] { close(); });
    setActionHandler(QStringLiteral("actLogin"), [this] {
        if (AskYesNo(this, F("AskRelogin")))
            emit changeUserRequested();
    });
    setActionHandler(QStringLiteral("actOption"), [this] { openOptions(); });
}

// With 3 pages and the last one current (n = 3, i = 2), prior is enabled and next is not, since 2
// < 2 fails. Without pages all three are off. The three names must be among
// RibbonLayout::actions(), because the lookups are used directly.
void TfrmMain::updateWindowActions()
{
    const int n = m_pages->count();
    const int i = m_pages->currentIndex();
    m_actions.value(QStringLiteral("actPrior"))->setEnabled(n > 0 && i > 0);
    m_actions.value(QStringLiteral("actNext"))->setEnabled(n > 0 && i >= 0 && i < n - 1);
    m_actions.value(QStringLiteral("actClose"))->setEnabled(n > 0);
}

// Panel 0 shows the user, panel 1 the clock and panel 2 the slogan; the last one takes the spare
// width.
void TfrmMain::createStatusBar()
{
    static const int widths[3] = {150, 160, 300};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(this);
        l->setMinimumWidth(widths[i]);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        if (i < 2)
            l->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(l, i == 2 ? 1 : 0);
        m_panels[i] = l;
    }
    m_panels[2]->setText(F("StatusSlogan") + F("MakerWeb"));
}

QString TfrmMain::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

// The time comes from this computer's clock and is kept in m_serverTime, so between ticks
// ServerTime() can lag by up to a minute. The text is formatted for Chinese whatever the system
// language is.
void TfrmMain::serverTimeTick()
{
    m_serverTime = QDateTime::currentDateTime();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    m_panels[1]->setText(zh.toString(m_serverTime, F("StatusDateFormat")));
}

// Keeps a plain pointer and does not own the module. The name is read at the time of the call; a
// null module leaves only the label.
void TfrmMain::setDataModule(TdmPublic *dm)
{
    m_dm = dm;
    m_panels[0]->setText(F("StatusUser") + (dm ? dm->CurrentPersonnelName : QString()));
}

// Copies the settings and rights, then pushes them to the ribbon, the pages and the backup folder.
// The user panel is written again because the module's name may have been filled in after
// setDataModule.
void TfrmMain::applySignIn(const MainWindowSettings &settings, const RibbonRights &rights)
{
    m_settings = settings;
    m_rights = rights;
    RibbonFlags flags;
    flags.anyReviewFlag = settings.anyReviewFlag();
    flags.closeData = settings.CloseData;
    flags.modField = settings.ModField;
    flags.useCode = settings.UseCode;
    m_ribbon->applyVisibility(RibbonLayout::visibleActions(rights, flags));
    m_pages->setTabStripHidden(settings.HideTabs);
    m_pages->setMaxPageCount(settings.MaxPageCount);
    m_pages->setMultiPage(settings.MultiPage);
    appFolders().resolveBackupDir(settings.BackupPath);
    if (m_dm)
        m_panels[0]->setText(F("StatusUser") + m_dm->CurrentPersonnelName);
}

bool TfrmMain::canClearSalePassword() const
{
    // hasOperation may be unset; it is tested before the call, and an unset one counts as not
    // having the right.
    return m_rights.useRight && m_rights.hasOperation && m_rights.hasOperation(32);
}

QWidget *TfrmMain::OpenPage(const QString &caption, int imageIndex)
{
    QWidget *page = m_pages->OpenPage(caption, imageIcon(imageIndex));
    updateWindowActions();
    return page;
}

void TfrmMain::ClosePage(QWidget *page)
{
    m_pages->ClosePage(page);
    updateWindowActions();
}

void TfrmMain::CloseAllPages()
{
    m_pages->CloseAllPages();
    updateWindowActions();
}

void TfrmMain::setPageBusy(QWidget *page, bool busy) { m_pages->setPageBusy(page, busy); }

// An unknown page or a null form changes nothing, and the form stays with the caller. Otherwise
// the page becomes its parent and deletes it along with itself. The page must already have a
// layout.
void TfrmMain::showInPage(QWidget *page, QWidget *form)
{
    const int index = m_pages->indexOf(page);
    if (index < 0 || !form)
        return;
    // No redraw while the form builds itself into the page.
    setUpdatesEnabled(false);
    form->setParent(page);
    form->setWindowFlags(Qt::Widget);
    form->setWindowTitle(m_pages->tabText(index));
    page->layout()->addWidget(form);
    // Changing the parent hides a widget, so it has to be shown again.
    form->show();
    setUpdatesEnabled(true);
}

// Builds a verb, usually followed by the table's display name, matching the table without regard
// to case. An unknown table or operation gives an empty string.
QString TfrmMain::OperationCaptionFor(const QString &table, int operation, const QString &name)
{
    const QString t = table.toLower();
    auto pick = [&](const char *add, const char *edit, const char *view, const char *del, bool addAlone,
                    bool delAlone) -> QString {
        switch (operation) {
        case 1: return QString::fromUtf8(add) + (addAlone ? QString() : name);
        case 4: return QString::fromUtf8(edit) + name;
        case 6: return QString::fromUtf8(view) + name;
        case 7: return QString::fromUtf8(del) + (delAlone ? QString() : name);
        default: return QString();
        }
    };
    if (t == QLatin1String("u_member"))
        return pick("注册", "修改", "查看", "注销", false, false);
    // Adding and deleting stand alone here: operation 1 gives just "收款" and 7 just "退款", while 4
    // gives "修改" plus the name.
    if (t == QLatin1String("u_cashin"))
        return pick("收款", "修改", "查看", "退款", true, true);
    static const QStringList plain{QStringLiteral("u_personnel"), QStringLiteral("u_point"),
                                   QStringLiteral("u_product"),   QStringLiteral("u_sale"),
                                   QStringLiteral("u_touch"),     QStringLiteral("u_exchange")};
    if (plain.contains(t))
        return pick("新增", "编辑", "查看", "删除", false, false);
    return QString();
}

QString TfrmMain::OperationCaption(const QString &table, int operation) const
{
    // Before a lookup is supplied the name is empty and the caption is the verb alone.
    return OperationCaptionFor(table, operation, m_tableName ? m_tableName(table) : QString());
}

// The result is meant for imageIcon, which uses it as a position in RibbonLayout::actions(). A
// table such as u_touch has captions but no entry here, so it gives -1 and then an empty icon.
int TfrmMain::TableImageIndex(const QString &table)
{
    static const QHash<QString, QString> byTable{
        {QStringLiteral("u_member"), QStringLiteral("actNewMember")},
        {QStringLiteral("u_cashin"), QStringLiteral("actCashInList")},
        {QStringLiteral("u_personnel"), QStringLiteral("actDepartmentPersonnel")},
        {QStringLiteral("u_point"), QStringLiteral("actPointList")},
        {QStringLiteral("u_product"), QStringLiteral("actProductList")},
        {QStringLiteral("u_sale"), QStringLiteral("actSaleList")},
        {QStringLiteral("u_exchange"), QStringLiteral("actExchangeList")},
    };
    const QString action = byTable.value(table.toLower());
    return action.isEmpty() ? -1 : RibbonLayout::imageIndex(action);
}

QIcon TfrmMain::imageIcon(int imageIndex)
{
    const auto &defs = RibbonLayout::actions();
    if (imageIndex < 0 || imageIndex >= defs.size())
        return {};
    return BrandArt::tileIcon(QString::fromUtf8(defs[imageIndex].symbol), defs[imageIndex].hue);
}

void TfrmMain::ShowBalloon(const QString &title, const QString &text)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The tray icon is made at the first message and reused; the window owns it.
        if (!m_tray) {
            m_tray = new QSystemTrayIcon(windowIcon(), this);
            m_tray->setToolTip(F("TrayTip"));
        }
        m_tray->show();
        m_tray->showMessage(title, text, QSystemTrayIcon::Information);
        return;
    }
    // No notification area on this desktop: the status bar carries the message.
    statusBar()->showMessage(title + QStringLiteral(": ") + text, 8000);
}

void TfrmMain::openOptions()
{
    if (!m_dm)
        return;
    TfrmOptionEdit dialog(m_dm->options(), appFolders().BackupDir, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const TOptionEditValues &v = dialog.values();
    // These take effect at once; every other option at the next sign-in.
    const bool switched = m_settings.UseRight != v.UseRight;
    m_settings.UseRight = v.UseRight;
    m_rights.useRight = v.UseRight;
    m_settings.UseSalePassword = v.UseSalePassword;
    // The dialog hands over plain text, while m_settings holds the enciphered form.
    m_settings.DefaultSalePassword = EncipherText(v.DefaultSalePassword);
    // Only the folder changes at once. UseAutoBackup itself is not copied, so the closing sequence
    // goes by the value from sign-in.
    if (v.UseAutoBackup) {
        appFolders().BackupDir = v.BackupPath;
        m_settings.BackupPath = v.BackupPath;
    }
    if (switched)
        emit rightsSwitched(v.UseRight);
}

// The clock starts again in showEvent, when the window is next shown.
void TfrmMain::suspendSession()
{
    m_tmServerTime.stop();
    CloseAllPages();
}

void TfrmMain::RequestRestore(const QString &file)
{
    if (!AskYesNo(this, F("AskRestore")))
        return;
    if (file.trimmed().isEmpty())
        return;
    emit restoreRequested(file.trimmed());
}

// The backup comes first, while the data module is still in use, and the cache is cleared only
// after the pages are closed. A failed backup gives a warning but does not stop the close.
void TfrmMain::runCloseSequence()
{
    // The studio must know when its nightly safety copy did not happen.
    if (m_dm && m_settings.UseAutoBackup && !AutoBackup::run(*m_dm, appFolders().BackupDir, QDateTime::currentDateTime()))
        ShowWarning(this, F("AutoBackupFailed").arg(QDir::toNativeSeparators(appFolders().BackupDir)));
    suspendSession();
    if (m_settings.DeleteFile)
        appFolders().clearCache();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!AskYesNo(this, F("AskExit"))) {
        event->ignore();
        return;
    }
    runCloseSequence();
    event->accept();
    emit closed();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        appFolders().resolveBackupDir(m_settings.BackupPath);
    }
    // Fills the clock right away; otherwise it would stay blank or stale until the first tick, a
    // minute later.
    serverTimeTick();
    // Starting a running timer would begin its minute anew, so only a stopped one is started.
    if (!m_tmServerTime.isActive())
        m_tmServerTime.start();
}

} // namespace tyke
