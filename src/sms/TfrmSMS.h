// The SMS workbench "短信助手": accounts with their folders, the members' phone book
// with a compose panel, and the settings; everything is kept by the SMS data module.
#pragma once
#include "framework/FrameworkContext.h"
#include "sms/SmsWorkbenchRules.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QToolBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class TdmSMS;
class TframeFastQuery;
class TframeGrid;
class TSMSYFControl;
struct SmsEditRequest;

class TfrmSMS : public QWidget {
    Q_OBJECT
public:
    TfrmSMS(TdmSMS &dm, FrameworkContext &context, QWidget *parent = nullptr);
    ~TfrmSMS() override;

    QAction *action(const QString &name) const { return m_actions.value(name); }
    SmsWorkbenchState state() const;

    QToolBox *navigation = nullptr;
    QTreeWidget *tvAccounts = nullptr;
    QTreeWidget *tvPhoneBook = nullptr;
    QListWidget *lstSettings = nullptr;
    QStackedWidget *rightStack = nullptr;
    QLabel *lblList = nullptr;
    TframeFastQuery *folderQuery = nullptr;
    TframeGrid *folderGrid = nullptr;
    TframeFastQuery *memberQuery = nullptr;
    TframeGrid *memberGrid = nullptr;
    QGroupBox *grpContent = nullptr;
    QPlainTextEdit *memContent = nullptr;
    QCheckBox *chkTiming = nullptr;
    QDateTimeEdit *dtTiming = nullptr;
    QComboBox *cmbAccount = nullptr;
    QLabel *lblStatus = nullptr;

    // Reads the accounts again and rebuilds the tree (the selection is kept where it can be).
    void reloadAccounts();
    // Selects the folder of an account in the tree (0: the account node itself).
    bool selectFolder(qint64 accountId, int folder);
    void showPhoneBook();
    void refreshList();
    qint64 currentAccount() const;
    int currentFolder() const;

    // Modal dialogs run through this (tests answer them); exec() by default.
    std::function<int(QDialog &dialog)> runDialog;
    // Opens the compose window on a request (the workbench and the reminders use it).
    bool compose(const SmsEditRequest &request);

signals:
    void balanceShown(const QString &text);

private:
    void createActions();
    void buildNavigation();
    void buildLists();
    void buildCompose();
    void updateActions();
    void nodeChanged();
    void listSelectionChanged();
    int run(QDialog &dialog);

    // Action handlers.
    void newAccount();
    void editAccount();
    void deleteAccount();
    void queryBalance();
    void sendPending(bool allAccounts);
    void newMessage(bool draft);
    void editMessage(bool draft);
    void deleteMessages(bool drafts);
    void resendMessages();
    void queueFromPhoneBook(int folder);
    void checkContent();
    void selectAllMembers();
    void invertMembers();
    void openSettings(int page);

    TdmSMS &m_dm;
    FrameworkContext &m_ctx;
    FrameworkContext m_storeCtx; // the folder lists read the message database
    QHash<QString, QAction *> m_actions;
    std::vector<std::pair<QAction *, QList<QAction *>>> m_toolGroups; // separator after each group

    std::unique_ptr<TSMSYFControl> m_balanceClient;
    QTimer *m_refreshSoon = nullptr;
    bool m_building = false;
};

} // namespace tyke
