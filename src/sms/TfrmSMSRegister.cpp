/*
 * Edits one SMS account in a dialog and stores it only after the gateway has answered a balance
 * query with success. start() puts a stored or blank account into m_account and the fields, and
 * typed() lays the fields over a copy of it. The balance button and OK both end in query(), OK
 * after checking for missing fields and with saving switched on. m_client is also the busy flag:
 * it is set while a query is open, and updateEnabled() keeps both buttons off for that time.
 */
#include "sms/TfrmSMSRegister.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"
#include "sms/TSMSYFControl.h"
#include "sms/TdmSMS.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }
} // namespace

TfrmSMSRegister::TfrmSMSRegister(TdmSMS &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(f("RegisterTitle"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cmbKind = new QComboBox(this);
    cmbKind->addItem(TSMSYFControl::NameOfKind(1));
    edtCode = new QLineEdit(this);
    edtUser = new QLineEdit(this);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {edtCode, edtUser, edtPassword})
        e->setMinimumWidth(220);
    auto label = [this](const char *key, QWidget *buddy) {
        auto *l = new QLabel(f(key), this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("KindLabel", cmbKind), cmbKind);
    form->addRow(label("CodeLabel", edtCode), edtCode);
    form->addRow(label("UserLabel", edtUser), edtUser);
    form->addRow(label("PasswordLabel", edtPassword), edtPassword);
    lay->addLayout(form);
    auto *row = new QHBoxLayout;
    btnBalance = new QPushButton(f("actBalance"), this);
    lblResult = new QLabel(this);
    lblResult->setWordWrap(true);
    row->addWidget(btnBalance);
    row->addWidget(lblResult, 1);
    lay->addLayout(row);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(f("OK"), QDialogButtonBox::AcceptRole);
    auto *cancel = buttons->addButton(f("Cancel"), QDialogButtonBox::RejectRole);
    lay->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSMSRegister::okExecute);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBalance, &QPushButton::clicked, this, [this] { query(false); });
    // The enterprise code is not watched because the balance button does not depend on it.
    for (QLineEdit *e : {edtUser, edtPassword})
        connect(e, &QLineEdit::textChanged, this, &TfrmSMSRegister::updateEnabled);
    connect(cmbKind, &QComboBox::currentIndexChanged, this, &TfrmSMSRegister::updateEnabled);
    updateEnabled();
}

TfrmSMSRegister::~TfrmSMSRegister() = default;

bool TfrmSMSRegister::start(qint64 accountId)
{
    // Clearing first keeps the id and password of an earlier start() out of a new account. If
    // loading fails, the method returns before the fields are touched.
    m_account = SmsAccount{};
    if (accountId > 0) {
        SmsAccounts accounts(m_dm);
        if (!accounts.load(accountId, &m_account))
            return false;
    }
    // A stored account of an unsupported kind selects nothing (-1), which keeps the balance button
    // off until a kind is picked. New accounts and supported kinds take entry 0, the only one in
    // the list.
    cmbKind->setCurrentIndex(m_account.id > 0 && !TSMSYFControl::IsSupportedKind(m_account.kind) ? -1 : 0);
    edtCode->setText(m_account.enterpriseCode);
    edtUser->setText(m_account.userName);
    edtPassword->setText(m_account.password);
    lblResult->clear();
    updateEnabled();
    return true;
}

SmsAccount TfrmSMSRegister::typed() const
{
    // Starting from m_account carries over what has no field here, such as the id. The password is
    // not trimmed, since blanks may belong to it.
    SmsAccount a = m_account;
    a.kind = TSMSYFControl::KindFromName(cmbKind->currentText());
    a.enterpriseCode = edtCode->text().trimmed();
    a.userName = edtUser->text().trimmed();
    a.password = edtPassword->text();
    return a;
}

void TfrmSMSRegister::updateEnabled()
{
    const bool querying = bool(m_client);
    btnBalance->setEnabled(!querying && cmbKind->currentIndex() >= 0 && !edtUser->text().trimmed().isEmpty()
                           && !edtPassword->text().isEmpty());
    btnOK->setEnabled(!querying);
}

void TfrmSMSRegister::okExecute()
{
    const SmsAccount a = typed();
    // The returned name serves twice: as the string table key for the message and to choose the
    // field that gets the focus.
    const QString missing = SmsAccounts::missingField(a);
    if (!missing.isEmpty()) {
        ShowInformation(this, f("Required").arg(Str(QStringLiteral("SmsForm/") + missing)));
        (missing == QLatin1String("KindName") ? static_cast<QWidget *>(cmbKind)
         : missing == QLatin1String("UserName") ? static_cast<QWidget *>(edtUser)
                                                : static_cast<QWidget *>(edtPassword))->setFocus();
        return;
    }
    query(true);
}

void TfrmSMSRegister::query(bool thenSave)
{
    // Replacing m_client now would destroy a client that is still waiting for its answer.
    if (m_client)
        return;
    // The fields stay editable during the query, so this copy is captured by the callback: what
    // gets saved is exactly what the gateway was asked about.
    const SmsAccount a = typed();
    m_client = m_dm.newGatewayClient();
    m_client->SetAccount(a.enterpriseCode, a.userName, a.password);
    lblResult->setText(f("Querying"));
    updateEnabled();
    m_client->QueryBalance([this, thenSave, a](const GatewayResult &r) {
        // The client is dropped after its answer has been handled.
        std::unique_ptr<TSMSYFControl> done = std::move(m_client);
        // This code runs inside a call made by the client, so deletion waits for the event loop.
        // m_client is already empty here, which lets updateEnabled() turn the buttons on again.
        done.release()->deleteLater();
        lblResult->setText(r.text);
        updateEnabled();
        // Listeners hear of success and failure alike, before any message box opens and before the
        // account is saved.
        emit balanceAnswered(r);
        if (!thenSave) {
            ShowInformation(this, r.text);
            return;
        }
        if (!r.ok) {
            ShowInformation(this, r.text);
            return;
        }
        SmsAccount toSave = a;
        SmsAccounts accounts(m_dm);
        // If saving fails, the dialog stays open and m_account keeps its former content.
        if (accounts.save(toSave)) {
            m_account = toSave;
            accept();
        }
    });
}

} // namespace tyke
