/*
 * Fills a dialog from a request, lets the user gather numbers and text, and stores the result
 * through the SMS data module as outbox or draft rows. A caller first runs open(), for an edit
 * with a request built by requestForRow(), and then shows the dialog. Picked and imported numbers
 * both end up in the recipients line, which save() reads together with the text, time and account.
 * The request is kept as a member because it decides whether save() queues new messages or
 * replaces the stored row. A successful save closes the dialog as accepted and leaves its summary
 * for the caller.
 */
#include "sms/TfrmSMSEdit.h"

#include "engine/SqlText.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "members/TfrmModalSelect.h"
#include "resources/StringTable.h"
#include "sms/GbkText.h"
#include "sms/SmsAccounts.h"
#include "sms/SmsCompose.h"
#include "sms/TdmSMS.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace tyke {

namespace {
// Prefixes the key with its section, so f("Close") looks up "SmsForm/Close"; q() does the same for
// SQL texts under "SmsSql/".
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }
} // namespace

TfrmSMSEdit::TfrmSMSEdit(TdmSMS &dm, FrameworkContext *context, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ctx(context)
{
    resize(620, 430);
    auto *lay = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSend = tools->addAction(f("ComposeSend"));
    actSave = tools->addAction(f("ComposeSave"));
    tools->addSeparator();
    actCheck = tools->addAction(f("actCheck"));
    actClear = tools->addAction(f("actClear"));
    lay->addWidget(tools);

    auto *recipients = new QHBoxLayout;
    btnRecipients = new QPushButton(f("Recipients"), this);
    edtMobile = new QLineEdit(this);
    btnImport = new QPushButton(f("ImportNumbers"), this);
    recipients->addWidget(btnRecipients);
    recipients->addWidget(edtMobile, 1);
    recipients->addWidget(btnImport);
    lay->addLayout(recipients);

    // No text change has been signalled yet, so the caption for empty text is set by hand; later
    // ones come from the textChanged handler.
    grpContent = new QGroupBox(SmsCompose::contentCaption(QString()), this);
    auto *gl = new QVBoxLayout(grpContent);
    memContent = new QPlainTextEdit(grpContent);
    gl->addWidget(memContent);
    lay->addWidget(grpContent, 1);

    auto *bottom = new QHBoxLayout;
    chkTiming = new QCheckBox(f("Timing"), this);
    dtTiming = new QDateTimeEdit(this);
    dtTiming->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    dtTiming->setCalendarPopup(true);
    dtTiming->setMinimumWidth(dtTiming->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-29 23:59")) + 48);
    // The box starts unchecked and toggled fires only on a change, so the matching disabled state
    // must be set here.
    dtTiming->setEnabled(false);
    cmbAccount = new QComboBox(this);
    cmbAccount->setMinimumWidth(140);
    bottom->addWidget(chkTiming);
    bottom->addWidget(dtTiming);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(f("Account"), this));
    bottom->addWidget(cmbAccount);
    lay->addLayout(bottom);
    auto *close = new QPushButton(f("Close"), this);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    lay->addLayout(closeRow);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkTiming, &QCheckBox::toggled, dtTiming, &QWidget::setEnabled);
    connect(memContent, &QPlainTextEdit::textChanged, this,
            [this] { grpContent->setTitle(SmsCompose::contentCaption(memContent->toPlainText())); });
    connect(actSend, &QAction::triggered, this, [this] { save(smsfolder::Outbox); });
    connect(actSave, &QAction::triggered, this, [this] { save(smsfolder::Drafts); });
    connect(actClear, &QAction::triggered, memContent, &QPlainTextEdit::clear);
    connect(actCheck, &QAction::triggered, this, &TfrmSMSEdit::checkContent);
    connect(btnImport, &QPushButton::clicked, this, &TfrmSMSEdit::importNumbers);
    // pickMembers is tested at each click, so it may be assigned after construction. An empty
    // answer, as from a cancelled picker, leaves the typed recipients as they are.
    connect(btnRecipients, &QPushButton::clicked, this, [this] {
        const QString numbers = pickMembers ? pickMembers() : runMemberPicker();
        if (!numbers.isEmpty())
            edtMobile->setText(SmsCompose::appendRecipients(edtMobile->text(), numbers));
    });
    // Decided once, from the context given to the constructor; runMemberPicker() needs its
    // database.
    btnRecipients->setEnabled(m_ctx && m_ctx->db);
}

// Only fills the controls; it does not show the dialog. Setting the text also renews the character
// caption through textChanged.
void TfrmSMSEdit::open(const SmsEditRequest &request)
{
    m_request = request;
    setWindowTitle(request.caption);
    edtMobile->setText(request.recipients);
    memContent->setPlainText(request.text);
    const QDateTime now = m_dm.studio() ? m_dm.studio()->ServerTime() : QDateTime::currentDateTime();
    // The suggested time is one hour ahead of the server's clock, or the local one without a
    // studio: 10:20 gives 11:20.
    dtTiming->setDateTime(now.addSecs(3600));
    chkTiming->setChecked(false);
    // Emptied first, so that opening the same window again does not list the accounts twice.
    cmbAccount->clear();
    SmsAccounts accounts(m_dm);
    for (const SmsAccount &a : accounts.list())
        cmbAccount->addItem(a.caption(), a.id);
    // findData gives -1 for an unknown account, which then falls back to the first entry. With no
    // accounts the combo stays without a current item, a case chosenAccount() handles.
    const int at = cmbAccount->findData(request.accountId);
    cmbAccount->setCurrentIndex(at >= 0 ? at : 0);
    actSend->setVisible(!request.hideSend);
    actSave->setVisible(!request.hideSave);
    // A new message offers saving only as a draft; an edited one both.
    actSave->setText(request.mode == SmsEditRequest::Mode::Edit ? f("ComposeSave") : f("ComposeSaveDraft"));
}

// Returns false, with out untouched, when the query fails or the row no longer exists. The hide
// flags are not set here, so the caller's values stay.
bool TfrmSMSEdit::requestForRow(TdmSMS &dm, qint64 rowId, const QString &caption, SmsEditRequest *out)
{
    ResultSet rs;
    if (!dm.OpenQuery(q("MessageRow").arg(rowId), rs) || rs.isEmpty())
        return false;
    out->caption = caption;
    out->mode = SmsEditRequest::Mode::Edit;
    out->rowId = rowId;
    // save() later hands this folder to ReplaceMessage with the row id, since the target folder
    // may differ from it.
    out->rowFolder = int(rs.integer(0, QStringLiteral("TypeID")));
    out->accountId = rs.integer(0, QStringLiteral("AccountID"));
    // The trailing comma ends the stored number, so "123" becomes "123,", the same form the member
    // picker produces.
    out->recipients = rs.text(0, QStringLiteral("Mobile")) + QLatin1Char(',');
    out->text = rs.text(0, QStringLiteral("Message"));
    return true;
}

// The combo's data is invalid only while nothing is selected; the data module's first account is
// used then.
qint64 TfrmSMSEdit::chosenAccount() const
{
    const QVariant v = cmbAccount->currentData();
    if (v.isValid())
        return v.toLongLong();
    return m_dm.firstAccountId();
}

bool TfrmSMSEdit::save(int folder)
{
    SmsComposeInput in;
    in.recipients = edtMobile->text();
    in.content = memContent->toPlainText();
    in.timed = chkTiming->isChecked();
    in.timing = dtTiming->dateTime();
    // The chosen time is checked against the same clock that open() used for its suggestion.
    const QDateTime now = m_dm.studio() ? m_dm.studio()->ServerTime() : QDateTime::currentDateTime();
    const SmsComposeCheck c = SmsCompose::check(in, now);
    if (!c.ok()) {
        ShowInformation(this, c.message);
        // Moves the cursor to the field at fault; whatever is neither recipients nor timing goes
        // to the text.
        QWidget *focus = c.field == SmsComposeCheck::Field::Recipients ? static_cast<QWidget *>(edtMobile)
                       : c.field == SmsComposeCheck::Field::Timing   ? static_cast<QWidget *>(dtTiming)
                                                                      : static_cast<QWidget *>(memContent);
        focus->setFocus();
        return false;
    }
    const qint64 account = chosenAccount();
    // Edit mode passes the old row and its folder along with the new values; otherwise messages
    // are queued afresh. Both get the text and recipients without outer spaces.
    const SmsQueueResult r = m_request.mode == SmsEditRequest::Mode::Edit
        ? m_dm.ReplaceMessage(m_request.rowId, m_request.rowFolder, account, folder, SmsCompose::timingOf(in),
                              in.content.trimmed(), in.recipients.trimmed())
        : m_dm.QueueMessages(account, folder, SmsCompose::timingOf(in), in.content.trimmed(), in.recipients.trimmed());
    // When nothing was stored the window stays open with its input. A WriteFailed result gets no
    // message from here.
    if (!r.stored()) {
        if (r.refusal != SmsQueueResult::Refusal::WriteFailed)
            ShowInformation(this, r.summary());
        return false;
    }
    // Kept before accept(), so the caller can read lastSummary() once the dialog has closed.
    m_summary = (folder == smsfolder::Drafts ? f("QueuedDrafts") : f("QueuedOutbox")) + r.summary();
    ShowInformation(this, m_summary);
    accept();
    return true;
}

QString TfrmSMSEdit::runMemberPicker()
{
    if (!m_ctx || !m_ctx->db)
        return QString();
    TfrmModalSelect picker(*m_ctx, this);
    picker.setTableName(QStringLiteral("U_Member"));
    picker.setColumns(QStringLiteral("PersonnelID, ID, VIPNO, Name, VIPType, VIPDate, VIPUse, Point, CreateDate, Personnel, Birthday, Mobile, Tel"));
    // Offers only members that are not closed and have a mobile number.
    picker.setExtraCondition(QStringLiteral("AND (Closed = 0) AND (Mobile <> '') "));
    picker.setMultiSelect(true);
    if (picker.exec() != QDialog::Accepted)
        return QString();
    // The rows are read only after the model has finished loading.
    picker.model()->waitUntilComplete();
    QList<int> rows;
    for (const QModelIndex &i : picker.grid()->selectionModel()->selectedRows())
        rows << i.row();
    // Qt does not promise an order for selected rows; sorting makes the numbers follow the grid,
    // so rows 5 and 2 give row 2's number first.
    std::sort(rows.begin(), rows.end());
    QString out;
    for (int r : rows) {
        // A number of blanks only is empty after trimming and is skipped, which avoids a lone
        // comma in the list.
        const QString m = picker.model()->value(r, QStringLiteral("Mobile")).toString().trimmed();
        if (!m.isEmpty())
            out += m + QLatin1Char(',');
    }
    return out;
}

void TfrmSMSEdit::importNumbers()
{
    const QString file = chooseNumberFile ? chooseNumberFile()
                                          : QFileDialog::getOpenFileName(this, f("ImportTitle"), QString(), f("ImportFilter"));
    if (file.isEmpty())
        return;
    // A file that yields no numbers leaves the recipients unchanged; otherwise they are added to
    // those already there.
    const QString numbers = SmsCompose::numbersFromLines(gbk::readLines(file));
    if (!numbers.isEmpty())
        edtMobile->setText(SmsCompose::appendRecipients(edtMobile->text(), numbers));
}

void TfrmSMSEdit::checkContent()
{
    QString filtered;
    const QString text = memContent->toPlainText();
    // On a hit the filtered text replaces the user's in the editor, and setPlainText also drops
    // the undo history.
    if (m_dm.FilterContent(text, &filtered)) {
        memContent->setPlainText(filtered);
        ShowInformation(this, f("Filtered"));
    } else {
        ShowInformation(this, f("NotFiltered"));
    }
    // Reads the editor again, so the encoding test covers the filtered text. A second message can
    // therefore follow the first, naming what GBK cannot hold.
    const gbk::Encoded e = gbk::encode(memContent->toPlainText());
    if (!e.ok)
        ShowInformation(this, f("OutsideGbk").arg(e.refused));
}

} // namespace tyke
