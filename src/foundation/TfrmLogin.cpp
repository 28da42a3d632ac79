/*
 * Builds the sign-in dialog in code and runs it in one of two modes that share a grid: name and
 * password, or old, new and confirmed password. setChangeMode shows the rows of one mode and hides
 * the others, first from the constructor and later through the change action. On OK, accept()
 * packs the fields into a LoginRequest for TLoginCheck::run; success stores the result and closes
 * the dialog, while any other outcome leaves it open for another try.
 */
#include "foundation/TfrmLogin.h"

#include "foundation/BrandArt.h"
#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {
namespace {
QString L(const char *key) { return Str(QStringLiteral("Login/") + QLatin1String(key)); }
} // namespace

TfrmLogin::TfrmLogin(Database &db, SettingsFile settings, QWidget *parent)
    : QDialog(parent), m_db(db), m_settings(std::move(settings))
{
    setWindowTitle(L("Caption"));
    setWindowIcon(BrandArt::windowIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *banner = new QLabel(this);
    banner->setPixmap(BrandArt::loginBanner(QSize(400, 96)));
    banner->setFixedHeight(96);
    root->addWidget(banner);

    m_hint = new QLabel(L("Hint"), this);
    m_hint->setContentsMargins(18, 8, 18, 4);
    m_hint->setStyleSheet(QStringLiteral("color: #3b5f8a;"));
    root->addWidget(m_hint);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(24, 8, 24, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // edit is a reference to the member pointer, so the new field lands in m_name and its
    // siblings. cells points at two neighbouring slots of a row array, label first:
    // &m_changeRows[4] fills slots 4 and 5.
    auto addRow = [&](int row, const QString &caption, QLineEdit *&edit, QWidget **cells) {
        auto *label = new QLabel(caption, body);
        edit = new QLineEdit(body);
        edit->setMinimumWidth(220);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        cells[0] = label;
        cells[1] = edit;
    };
    addRow(0, L("Name"), m_name, &m_loginRows[0]);
    addRow(1, L("Password"), m_password, &m_loginRows[2]);
    addRow(2, L("OldPassword"), m_old, &m_changeRows[0]);
    addRow(3, L("NewPassword"), m_new, &m_changeRows[2]);
    addRow(4, L("Confirm"), m_confirm, &m_changeRows[4]);
    // Only the password of the login mode is masked.
    m_password->setEchoMode(QLineEdit::Password);
    m_name->setMaxLength(50);
    root->addWidget(body);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 10, 16, 12);
    m_actChange = new QAction(this);
    m_change = new QPushButton(this);
    // Enter must stay with the OK button; an auto-default button would take it over while focused.
    m_change->setAutoDefault(false);
    connect(m_change, &QPushButton::clicked, m_actChange, &QAction::trigger);
    // The button follows its action through this signal, so the connection has to exist before
    // setChangeMode sets the first text; the button is created blank.
    connect(m_actChange, &QAction::changed, this, [this] {
        m_change->setText(m_actChange->text());
        m_change->setToolTip(m_actChange->toolTip());
        m_change->setEnabled(m_actChange->isEnabled());
    });
    connect(m_actChange, &QAction::triggered, this, [this] { setChangeMode(!m_changeMode); });
    m_ok = new QPushButton(this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(L("Cancel"), this);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_change);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    root->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TfrmLogin::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmLogin::reject);
    connect(m_name, &QLineEdit::textChanged, this, &TfrmLogin::actChangeUpdate);

    m_name->setText(m_settings.LoginedUser());
    setChangeMode(false);
    // An empty remembered name changes nothing in the field and sends no textChanged, so the
    // action's state is set here once.
    actChangeUpdate();
    if (m_name->text().isEmpty())
        m_name->setFocus();
    else
        m_password->setFocus();
    // Measured while the change rows are hidden; the width is at least the 400 pixels of the
    // banner.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

void TfrmLogin::actChangeUpdate() { m_actChange->setEnabled(!m_name->text().trimmed().isEmpty()); }

// Only visibility changes: texts typed in either mode stay in their fields, and the hidden name
// field still supplies the name in change mode.
void TfrmLogin::setChangeMode(bool on)
{
    m_changeMode = on;
    for (QWidget *w : m_loginRows)
        w->setVisible(!on);
    for (QWidget *w : m_changeRows)
        w->setVisible(on);
    m_ok->setText(on ? L("OkChange") : L("OkLogin"));
    m_ok->setToolTip(on ? L("OkChangeHint") : L("OkLoginHint"));
    m_actChange->setText(on ? L("ChangeBack") : L("Change"));
    m_actChange->setToolTip(on ? QString() : L("ChangeHint"));
    if (on)
        m_old->setFocus();
    else if (!m_name->text().trimmed().isEmpty())
        m_password->setFocus();
    else
        m_name->setFocus();
}

void TfrmLogin::accept()
{
    LoginRequest request;
    request.name = m_name->text();
    request.changeMode = m_changeMode;
    // One request field serves both modes: in change mode it carries the old password.
    request.password = m_changeMode ? m_old->text() : m_password->text();
    request.newPassword = m_new->text();
    request.confirm = m_confirm->text();
    const LoginResult r = TLoginCheck::run(m_db, request);
    switch (r.outcome) {
    case LoginOutcome::ConfirmMismatch:
        m_confirm->setFocus();
        ShowWarning(this, r.message);
        return;
    case LoginOutcome::ReadFailed:
    case LoginOutcome::WriteFailed:
        return; // the database has shown its message
    case LoginOutcome::HashFailed:
        ShowWarning(this, r.message);
        m_new->setFocus();
        return;
    case LoginOutcome::UnknownUser:
        ShowInformation(this, r.message);
        // The name field is hidden in change mode, so the dialog goes back to login mode before
        // focusing it.
        if (m_changeMode)
            setChangeMode(false);
        m_name->setFocus();
        return;
    case LoginOutcome::WrongPassword:
        ShowWarning(this, r.message);
        (m_changeMode ? m_old : m_password)->setFocus();
        return;
    case LoginOutcome::Success:
        break;
    }
    // Stored before QDialog::accept closes the dialog, so that the caller finds it in
    // loginResult().
    m_result = r;
    // The name from the result, not the typed text, prefills the next sign-in.
    m_settings.setLoginedUser(r.loginName);
    QDialog::accept();
}

} // namespace tyke
