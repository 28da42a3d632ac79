/*
 * Shows and edits the SMS settings, one page of a four-page stack at a time. The constructor
 * builds all four pages whichever one is asked for, fills them from the stored settings, and only
 * then connects the switches that enable or grey out their dependants. On OK, accept() collects
 * every widget through values(), has the result checked and saved for m_page, and closes only if
 * both succeed. fill() and values() mirror each other, so a new setting needs a line in both.
 */
#include "sms/TfrmSMSSetEdit.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"
#include "sms/SmsAccounts.h"
#include "sms/TdmSMS.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }

// Each entry shows the caption and carries the account id as its data. The list is read once, so
// accounts created while the dialog is open do not appear in it.
QComboBox *accountBox(TdmSMS &dm, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setMinimumWidth(180);
    box->setMaximumWidth(280);
    SmsAccounts accounts(dm);
    for (const SmsAccount &a : accounts.list())
        box->addItem(a.caption(), a.id);
    return box;
}

void chooseAccount(QComboBox *box, qint64 id)
{
    // findData() gives -1 for an id that is not in the list, for example of a deleted account. The
    // box then shows no selection, and accountOf() reads that back as 0.
    box->setCurrentIndex(box->findData(id));
}

qint64 accountOf(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toLongLong() : 0;
}

QTimeEdit *timeBox(QWidget *parent)
{
    auto *t = new QTimeEdit(parent);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    t->setMaximumWidth(110);
    return t;
}

// "插入替换内容:" with its words and the button that puts "[word]" at the cursor.
QHBoxLayout *insertRow(QWidget *parent, const QString &words, QPlainTextEdit *memo, QComboBox **box)
{
    auto *row = new QHBoxLayout;
    *box = new QComboBox(parent);
    (*box)->addItems(words.split(QLatin1Char(',')));
    auto *button = new QPushButton(f("Insert"), parent);
    // The combo box pointer is copied into the lambda because the parameter "box" no longer exists
    // when the click comes. With memo as the context object, the connection ends when memo is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, memo, [memo, b = *box] {
        // The word goes in at the cursor and replaces selected text, if there is any: the entry
        // "X" becomes "[X]".
        memo->insertPlainText(QLatin1Char('[') + b->currentText() + QLatin1Char(']'));
        memo->setFocus();
    });
    row->addWidget(new QLabel(f("InsertLabel"), parent));
    row->addWidget(*box);
    row->addWidget(button);
    row->addStretch(1);
    return row;
}
} // namespace

TfrmSMSSetEdit::TfrmSMSSetEdit(TdmSMS &dm, int page, QWidget *parent) : QDialog(parent), m_dm(dm), m_page(page)
{
    const QStringList names = f("PageNames").split(QLatin1Char(','));
    // value() returns an empty string for a page number without a name, where indexing would be
    // out of range.
    setWindowTitle(f("SetTitle") + QStringLiteral(" - ") + names.value(page));
    resize(560, 400);
    auto *lay = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    lay->addWidget(pages, 1);

    // Page 0: automatic sending.
    auto *p0 = new QWidget(pages);
    auto *l0 = new QVBoxLayout(p0);
    auto *every = new QHBoxLayout;
    spnMinutes = new QSpinBox(p0);
    // The spin box also limits what fill() puts in: a stored 0 is shown, and later saved, as 1,
    // and 250 as 100.
    spnMinutes->setRange(1, 100);
    every->addWidget(new QLabel(f("EveryPrefix"), p0));
    every->addWidget(spnMinutes);
    every->addWidget(new QLabel(f("EverySuffix"), p0));
    every->addStretch(1);
    l0->addLayout(every);
    chkResend = new QCheckBox(f("AutoResend"), p0);
    l0->addWidget(chkResend);
    auto *gw = new QFormLayout;
    edtGateway = new QLineEdit(p0);
    auto *hint = new QLabel(f("GatewayHint"), p0);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: palette(mid);"));
    gw->addRow(f("GatewayAddress"), edtGateway);
    gw->addRow(QString(), hint);
    l0->addSpacing(8);
    l0->addLayout(gw);
    l0->addStretch(1);
    pages->addWidget(p0);

    // Page 1: birthday greetings.
    auto *p1 = new QWidget(pages);
    auto *l1 = new QVBoxLayout(p1);
    chkBirthday = new QCheckBox(f("UseBirthday"), p1);
    l1->addWidget(chkBirthday);
    auto *f1 = new QFormLayout;
    tmBirthday = timeBox(p1);
    cmbBirthdayAccount = accountBox(dm, p1);
    memBirthday = new QPlainTextEdit(p1);
    f1->addRow(f("BirthdayTime"), tmBirthday);
    f1->addRow(f("Account"), cmbBirthdayAccount);
    f1->addRow(f("ContentLabel"), memBirthday);
    l1->addLayout(f1, 1);
    l1->addLayout(insertRow(p1, f("BirthdayWords"), memBirthday, &cmbBirthdayWord));
    pages->addWidget(p1);

    // Page 2: confirmations.
    auto *p2 = new QWidget(pages);
    auto *l2 = new QVBoxLayout(p2);
    // Builds one confirmation block and hands its widgets back through pointers to the member
    // pointers, so sale and member get the same layout. Capturing by reference works because the
    // lambda is called only while the constructor runs.
    auto section = [&](const char *caption, QCheckBox **check, QRadioButton **now, QRadioButton **at, QTimeEdit **time,
                       QComboBox **account) {
        auto *box = new QGroupBox(p2);
        auto *bl = new QFormLayout(box);
        *check = new QCheckBox(f(caption), box);
        *now = new QRadioButton(f("SendNow"), box);
        *at = new QRadioButton(f("SendAt"), box);
        *time = timeBox(box);
        *account = accountBox(dm, box);
        // Each block has its own group, so choosing between "now" and "at" for sales leaves the
        // choice for members alone.
        auto *group = new QButtonGroup(box);
        group->addButton(*now);
        group->addButton(*at);
        auto *when = new QHBoxLayout;
        when->addWidget(*now);
        when->addWidget(*at);
        when->addWidget(*time);
        when->addStretch(1);
        bl->addRow(*check);
        bl->addRow(when);
        bl->addRow(f("Account"), *account);
        l2->addWidget(box);
    };
    section("UseSale", &chkSale, &rbSaleNow, &rbSaleAt, &tmSale, &cmbSaleAccount);
    section("UseMember", &chkMember, &rbMemberNow, &rbMemberAt, &tmMember, &cmbMemberAccount);
    auto *note = new QLabel(f("NotSentYet"), p2);
    note->setWordWrap(true);
    l2->addWidget(note);
    l2->addStretch(1);
    pages->addWidget(p2);

    // Page 3: the new-member text.
    auto *p3 = new QWidget(pages);
    auto *l3 = new QVBoxLayout(p3);
    l3->addWidget(new QLabel(f("ContentLabel"), p3));
    memMember = new QPlainTextEdit(p3);
    l3->addWidget(memMember, 1);
    l3->addLayout(insertRow(p3, f("MemberWords"), memMember, &cmbMemberWord));
    pages->addWidget(p3);

    // A page number outside the stack shows the nearest page: -1 gives page 0 and 7 gives page 3.
    pages->setCurrentIndex(std::clamp(page, 0, 3));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(f("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(f("Cancel"), QDialogButtonBox::RejectRole);
    lay->addWidget(buttons);
    // This leads to the override below, which can refuse to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSMSSetEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Filling comes before connecting, so the toggles it causes do not each run updateEnabled().
    // The single call at the end sets the state for the loaded values.
    fill(SmsSettingsValues::load(dm));
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{chkBirthday, chkSale, rbSaleNow, rbSaleAt, chkMember, rbMemberNow, rbMemberAt})
        connect(b, &QAbstractButton::toggled, this, &TfrmSMSSetEdit::updateEnabled);
    updateEnabled();
}

void TfrmSMSSetEdit::fill(const SmsSettingsValues &v)
{
    spnMinutes->setValue(v.autoSendMinutes);
    chkResend->setChecked(v.autoResend);
    edtGateway->setText(v.gatewayAddress);
    chkBirthday->setChecked(v.useBirthday);
    tmBirthday->setTime(v.birthdayTime);
    chooseAccount(cmbBirthdayAccount, v.birthdayAccount);
    memBirthday->setPlainText(v.birthdayMessage);
    chkSale->setChecked(v.useSale);
    (v.saleTime ? rbSaleAt : rbSaleNow)->setChecked(true);
    // An empty saleTime means sending at once. The time box then shows 09:00 merely as a starting
    // point, and values() does not store it while "now" is selected. The member block works the
    // same way.
    tmSale->setTime(v.saleTime.value_or(QTime(9, 0)));
    chooseAccount(cmbSaleAccount, v.saleAccount);
    chkMember->setChecked(v.useMember);
    (v.memberTime ? rbMemberAt : rbMemberNow)->setChecked(true);
    tmMember->setTime(v.memberTime.value_or(QTime(9, 0)));
    chooseAccount(cmbMemberAccount, v.memberAccount);
    memMember->setPlainText(v.memberMessage);
}

SmsSettingsValues TfrmSMSSetEdit::values() const
{
    // All pages are read, including those not on show. They hold what fill() loaded, so their
    // settings come back as they were unless a widget had to adjust the value.
    SmsSettingsValues v;
    v.autoSendMinutes = spnMinutes->value();
    v.autoResend = chkResend->isChecked();
    v.gatewayAddress = edtGateway->text().trimmed();
    v.useBirthday = chkBirthday->isChecked();
    v.birthdayTime = tmBirthday->time();
    v.birthdayAccount = accountOf(cmbBirthdayAccount);
    v.birthdayMessage = memBirthday->toPlainText();
    v.useSale = chkSale->isChecked();
    // Without the "at" button the optional stays empty, which fill() turns back into "now".
    if (rbSaleAt->isChecked())
        v.saleTime = tmSale->time();
    v.saleAccount = accountOf(cmbSaleAccount);
    v.useMember = chkMember->isChecked();
    if (rbMemberAt->isChecked())
        v.memberTime = tmMember->time();
    v.memberAccount = accountOf(cmbMemberAccount);
    v.memberMessage = memMember->toPlainText();
    return v;
}

void TfrmSMSSetEdit::updateEnabled()
{
    // Greyed-out widgets keep their content and values() still reads it, so switching the
    // greetings off does not lose the text or the account.
    const bool b = chkBirthday->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{tmBirthday, memBirthday, cmbBirthdayAccount, cmbBirthdayWord})
        w->setEnabled(b);
    for (QWidget *w : std::initializer_list<QWidget *>{rbSaleNow, rbSaleAt, cmbSaleAccount})
        w->setEnabled(chkSale->isChecked());
    // The time needs both the main switch and the "at" button. With sales on and "now" chosen, the
    // radio buttons and account are usable but the time is grey.
    tmSale->setEnabled(chkSale->isChecked() && rbSaleAt->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{rbMemberNow, rbMemberAt, cmbMemberAccount})
        w->setEnabled(chkMember->isChecked());
    tmMember->setEnabled(chkMember->isChecked() && rbMemberAt->isChecked());
}

void TfrmSMSSetEdit::accept()
{
    const SmsSettingsValues v = values();
    // The page number goes along to both check() and save(), so they know which page the user was
    // editing.
    const QString problem = v.check(m_page);
    if (!problem.isEmpty()) {
        ShowInformation(this, problem);
        return;
    }
    // A failed save leaves the dialog open with the user's input intact.
    if (!v.save(m_dm, m_page))
        return;
    QDialog::accept();
}

} // namespace tyke
