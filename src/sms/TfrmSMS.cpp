/*
 * Shows the SMS workbench: a navigation box on the left chooses between the message folders of
 * each account, the phone book and the settings, and the right side shows the matching list.
 * Selecting a node leads through nodeChanged to refreshList, which builds the folder's statement,
 * and then to updateActions, which shows and enables actions from the state gathered by state().
 * Writing, sending and account work is handed to TdmSMS, SmsAccounts and the dialogs; the store's
 * change signal comes back through a short timer that refreshes the list. Construction order
 * matters, since the actions must exist before the toolbars and trees look them up by name.
 */
#include "sms/TfrmSMS.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/GridListModel.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeGrid.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"
#include "sms/SmsAccounts.h"
#include "sms/SmsCompose.h"
#include "sms/TSMSYFControl.h"
#include "sms/TdmSMS.h"
#include "sms/TfrmSMSEdit.h"
#include "sms/TfrmSMSRegister.h"
#include "sms/TfrmSMSSetEdit.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }
QString f(const QString &key) { return Str(QStringLiteral("SmsForm/") + key); }
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }
// Both account and folder nodes carry the account id. The folder role is 0 on an account node, and
// the kind is set on account nodes only.
constexpr int kAccountRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;
} // namespace

// m_storeCtx starts as a copy of the main context and is then pointed at the message database. The
// folder list uses it, while the member list keeps the main context.
TfrmSMS::TfrmSMS(TdmSMS &dm, FrameworkContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_ctx(context), m_storeCtx(context)
{
    setWindowTitle(f("Workbench"));
    resize(1180, 720);
    // Without its database the workbench still opens (and says so); its lists then
    // have nothing to read from but must have somewhere to point.
    m_storeCtx.db = dm.store() ? dm.store() : context.db;
    // The catalogue, rights and delete hook belong to the main context, so they are cleared for
    // the list of the message database.
    m_storeCtx.catalogue = nullptr;
    m_storeCtx.rights = nullptr;
    m_storeCtx.deleteRecord = nullptr;
    // Each start() begins the 150 ms again, so a burst of changes ends in one refresh: signals at
    // 0, 100 and 200 ms reload the list once, at about 350 ms. With the phone book in front
    // nothing is reloaded; going back to the messages page does that.
    m_refreshSoon = new QTimer(this);
    m_refreshSoon->setSingleShot(true);
    m_refreshSoon->setInterval(150);
    connect(m_refreshSoon, &QTimer::timeout, this, [this] {
        if (rightStack->currentIndex() == 0)
            refreshList();
    });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    createActions();
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each string is one toolbar group. Its separator is kept with its actions so that
    // updateActions can hide it when none of them is shown.
    for (const char *group : {"actNewSMS,actNewDraft,actNewTel", "actSendSelf,actSendAll",
                              "actEditSMS,actDelSMS,actEditDraft,actDelDraft,actReSend",
                              "actNewAccount,actEditAccount,actDelAccount,actBalance", "actExcel,actPrint"}) {
        QList<QAction *> members;
        for (const QString &name : QString::fromLatin1(group).split(QLatin1Char(','))) {
            tools->addAction(m_actions.value(name));
            members << m_actions.value(name);
        }
        m_toolGroups.push_back({tools->addSeparator(), members});
    }
    lay->addWidget(tools);

    auto *split = new QSplitter(Qt::Horizontal, this);
    navigation = new QToolBox(split);
    navigation->setMinimumWidth(220);
    buildNavigation();
    rightStack = new QStackedWidget(split);
    buildLists();
    split->addWidget(navigation);
    split->addWidget(rightStack);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    split->setSizes({240, 940});
    lay->addWidget(split, 1);
    lblStatus = new QLabel(this);
    lblStatus->setContentsMargins(8, 3, 8, 3);
    lay->addWidget(lblStatus);

    connect(&dm, &TdmSMS::storeChanged, m_refreshSoon, qOverload<>(&QTimer::start));
    connect(&dm, &TdmSMS::sendRunFinished, this, [this](int sent, int failed) {
        lblStatus->setText(f("SendFinished").arg(sent).arg(failed));
        m_refreshSoon->start();
        updateActions();
    });
    // A missing store takes precedence over the note on interrupted rows, which is shown only when
    // ConnectStore found some.
    if (!dm.isConnected())
        lblStatus->setText(f("StoreMissing"));
    else if (dm.interruptedAtStart() > 0)
        lblStatus->setText(f("InterruptedNote").arg(dm.interruptedAtStart()));
    // Comes last because it selects a node, and that fills the list and reads widgets built above.
    reloadAccounts();
    updateActions();
}

TfrmSMS::~TfrmSMS() = default;

// The runDialog hook, when set, replaces exec and supplies the result, so callers must go by the
// returned value alone.
int TfrmSMS::run(QDialog &dialog)
{
    return runDialog ? runDialog(dialog) : dialog.exec();
}

void TfrmSMS::createActions()
{
    // The name serves as the key in m_actions, as the object name and as the key of the caption
    // text, so renaming an action means changing all its uses.
    for (const QString &name : SmsWorkbenchRules::actionNames()) {
        auto *a = new QAction(f(name), this);
        a->setObjectName(name);
        m_actions.insert(name, a);
        addAction(a);
    }
    // A name that actionNames() does not list yields a null action here, and its handler is then
    // never connected; the compiler cannot catch that.
    auto on = [this](const char *name, auto fn) { connect(m_actions.value(QString::fromLatin1(name)), &QAction::triggered, this, fn); };
    on("actNewAccount", [this] { newAccount(); });
    on("actEditAccount", [this] { editAccount(); });
    on("actDelAccount", [this] { deleteAccount(); });
    on("actBalance", [this] { queryBalance(); });
    on("actSendSelf", [this] { sendPending(false); });
    on("actSendAll", [this] { sendPending(true); });
    on("actNewSMS", [this] { newMessage(false); });
    on("actNewDraft", [this] { newMessage(true); });
    on("actEditSMS", [this] { editMessage(false); });
    on("actEditDraft", [this] { editMessage(true); });
    on("actDelSMS", [this] { deleteMessages(false); });
    on("actDelDraft", [this] { deleteMessages(true); });
    on("actReSend", [this] { resendMessages(); });
    on("actNewTel", [this] { showPhoneBook(); });
    on("actSend", [this] { queueFromPhoneBook(smsfolder::Outbox); });
    on("actSaveDraft", [this] { queueFromPhoneBook(smsfolder::Drafts); });
    on("actCheck", [this] { checkContent(); });
    on("actClear", [this] { memContent->clear(); });
    on("actSelectAll", [this] { selectAllMembers(); });
    on("actUnSelect", [this] { invertMembers(); });
    // The page numbers 0 to 3 match the row order of lstSettings, whose handlers pass the row as
    // the page. Reordering one requires reordering the other.
    on("actSendStandard", [this] { openSettings(0); });
    on("actSendBirthday", [this] { openSettings(1); });
    on("actSendSale", [this] { openSettings(2); });
    on("actSendMember", [this] { openSettings(3); });
    on("actExcel", [this] { folderGrid->actExcel->trigger(); });
    on("actPrint", [this] { folderGrid->actPrint->trigger(); });
}

void TfrmSMS::buildNavigation()
{
    tvAccounts = new QTreeWidget(navigation);
    tvAccounts->setHeaderHidden(true);
    tvAccounts->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name : {"actNewAccount", "actEditAccount", "actDelAccount", "actBalance", "actSendSelf"})
        tvAccounts->addAction(m_actions.value(QString::fromLatin1(name)));
    navigation->addItem(tvAccounts, f("GroupMessages"));
    tvPhoneBook = new QTreeWidget(navigation);
    tvPhoneBook->setHeaderHidden(true);
    new QTreeWidgetItem(tvPhoneBook, {f("Members")});
    navigation->addItem(tvPhoneBook, f("GroupPhoneBook"));
    lstSettings = new QListWidget(navigation);
    for (const char *name : {"actSendStandard", "actSendBirthday", "actSendSale", "actSendMember"})
        lstSettings->addItem(f(name));
    navigation->addItem(lstSettings, f("GroupSettings"));

    // Connected only after the pages are in place: adding the first page to a QToolBox makes it
    // current, and these handlers use rightStack and the grids, which do not exist yet.
    connect(tvAccounts, &QTreeWidget::currentItemChanged, this, [this] { nodeChanged(); });
    connect(tvPhoneBook, &QTreeWidget::currentItemChanged, this, [this] { showPhoneBook(); });
    connect(lstSettings, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openSettings(lstSettings->row(item)); });
    connect(lstSettings, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { openSettings(lstSettings->row(item)); });
    // The settings page, index 2, has no list of its own, so the right side stays as it was and
    // only the actions are updated.
    connect(navigation, &QToolBox::currentChanged, this, [this](int index) {
        if (index == 1)
            showPhoneBook();
        else if (index == 0) {
            rightStack->setCurrentIndex(0);
            refreshList();
        }
        updateActions();
    });
}

void TfrmSMS::buildLists()
{
    // The folder list: a query bar over the message columns and the list of the message database.
    auto *folders = new QWidget(rightStack);
    auto *fl = new QVBoxLayout(folders);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(2);
    auto *bar = new QWidget(folders);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 4, 6, 2);
    lblList = new QLabel(bar);
    lblList->setStyleSheet(QStringLiteral("font-weight: bold;"));
    folderQuery = new TframeFastQuery(bar);
    folderQuery->setDatabase(m_dm.store());
    folderQuery->SetFields(f("FolderFields"), f("FolderFieldNames"), f("FolderFieldTypes"));
    bl->addWidget(lblList);
    bl->addSpacing(12);
    bl->addWidget(new QLabel(f("FolderQuery"), bar));
    bl->addWidget(folderQuery, 1);
    folderGrid = new TframeGrid(m_storeCtx, folders);
    folderGrid->setKey(QStringLiteral("U_SMS"));
    fl->addWidget(bar);
    fl->addWidget(folderGrid, 1);
    // Index 0 of rightStack; the phone book added below is index 1. Other methods switch pages by
    // these numbers, so the order of the two calls must stay.
    rightStack->addWidget(folders);
    connect(folderQuery, &TframeFastQuery::queryRequested, this, &TfrmSMS::refreshList);
    connect(folderGrid, &TframeGrid::selectionChanged, this, &TfrmSMS::updateActions);
    // A double click runs whichever edit action is enabled. That follows the folder and the
    // selected rows, so in a folder that offers neither it does nothing.
    connect(folderGrid->view(), &QTableView::doubleClicked, this, [this] {
        if (action(QStringLiteral("actEditSMS"))->isEnabled())
            editMessage(false);
        else if (action(QStringLiteral("actEditDraft"))->isEnabled())
            editMessage(true);
    });

    // The phone book: members with a mobile number, and the panel to write to them.
    auto *phone = new QWidget(rightStack);
    auto *pl = new QVBoxLayout(phone);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(2);
    auto *mbar = new QWidget(phone);
    auto *ml = new QHBoxLayout(mbar);
    ml->setContentsMargins(6, 4, 6, 2);
    memberQuery = new TframeFastQuery(mbar);
    memberQuery->setDatabase(m_ctx.db);
    // Without a catalogue the query bar simply gets no fields; the fixed phone book condition
    // still applies.
    if (m_ctx.catalogue)
        memberQuery->LoadFields(*m_ctx.catalogue, QStringLiteral("U_Member"));
    ml->addWidget(new QLabel(f("MemberQuery"), mbar));
    ml->addWidget(memberQuery, 1);
    memberGrid = new TframeGrid(m_ctx, phone);
    memberGrid->setKey(QStringLiteral("U_Member"));
    memberGrid->setRecordActionsShown(false);
    pl->addWidget(mbar);
    auto *psplit = new QSplitter(Qt::Vertical, phone);
    psplit->addWidget(memberGrid);
    // Creates grpContent, so it has to run before the splitter takes that widget.
    buildCompose();
    psplit->addWidget(grpContent);
    psplit->setStretchFactor(0, 3);
    psplit->setStretchFactor(1, 1);
    pl->addWidget(psplit, 1);
    rightStack->addWidget(phone);
    // The user's condition is appended to the fixed one and never replaces it, here and in
    // showPhoneBook alike.
    connect(memberQuery, &TframeFastQuery::queryRequested, this, [this] {
        memberGrid->setCondition(q("PhoneBookCondition") + memberQuery->condition());
        memberGrid->Refresh(false);
    });
}

void TfrmSMS::buildCompose()
{
    grpContent = new QGroupBox(SmsCompose::contentCaption(QString()), this);
    auto *gl = new QVBoxLayout(grpContent);
    auto *tools = new QToolBar(grpContent);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"actSend", "actSaveDraft", "actCheck", "actClear", "actSelectAll", "actUnSelect"})
        tools->addAction(m_actions.value(QString::fromLatin1(name)));
    gl->addWidget(tools);
    memContent = new QPlainTextEdit(grpContent);
    gl->addWidget(memContent, 1);
    auto *row = new QHBoxLayout;
    chkTiming = new QCheckBox(f("Timing"), grpContent);
    dtTiming = new QDateTimeEdit(grpContent);
    dtTiming->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    dtTiming->setCalendarPopup(true);
    // The sample text is a full-length value in the display format; the extra 48 pixels leave room
    // for the drop-down button.
    dtTiming->setMinimumWidth(dtTiming->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-29 23:59")) + 48);
    // toggled fires only on a change, so the disabled state that matches the unchecked box has to
    // be set by hand.
    dtTiming->setEnabled(false);
    // With the main database at hand the proposed time is one hour ahead of its server's clock,
    // 14:20 giving 15:20; otherwise it is the local time now.
    dtTiming->setDateTime(m_dm.studio() ? m_dm.studio()->ServerTime().addSecs(3600) : QDateTime::currentDateTime());
    cmbAccount = new QComboBox(grpContent);
    cmbAccount->setMinimumWidth(140);
    row->addWidget(chkTiming);
    row->addWidget(dtTiming);
    row->addStretch(1);
    row->addWidget(new QLabel(f("Account"), grpContent));
    row->addWidget(cmbAccount);
    gl->addLayout(row);
    connect(chkTiming, &QCheckBox::toggled, dtTiming, &QWidget::setEnabled);
    connect(memContent, &QPlainTextEdit::textChanged, this,
            [this] { grpContent->setTitle(SmsCompose::contentCaption(memContent->toPlainText())); });
}

// The selection is remembered as account and folder, because clear() deletes the nodes themselves.
void TfrmSMS::reloadAccounts()
{
    const qint64 account = currentAccount();
    const int folder = currentFolder();
    // Clearing and filling the tree changes its current item; the flag keeps nodeChanged from
    // running a query on a half-built tree.
    m_building = true;
    tvAccounts->clear();
    cmbAccount->clear();
    SmsAccounts accounts(m_dm);
    for (const SmsAccount &a : accounts.list()) {
        auto *node = new QTreeWidgetItem(tvAccounts, {a.caption()});
        node->setData(0, kAccountRole, a.id);
        node->setData(0, kFolderRole, 0);
        node->setData(0, kKindRole, a.kind);
        for (int folderType : SmsWorkbenchRules::folders()) {
            auto *child = new QTreeWidgetItem(node, {SmsWorkbenchRules::folderCaption(folderType)});
            child->setData(0, kAccountRole, a.id);
            child->setData(0, kFolderRole, folderType);
        }
        node->setExpanded(true);
        cmbAccount->addItem(a.caption(), a.id);
    }
    m_building = false;
    // If the remembered account is gone, the first folder of the first account is taken instead.
    if (!selectFolder(account, folder) && tvAccounts->topLevelItemCount() > 0)
        tvAccounts->setCurrentItem(tvAccounts->topLevelItem(0)->child(0));
    // Called outright because an empty tree sends no selection signal, and the list and actions
    // must still be brought up to date.
    nodeChanged();
}

// Returns false and changes nothing when the account is not in the tree. Otherwise it also brings
// the messages page to the front.
bool TfrmSMS::selectFolder(qint64 accountId, int folder)
{
    for (int i = 0; i < tvAccounts->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = tvAccounts->topLevelItem(i);
        if (node->data(0, kAccountRole).toLongLong() != accountId)
            continue;
        // The account node is the fallback: folder 0, or a folder the tree does not show, selects
        // the account itself.
        QTreeWidgetItem *target = node;
        for (int c = 0; c < node->childCount(); ++c)
            if (node->child(c)->data(0, kFolderRole).toInt() == folder)
                target = node->child(c);
        navigation->setCurrentIndex(0);
        rightStack->setCurrentIndex(0);
        tvAccounts->setCurrentItem(target);
        return true;
    }
    return false;
}

qint64 TfrmSMS::currentAccount() const
{
    const QTreeWidgetItem *item = tvAccounts->currentItem();
    return item ? item->data(0, kAccountRole).toLongLong() : 0;
}

// 0 means either an account node or no selection; callers that need to tell them apart look at
// currentItem().
int TfrmSMS::currentFolder() const
{
    const QTreeWidgetItem *item = tvAccounts->currentItem();
    return item ? item->data(0, kFolderRole).toInt() : 0;
}

void TfrmSMS::nodeChanged()
{
    if (m_building)
        return;
    // The sending account in the phone book panel follows the tree. An account not found, such as
    // 0, leaves the choice alone.
    const int at = cmbAccount->findData(currentAccount());
    if (at >= 0)
        cmbAccount->setCurrentIndex(at);
    // Tested because accounts can be reloaded while another page is open, and the phone book
    // should then stay in view.
    if (navigation->currentIndex() == 0)
        rightStack->setCurrentIndex(0);
    refreshList();
    updateActions();
}

void TfrmSMS::refreshList()
{
    const int folder = currentFolder();
    const QTreeWidgetItem *item = tvAccounts->currentItem();
    // A non-zero folder occurs on child nodes only, so parent() is not null where it is used. A
    // folder reads "account - folder", an account node just its caption.
    lblList->setText(item ? (folder ? item->parent()->text(0) + QStringLiteral(" - ") + item->text(0) : item->text(0)) : QString());
    folderGrid->setCaption(item ? item->text(0) : QString());
    folderGrid->setStatement(SmsWorkbenchRules::folderQuery(currentAccount(), folder, folderQuery->condition()),
                             QStringLiteral("U_SMS"), &SmsWorkbenchRules::adjustColumn);
    folderGrid->Refresh(false);
    updateActions();
}

void TfrmSMS::showPhoneBook()
{
    // Changing the page signals back into this method, as does setCurrentItem below. The nested
    // calls end because each condition is already met by then.
    if (navigation->currentIndex() != 1)
        navigation->setCurrentIndex(1);
    if (!tvPhoneBook->currentItem())
        tvPhoneBook->setCurrentItem(tvPhoneBook->topLevelItem(0));
    rightStack->setCurrentIndex(1);
    memberGrid->setCondition(q("PhoneBookCondition") + memberQuery->condition());
    memberGrid->Refresh(false);
    updateActions();
}

SmsWorkbenchState TfrmSMS::state() const
{
    SmsWorkbenchState s;
    s.group = navigation->currentIndex() == 1 ? SmsWorkbenchState::Group::PhoneBook
            : navigation->currentIndex() == 2 ? SmsWorkbenchState::Group::Settings
                                              : SmsWorkbenchState::Group::Messages;
    s.accounts = tvAccounts->topLevelItemCount();
    s.selectedNodes = tvAccounts->currentItem() ? 1 : 0;
    s.folder = currentFolder();
    s.selectedRows = int(folderGrid->selectedRows().size());
    return s;
}

void TfrmSMS::updateActions()
{
    const SmsWorkbenchState s = state();
    // Visibility is judged as if one row were selected, enabling by the real count. An action that
    // needs a row thus stays in place, greyed out, rather than vanishing whenever the selection is
    // empty.
    SmsWorkbenchState shape = s;
    shape.selectedRows = 1;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Shown where they belong, enabled when the rows chosen fit.
        it.value()->setVisible(SmsWorkbenchRules::offered(it.key(), shape));
        it.value()->setEnabled(SmsWorkbenchRules::offered(it.key(), s));
    }
    // Has to follow the loop, which would otherwise enable the actions again.
    if (!m_dm.isConnected())
        for (QAction *a : std::as_const(m_actions))
            a->setEnabled(false);
    // A group with nothing shown leaves no separator behind.
    for (const auto &[separator, members] : m_toolGroups)
        separator->setVisible(std::any_of(members.begin(), members.end(), [](QAction *a) { return a->isVisible(); }));
}

void TfrmSMS::newAccount()
{
    TfrmSMSRegister dialog(m_dm, this);
    dialog.start(0);
    if (run(dialog) != QDialog::Accepted)
        return;
    // The tree must be rebuilt first, since selectFolder can only find the new account once it has
    // a node.
    reloadAccounts();
    selectFolder(dialog.account().id, smsfolder::Outbox);
}

void TfrmSMS::editAccount()
{
    const qint64 id = currentAccount();
    if (id <= 0)
        return;
    TfrmSMSRegister dialog(m_dm, this);
    if (!dialog.start(id) || run(dialog) != QDialog::Accepted)
        return;
    reloadAccounts();
}

void TfrmSMS::deleteAccount()
{
    const qint64 id = currentAccount();
    if (id <= 0 || !AskYesNo(this, f("DeleteQuestion")))
        return;
    SmsAccounts accounts(m_dm);
    if (accounts.remove(id))
        reloadAccounts();
}

void TfrmSMS::queryBalance()
{
    SmsAccount a;
    SmsAccounts accounts(m_dm);
    // A client still held means a query is under way, and a second request is ignored until its
    // answer arrives.
    if (m_balanceClient || !accounts.load(currentAccount(), &a) || !TSMSYFControl::IsSupportedKind(a.kind))
        return;
    // A separate client is used because SetAccount on the shared gateway would change the account
    // of a send run in progress.
    m_balanceClient = m_dm.newGatewayClient();
    m_balanceClient->SetAccount(a.enterpriseCode, a.userName, a.password);
    lblStatus->setText(f("Querying"));
    m_balanceClient->QueryBalance([this, caption = a.caption()](const GatewayResult &r) {
        // The callback is running from inside this client, so it cannot be destroyed here;
        // deleteLater waits for the event loop. release() also empties the pointer, which allows
        // the next query.
        m_balanceClient.release()->deleteLater();
        const QString text = caption + QStringLiteral("：") + r.text;
        lblStatus->setText(text);
        emit balanceShown(r.text);
        ShowInformation(this, r.text);
    });
}

void TfrmSMS::sendPending(bool allAccounts)
{
    // Account 0 stands for every account. Started only means the run has begun; the totals arrive
    // later through sendRunFinished.
    switch (m_dm.SendPending(allAccounts ? 0 : currentAccount())) {
    case TdmSMS::RunStart::Started:
        lblStatus->setText(f("SendStarted"));
        break;
    case TdmSMS::RunStart::Busy:
        ShowInformation(this, f("Busy"));
        break;
    case TdmSMS::RunStart::NoGateway:
        ShowInformation(this, Str(QStringLiteral("Sms/NoGateway")));
        break;
    case TdmSMS::RunStart::Inert:
        ShowInformation(this, f("StoreMissing"));
        break;
    }
}

bool TfrmSMS::compose(const SmsEditRequest &request)
{
    TfrmSMSEdit editor(m_dm, &m_ctx, this);
    editor.open(request);
    if (run(editor) != QDialog::Accepted)
        return false;
    // The store's signal would reload the list after its delay; this shows the result at once.
    refreshList();
    return true;
}

void TfrmSMS::newMessage(bool draft)
{
    if (tvAccounts->topLevelItemCount() == 0) {
        ShowInformation(this, f("NeedAccount"));
        return;
    }
    if (!tvAccounts->currentItem()) {
        ShowInformation(this, f("NeedNode"));
        return;
    }
    navigation->setCurrentIndex(0);
    SmsEditRequest r;
    r.caption = draft ? f("actNewDraft") : f("actNewSMS");
    r.accountId = currentAccount();
    // Exactly one of the two buttons remains: a draft can only be saved, a new message only sent.
    r.hideSave = !draft;
    r.hideSend = draft;
    compose(r);
}

void TfrmSMS::editMessage(bool draft)
{
    const QList<qint64> ids = folderGrid->selectedKeys();
    if (ids.size() != 1)
        return;
    SmsEditRequest r;
    // The message is fetched from the store by its id, not taken from the list, which may be out
    // of date; if that fails, no editor opens.
    if (!TfrmSMSEdit::requestForRow(m_dm, ids.first(), draft ? f("actEditDraft") : f("actEditSMS"), &r))
        return;
    compose(r);
}

void TfrmSMS::deleteMessages(bool drafts)
{
    const QList<qint64> ids = folderGrid->selectedKeys();
    // Nothing is asked when no row is selected.
    if (ids.isEmpty() || !AskYesNo(this, f("DeleteQuestion")))
        return;
    // Drafts are moved to the deleted folder like everything else but the deleted folder itself.
    const int folder = drafts ? smsfolder::Drafts : currentFolder();
    if (m_dm.ExecuteBatch(SmsWorkbenchRules::deleteStatement(folder, ids)))
        refreshList();
}

void TfrmSMS::resendMessages()
{
    const QList<qint64> ids = folderGrid->selectedKeys();
    if (!ids.isEmpty() && m_dm.ExecuteBatch(SmsWorkbenchRules::resendStatement(ids)))
        refreshList();
}

// Refusals are tested before the member rows are read, so a missing text or a bad time costs no
// waiting.
void TfrmSMS::queueFromPhoneBook(int folder)
{
    GridListModel *model = memberGrid->model();
    const QList<int> rows = memberGrid->selectedRows();
    if (rows.isEmpty()) {
        ShowInformation(this, f("NeedRecipients"));
        return;
    }
    if (memContent->toPlainText().trimmed().isEmpty()) {
        ShowInformation(this, f("NeedContent"));
        memContent->setFocus();
        return;
    }
    SmsComposeInput in;
    in.timed = chkTiming->isChecked();
    in.timing = dtTiming->dateTime();
    in.content = memContent->toPlainText();
    // A placeholder that lets the shared check pass its recipient test; the selected rows were
    // checked above and their numbers are collected below.
    in.recipients = QStringLiteral("-");
    const SmsComposeCheck c = SmsCompose::check(in, m_dm.studio() ? m_dm.studio()->ServerTime() : QDateTime::currentDateTime());
    if (!c.ok()) {
        ShowInformation(this, c.message);
        return;
    }
    // The model may still be loading rows, and the numbers are read directly from it. The range
    // runs from the first to the last selected row, so rows 3 and 90 wait for everything in
    // between.
    model->waitForRows(rows.first(), rows.last());
    QString numbers;
    // Members without a number are left out: A, blank, B gives "A,B,". If none has one,
    // QueueMessages refuses and the summary says so.
    for (int r : rows) {
        const QString m = model->value(r, QStringLiteral("Mobile")).toString().trimmed();
        if (!m.isEmpty())
            numbers += m + QLatin1Char(',');
    }
    const qint64 account = cmbAccount->currentIndex() >= 0 ? cmbAccount->currentData().toLongLong() : m_dm.firstAccountId();
    const SmsQueueResult r = m_dm.QueueMessages(account, folder, SmsCompose::timingOf(in), in.content.trimmed(), numbers);
    if (r.stored()) {
        ShowInformation(this, (folder == smsfolder::Drafts ? f("QueuedDrafts") : f("QueuedOutbox")) + r.summary());
        // Clearing the selection keeps a second click from queueing the same message to the same
        // members; the text stays for reuse.
        memberGrid->view()->clearSelection();
    } else if (r.refusal != SmsQueueResult::Refusal::WriteFailed) {
        // A failed insert or commit has already been reported by TdmSMS, so only the other
        // refusals are shown here.
        ShowInformation(this, r.summary());
    }
}

// Only a preview: PrepareBatches filters the text again when it is queued. Replacing the content
// also clears the editor's undo history.
void TfrmSMS::checkContent()
{
    QString filtered;
    if (m_dm.FilterContent(memContent->toPlainText(), &filtered)) {
        memContent->setPlainText(filtered);
        ShowInformation(this, f("Filtered"));
    } else {
        ShowInformation(this, f("NotFiltered"));
    }
}

void TfrmSMS::selectAllMembers()
{
    memberGrid->view()->selectAll();
}

void TfrmSMS::invertMembers()
{
    // An empty model has no last row, and the range below would be built from an invalid index.
    GridListModel *model = memberGrid->model();
    if (model->rowCount() == 0)
        return;
    const QItemSelection all(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
    // Toggling one range over all cells, widened to whole rows, flips every row in a single step:
    // with rows 1 and 3 of 4 selected, 2 and 4 are selected afterwards.
    memberGrid->view()->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TfrmSMS::openSettings(int page)
{
    TfrmSMSSetEdit dialog(m_dm, page, this);
    run(dialog);
}

} // namespace tyke
