/*
 * Shows one dialog for both backup and restore, with m_mode choosing the captions, the file dialog
 * and what OK does. The path travels from the default, the browse button or typing into edtPath,
 * and path() is the one place it is read back. In backup mode ValidateAndSave() rejects the other
 * open databases, then runs the copy and reports its outcome. In restore mode it touches no file,
 * and the caller takes path() afterwards.
 */
#include "admin/TfrmBackup.h"

#include "engine/FileBackup.h"
#include "foundation/FileJobRunner.h"
#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tyke {

namespace {
// Looks up a text in the dialog's own section: b("Done") reads "Backup/Done".
QString b(const char *key) { return Str(QStringLiteral("Backup/") + QLatin1String(key)); }
} // namespace

TfrmBackup::TfrmBackup(Mode mode, QString databaseFile, QStringList otherFiles, const QString &userDataDir,
                       QWidget *parent)
    : TfrmModalSet(parent), m_mode(mode), m_databaseFile(std::move(databaseFile)), m_otherFiles(std::move(otherFiles))
{
    const bool backup = mode == Mode::Backup;
    setWindowTitle(backup ? b("BackupCaption") : b("RestoreCaption"));
    setBanner(QStringLiteral("BITMAP_Database"));
    lblHint = new QLabel(backup ? b("BackupHint") : b("RestoreHint"), this);
    QFont f = lblHint->font();
    f.setBold(true);
    lblHint->setFont(f);
    body()->addWidget(lblHint);

    edtPath = new QLineEdit(this);
    edtPath->setMinimumWidth(420);
    btnPath = new QToolButton(this);
    btnPath->setText(b("Browse"));
    btnPath->setToolTip(b("BrowseHint"));
    auto *row = new QHBoxLayout;
    row->addWidget(edtPath, 1);
    row->addWidget(btnPath);
    auto *form = new QFormLayout;
    auto *label = new QLabel(b("PathLabel"), this);
    label->setBuddy(edtPath);
    form->addRow(label, row);
    body()->addLayout(form);
    body()->addStretch(1);

    // Restore starts with an empty path, so OK stays disabled until a file is named.
    if (backup)
        edtPath->setText(QDir::toNativeSeparators(defaultBackupPath(userDataDir, QDate::currentDate())));
    connect(edtPath, &QLineEdit::textChanged, this, &TfrmBackup::updateOK);
    connect(btnPath, &QToolButton::clicked, this, &TfrmBackup::browse);
    // The default path was set before textChanged was connected, so the first state of OK has to
    // be computed by hand.
    updateOK();
}

QString TfrmBackup::defaultBackupPath(const QString &userDataDir, const QDate &day)
{
    // No separator is added, so userDataDir must already end with one: "D:/Data/" gives
    // "D:/Data/Backup/Tykeshot2009-03-05.db".
    return userDataDir + QStringLiteral("Backup/Tykeshot") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db");
}

// The edit shows native separators while the code works with forward slashes; on Windows "
// C:\Data\a.db " comes back as "C:/Data/a.db".
QString TfrmBackup::path() const { return QDir::fromNativeSeparators(edtPath->text().trimmed()); }

void TfrmBackup::updateOK() { btnOK->setEnabled(!edtPath->text().trimmed().isEmpty()); }

void TfrmBackup::browse()
{
    const QString start = path();
    QString chosen;
    if (chooseFile) {
        chosen = chooseFile(start);
    } else if (m_mode == Mode::Backup) {
        // The question about an existing file is ours (Yes/No/Cancel, No first).
        chosen = QFileDialog::getSaveFileName(this, windowTitle(), start, b("Filter"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        // Added before the existence test below, so the question is about the real target:
        // "studio" becomes "studio.db", while "studio.v2" already has a suffix and is kept.
        if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".db");
    } else {
        chosen = QFileDialog::getOpenFileName(this, windowTitle(), start, b("Filter"));
    }
    if (chosen.isEmpty())
        return;
    // This also covers a name supplied by chooseFile, since it comes after both ways of choosing.
    if (m_mode == Mode::Backup && QFileInfo::exists(chosen)
        && !AskYesNoCancel(this, b("AskOverwrite").arg(QDir::toNativeSeparators(chosen))))
        return;
    // Only the text changes here; textChanged then runs updateOK(), and nothing is written before
    // OK.
    edtPath->setText(QDir::toNativeSeparators(chosen));
}

bool TfrmBackup::ValidateAndSave()
{
    const QString target = path();
    if (target.isEmpty())
        return false;
    // Restore needs only a non-empty path at this point.
    if (m_mode == Mode::Restore)
        return true;
    // The other open databases may not have a log beside them yet: name them outright.
    for (const QString &other : m_otherFiles)
        if (FileBackup::sameFile(target, other)) {
            ShowInformation(this, b("LiveTarget").arg(QDir::toNativeSeparators(target)));
            return false;
        }
    BackupFailure failure = BackupFailure::None;
    FileJobRunner::run(this, b("Working"), true, [&](const FileJobControl &control) {
        // failure and target are captured by reference, so this relies on run() not returning
        // until the job has ended; the switch below reads failure straight afterwards.
        failure = FileBackup::copyFile(m_databaseFile, target, control);
    });
    const QString shown = QDir::toNativeSeparators(target);
    switch (failure) {
    case BackupFailure::None:
        ShowInformation(this, b("Done").arg(shown));
        return true;
    // copyFile() can find a live target by itself, in addition to the files compared by name
    // above.
    case BackupFailure::LiveTarget: ShowInformation(this, b("LiveTarget").arg(shown)); break;
    case BackupFailure::SourceBusy: ShowInformation(this, b("SourceBusy")); break;
    case BackupFailure::CannotWrite: ShowInformation(this, b("CannotWrite").arg(shown)); break;
    case BackupFailure::CheckFailed: ShowInformation(this, b("CheckFailed")); break;
    case BackupFailure::Cancelled: ShowInformation(this, b("Cancelled")); break;
    }
    return false;
}

} // namespace tyke
