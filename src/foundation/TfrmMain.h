// The main window: ribbon, pages, status bar with the clock, the closing
// sequence with its automatic backup.
//
// Screens of other subsystems plug their openers in with setActionHandler; a
// page opener typically does
//     if (QWidget *page = main.OpenPage(caption, TfrmMain::TableImageIndex("U_Member")))
//         main.showInPage(page, new TfrmMemberList(...));
#pragma once
#include "foundation/MainWindowSettings.h"
#include "foundation/RibbonLayout.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QSystemTrayIcon;

namespace tyke {

class TdmPublic;
class TPageControl;
class TRibbonBar;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- actions
    QAction *action(const QString &name) const { return m_actions.value(name); }
    // Makes the action open its screen; the action is enabled from then on.
    void setActionHandler(const QString &name, std::function<void()> handler);
    bool hasActionHandler(const QString &name) const { return m_handlers.contains(name); }
    void setActionCaption(const QString &name, const QString &caption);

    // ---- pages
    QWidget *OpenPage(const QString &caption, int imageIndex);
    void ClosePage(QWidget *page);
    void CloseAllPages();
    void setPageBusy(QWidget *page, bool busy);
    // Puts a form into a page: captioned like the page, filling it, shown.
    void showInPage(QWidget *page, QWidget *form);
    TPageControl *pages() const { return m_pages; }
    TRibbonBar *ribbon() const { return m_ribbon; }

    // Caption of a page or dialog on one record: operation 1 add, 4 edit, 6 view, 7 delete.
    QString OperationCaption(const QString &table, int operation) const;
    static QString OperationCaptionFor(const QString &table, int operation, const QString &tableDisplayName);
    // The catalogue's display name of a table (S_TableInfo.Name), supplied at sign-in.
    void setTableDisplayNames(std::function<QString(const QString &table)> lookup) { m_tableName = std::move(lookup); }
    // Image index of the action listing the table; -1 for other tables.
    static int TableImageIndex(const QString &table);
    static QIcon imageIcon(int imageIndex);

    void ShowBalloon(const QString &title, const QString &text);

    // ---- sign-in state
    void setDataModule(TdmPublic *dm);
    TdmPublic *dataModule() const { return m_dm; }
    // Step "正在读取欢迎信息...": rights and options onto the ribbon and the pages.
    void applySignIn(const MainWindowSettings &settings, const RibbonRights &rights);
    const MainWindowSettings &settings() const { return m_settings; }
    MainWindowSettings &settings() { return m_settings; }
    const RibbonRights &rights() const { return m_rights; }
    // Work right 32 (clearing consumption passwords), false while rights are off.
    bool canClearSalePassword() const;
    static constexpr int kCustomizeDataRight = 27;
    bool cardReaderReady() const { return m_cardReaderReady; }
    void setCardReaderReady(bool ready) { m_cardReaderReady = ready; }

    // ---- clock
    QDateTime ServerTime() const { return m_serverTime; }
    void serverTimeTick();
    QString statusText(int panel) const;

    // Stops the clock and closes every page (change of user, restore).
    void suspendSession();
    // Asks the restore question for a chosen backup file; on Yes emits restoreRequested.
    void RequestRestore(const QString &file);

signals:
    void changeUserRequested();
    // The options dialog switched rights on or off: the rights of the signed-in
    // person apply (or stop applying) at once.
    void rightsSwitched(bool useRight);
    void restoreRequested(const QString &file);
    // The close was confirmed and its sequence has run.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    void createStatusBar();
    void wireBuiltInActions();
    void updateWindowActions();
    void runCloseSequence();
    void openOptions();
    void report(const QString &failure);

    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    TRibbonBar *m_ribbon = nullptr;
    TPageControl *m_pages = nullptr;
    QLabel *m_panels[3] = {};
    QTimer m_tmServerTime;
    QDateTime m_serverTime;
    QSystemTrayIcon *m_tray = nullptr;
    TdmPublic *m_dm = nullptr;
    MainWindowSettings m_settings;
    RibbonRights m_rights;
    std::function<QString(const QString &)> m_tableName;
    bool m_cardReaderReady = false;
    bool m_firstShow = true;
};

} // namespace tyke
