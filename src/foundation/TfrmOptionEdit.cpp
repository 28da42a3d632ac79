/*
 * Edits two sets of settings in one dialog: the program options kept in TOptionStore and the
 * choice of database kept in the settings file. The constructor loads both, fills the widgets and
 * brings their enabled state in line; from then on the widgets hold the edits until accept() reads
 * them back. m_loadedDatabase is the saved state against which the restart note and accept() judge
 * a change. A connection test runs in a worker thread on a copy of the entered values and reports
 * back through connectionTested. Callers read the accepted options from values().
 */
#include "foundation/TfrmOptionEdit.h"

#include "foundation/AppFolders.h"
#include "foundation/BrandArt.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ServerConnectionCheck.h"
#include "foundation/TOptionStore.h"
#include "foundation/WheelGuard.h"
#include "resources/StringTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QButtonGroup>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace tyke {
namespace {
// Takes a QString because the reminder labels are looked up by keys known only at run time.
QString O(const QString &key) { return Str(QStringLiteral("Options/") + key); }
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }
} // namespace

TfrmOptionEdit::TfrmOptionEdit(TOptionStore &options, const QString &backupDir, QWidget *parent,
                               const SettingsFile &settings)
    : QDialog(parent), m_options(options), m_values(TOptionEditValues::load(options, backupDir)), m_settings(settings),
      m_loadedDatabase(DatabaseSettings::read(settings))
{
    setWindowTitle(O(QStringLiteral("Caption")));
    setWindowIcon(BrandArt::windowIcon());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);
    m_tabs = new QTabWidget(this);
    auto *general = new QWidget(m_tabs);
    auto *root = new QVBoxLayout(general);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);

    auto *hint = new QLabel(O(QStringLiteral("Hint")), this);
    hint->setStyleSheet(QStringLiteral("color: #3b5f8a;"));
    root->addWidget(hint);

    auto *security = new QGroupBox(O(QStringLiteral("GroupSecurity")), this);
    auto *sg = new QGridLayout(security);
    sg->setHorizontalSpacing(8);
    m_useRight = new QCheckBox(O(QStringLiteral("UseRight")), security);
    m_useSalePassword = new QCheckBox(O(QStringLiteral("UseSalePassword")), security);
    m_salePassword = new QLineEdit(security);
    m_salePassword->setEchoMode(QLineEdit::Password);
    auto *saleLabel = new QLabel(O(QStringLiteral("DefaultSalePassword")), security);
    saleLabel->setBuddy(m_salePassword);
    m_useBackup = new QCheckBox(O(QStringLiteral("UseAutoBackup")), security);
    m_backupPath = new QLineEdit(security);
    m_backupPath->setMinimumWidth(260);
    m_browse = new QPushButton(O(QStringLiteral("Browse")), security);
    auto *backupLabel = new QLabel(O(QStringLiteral("BackupPath")), security);
    backupLabel->setBuddy(m_backupPath);
    sg->addWidget(m_useRight, 0, 0, 1, 3);
    sg->addWidget(m_useSalePassword, 1, 0, 1, 3);
    sg->addWidget(saleLabel, 2, 0);
    sg->addWidget(m_salePassword, 2, 1, 1, 2);
    sg->addWidget(m_useBackup, 3, 0, 1, 3);
    sg->addWidget(backupLabel, 4, 0);
    sg->addWidget(m_backupPath, 4, 1);
    sg->addWidget(m_browse, 4, 2);
    root->addWidget(security);

    auto *remind = new QGroupBox(O(QStringLiteral("GroupRemind")), this);
    auto *rg = new QGridLayout(remind);
    rg->setHorizontalSpacing(6);
    rg->setVerticalSpacing(6);
    const auto &keys = TOptionEditValues::remindKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Fills downwards, six entries to a column, and each column of entries takes four grid
        // columns: label, box, suffix and gap. Entry 7 goes to row 1, starting at grid column 4.
        const int row = int(i) % 6;
        const int col = int(i) / 6 * 4;
        auto *label = new QLabel(O(QLatin1String(keys[i])), remind);
        auto *box = new QSpinBox(remind);
        // The range is set before the value, because the box clamps what it is given: 45 would
        // show as 30 and be saved as 30 on OK.
        box->setRange(0, 30);
        box->setValue(m_values.remindDays[i]);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(56);
        label->setBuddy(box);
        rg->addWidget(label, row, col, Qt::AlignRight);
        rg->addWidget(box, row, col + 1);
        rg->addWidget(new QLabel(O(QStringLiteral("DaysSuffix")), remind), row, col + 2);
        m_remind[i] = box;
    }
    // Grid column 3 is the gap between the first two blocks of entries.
    rg->setColumnMinimumWidth(3, 18);
    root->addWidget(remind);

    auto *booking = new QGroupBox(O(QStringLiteral("GroupBooking")), this);
    auto *bg = new QHBoxLayout(booking);
    auto *slotLabel = new QLabel(O(QStringLiteral("ReserveSlotMinutes")), booking);
    m_slot = new QSpinBox(booking);
    m_slot->setRange(TOptionEditValues::kSlotMin, TOptionEditValues::kSlotMax);
    // The step applies to the arrows and the wheel; any whole number within the range can still be
    // typed.
    m_slot->setSingleStep(15);
    m_slot->setValue(m_values.ReserveSlotMinutes);
    m_slot->setAlignment(Qt::AlignRight);
    m_slot->setMinimumWidth(64);
    slotLabel->setBuddy(m_slot);
    bg->addWidget(slotLabel);
    bg->addWidget(m_slot);
    bg->addWidget(new QLabel(O(QStringLiteral("MinutesSuffix")), booking));
    bg->addStretch(1);
    root->addWidget(booking);
    root->addStretch(1);
    m_tabs->addTab(general, D("TabGeneral"));
    m_tabs->addTab(buildDatabasePage(), D("Tab"));
    outer->addWidget(m_tabs);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(O(QStringLiteral("Ok")), QDialogButtonBox::AcceptRole);
    buttons->addButton(O(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOptionEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmOptionEdit::reject);
    outer->addWidget(buttons);

    m_useRight->setChecked(m_values.UseRight);
    m_useSalePassword->setChecked(m_values.UseSalePassword);
    m_salePassword->setText(m_values.DefaultSalePassword);
    m_useBackup->setChecked(m_values.UseAutoBackup);
    m_backupPath->setText(QDir::toNativeSeparators(m_values.BackupPath));
    // Connected after the boxes are filled, so loading triggers nothing. The single
    // updateEnabled() call below then covers boxes that start unchecked and would never send
    // toggled.
    connect(m_useSalePassword, &QCheckBox::toggled, this, &TfrmOptionEdit::updateEnabled);
    connect(m_useBackup, &QCheckBox::toggled, this, &TfrmOptionEdit::updateEnabled);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, O(QStringLiteral("ChooseFolder")),
                                                              m_backupPath->text());
        // A cancelled folder dialog returns an empty string, and the old path stays.
        if (!dir.isEmpty())
            m_backupPath->setText(QDir::toNativeSeparators(TOptionEditValues::normalisedFolder(dir)));
    });
    updateEnabled();
    // The day counts take the wheel only when focused.
    GuardWheel(this);
}

// Switching the sale password off clears its field at once, so switching it on again starts empty.
// The backup path is only disabled and keeps its text.
void TfrmOptionEdit::updateEnabled()
{
    const bool sale = m_useSalePassword->isChecked();
    m_salePassword->setEnabled(sale);
    if (!sale)
        m_salePassword->clear();
    const bool backup = m_useBackup->isChecked();
    m_backupPath->setEnabled(backup);
    m_browse->setEnabled(backup);
}

// Called from the constructor once m_loadedDatabase has been read, as the fields are filled from
// it. The server fields are filled even when the local file is in use, so earlier entries are at
// hand when the engine is switched.
QWidget *TfrmOptionEdit::buildDatabasePage()
{
    auto *page = new QWidget(m_tabs);
    auto *root = new QVBoxLayout(page);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);
    auto *hint = new QLabel(D("Hint"), page);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #3b5f8a;"));
    root->addWidget(hint);

    auto *group = new QGroupBox(D("Group"), page);
    auto *g = new QVBoxLayout(group);
    m_local = new QRadioButton(D("EngineLocal"), group);
    m_serverEngine = new QRadioButton(D("EnginePostgres"), group);
    auto *engines = new QButtonGroup(group);
    engines->addButton(m_local);
    engines->addButton(m_serverEngine);
    g->addWidget(m_local);
    auto *fileRow = new QFormLayout;
    fileRow->setContentsMargins(24, 0, 0, 6);
    auto *file = new QLabel(QDir::toNativeSeparators(appFolders().mainDatabaseFile()), group);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setStyleSheet(QStringLiteral("color: #555;"));
    fileRow->addRow(D("LocalFile"), file);
    g->addLayout(fileRow);
    g->addWidget(m_serverEngine);

    auto *form = new QFormLayout;
    form->setContentsMargins(24, 0, 0, 0);
    form->setHorizontalSpacing(8);
    m_host = new QLineEdit(group);
    m_host->setMinimumWidth(240);
    m_port = new QSpinBox(group);
    m_port->setRange(1, 65535);
    m_port->setAlignment(Qt::AlignRight);
    m_port->setMinimumWidth(80);
    m_database = new QLineEdit(group);
    m_user = new QLineEdit(group);
    m_password = new QLineEdit(group);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(D("PasswordHint"));
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_port);
    portRow->addStretch(1);
    form->addRow(D("Host"), m_host);
    form->addRow(D("Port"), portRow);
    form->addRow(D("Database"), m_database);
    form->addRow(D("User"), m_user);
    form->addRow(D("Password"), m_password);
    g->addLayout(form);

    auto *testRow = new QHBoxLayout;
    testRow->setContentsMargins(24, 6, 0, 0);
    m_test = new QPushButton(D("Test"), group);
    testRow->addWidget(m_test, 0, Qt::AlignTop);
    m_testResult = new QLabel(group);
    m_testResult->setWordWrap(true);
    m_testResult->setMinimumWidth(300);
    m_testResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testRow->addWidget(m_testResult, 1);
    g->addLayout(testRow);
    root->addWidget(group);

    m_restartNote = new QLabel(D("RestartNote"), page);
    m_restartNote->setWordWrap(true);
    m_restartNote->setStyleSheet(QStringLiteral("color: #b35900;"));
    root->addWidget(m_restartNote);
    root->addStretch(1);

    const DatabaseSettings &s = m_loadedDatabase;
    (s.engine == DatabaseSettings::Engine::Postgres ? m_serverEngine : m_local)->setChecked(true);
    m_host->setText(s.server.host);
    m_port->setValue(s.server.port);
    m_database->setText(s.server.database);
    m_user->setText(s.server.user);
    m_password->setText(s.server.password);

    // The two buttons exclude each other, so watching one of them catches both directions. The
    // connections follow the filling above, which keeps updateDatabasePage from running on a
    // half-filled page; it is called once at the end instead.
    connect(m_serverEngine, &QRadioButton::toggled, this, &TfrmOptionEdit::updateDatabasePage);
    for (QLineEdit *e : {m_host, m_database, m_user, m_password})
        connect(e, &QLineEdit::textChanged, this, &TfrmOptionEdit::updateDatabasePage);
    connect(m_port, &QSpinBox::valueChanged, this, &TfrmOptionEdit::updateDatabasePage);
    connect(m_test, &QPushButton::clicked, this, &TfrmOptionEdit::testConnection);
    updateDatabasePage();
    return page;
}

// Takes the page as it stands, complete or not, and reads the server fields for either engine. The
// password is not trimmed, because spaces can belong to it.
DatabaseSettings TfrmOptionEdit::databaseSettings() const
{
    DatabaseSettings s;
    s.engine = m_serverEngine->isChecked() ? DatabaseSettings::Engine::Postgres : DatabaseSettings::Engine::Sqlite;
    s.server.host = m_host->text().trimmed();
    s.server.port = m_port->value();
    s.server.database = m_database->text().trimmed();
    s.server.user = m_user->text().trimmed();
    s.server.password = m_password->text();
    return s;
}

void TfrmOptionEdit::updateDatabasePage()
{
    const bool server = m_serverEngine->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_host, m_port, m_database, m_user, m_password})
        w->setEnabled(server);
    // The running count matters here: typing in a field during a test calls this method, which
    // would otherwise enable the button again.
    m_test->setEnabled(server && m_testsRunning == 0);
    // The open connection stays as it is until the program starts again.
    DatabaseSettings now = databaseSettings();
    DatabaseSettings before = m_loadedDatabase;
    if (now.engine != DatabaseSettings::Engine::Postgres && before.engine != DatabaseSettings::Engine::Postgres)
        before.server = now.server;   // server fields edited while the file is in use change nothing yet
    // With the file in use before and now, an edited host leaves the note hidden, since the server
    // part was made equal above. Choosing the server makes the engines differ and shows it.
    m_restartNote->setVisible(!(now == before));
}

// Tests what is entered on the page, saved or not. Missing details are reported at once without
// starting a thread; otherwise the answer arrives later, and connectionTested is emitted in both
// cases.
void TfrmOptionEdit::testConnection()
{
    const DatabaseSettings s = databaseSettings();
    if (const QString missing = s.incompleteServer(); !missing.isEmpty()) {
        m_testResult->setText(missing);
        m_testResult->setStyleSheet(QStringLiteral("color: #b00020;"));
        emit connectionTested(false);
        return;
    }
    m_testResult->setText(D("Testing").arg(s.serverLabel()));
    m_testResult->setStyleSheet(QString());
    ++m_testsRunning;
    m_test->setEnabled(false);
    // Connecting may wait for the network's timeout; the window must not.
    auto result = std::make_shared<ServerCheckResult>();
    // The worker gets its own copy of the server details and touches no widget, as widgets belong
    // to the window's thread.
    const PgServer server = s.server;
    // The shared result outlives whichever side ends first, worker or dialog. The thread has no
    // parent, so closing the dialog does not destroy it while it runs; it deletes itself when
    // finished.
    QThread *worker = QThread::create([result, server] { *result = checkServerConnection(server); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // With the dialog as context, this runs in the dialog's thread and is dropped if the dialog is
    // gone. The result is read only after the worker has finished, so it needs no lock.
    connect(worker, &QThread::finished, this, [this, result] {
        // Counted down before updateDatabasePage(), which enables the test button only at zero.
        --m_testsRunning;
        m_testResult->setText(result->message);
        m_testResult->setStyleSheet(result->ok ? QStringLiteral("color: #1b7a2f;") : QStringLiteral("color: #b00020;"));
        updateDatabasePage();
        emit connectionTested(result->ok);
    });
    worker->start();
}

// Checks the database page first, then saves the options and last the database choice. Only an
// incomplete server keeps the dialog open.
void TfrmOptionEdit::accept()
{
    const DatabaseSettings database = databaseSettings();
    // Server fields edited while the file was and stays in use do not count as a change and are
    // not written. If either side is the server, any difference counts.
    const bool databaseChanged = !(database == m_loadedDatabase)
                                 && (database.engine == DatabaseSettings::Engine::Postgres
                                     || m_loadedDatabase.engine == DatabaseSettings::Engine::Postgres);
    if (databaseChanged && database.engine == DatabaseSettings::Engine::Postgres) {
        if (const QString missing = database.incompleteServer(); !missing.isEmpty()) {
            // Brings the database tab to the front so that the missing field is in view. Returning
            // here comes before anything is stored, so no option has been saved yet.
            m_tabs->setCurrentIndex(1);
            ShowWarning(this, missing);
            return;
        }
    }
    m_values.UseRight = m_useRight->isChecked();
    m_values.UseSalePassword = m_useSalePassword->isChecked();
    // An unused sale password is saved as empty, whatever was loaded before.
    m_values.DefaultSalePassword = m_values.UseSalePassword ? m_salePassword->text() : QString();
    m_values.UseAutoBackup = m_useBackup->isChecked();
    m_values.BackupPath = m_backupPath->text();
    for (size_t i = 0; i < m_remind.size(); ++i)
        m_values.remindDays[i] = m_remind[i]->value();
    m_values.ReserveSlotMinutes = m_slot->value();
    // A failed write has shown its message; the dialog closes all the same.
    m_values.save(m_options);
    // The database choice goes to the settings file, apart from the options saved above. The
    // baseline moves on only after a successful write; a failed one is reported, and the dialog
    // still closes as accepted.
    if (databaseChanged) {
        if (database.write(m_settings)) {
            m_loadedDatabase = database;
            ShowInformation(this, D("RestartNote"));
        } else {
            ShowWarning(this, D("SaveFailed").arg(QDir::toNativeSeparators(m_settings.path())));
        }
    }
    QDialog::accept();
}

} // namespace tyke
