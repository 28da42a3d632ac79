/*
 * Runs two long jobs on one database file from a modal dialog and puts their outcome into a
 * read-only text box. Both jobs go through FileJobRunner::run with lambdas that capture locals by
 * reference, so the code depends on run not returning before the job has ended. A check leaves the
 * dialog open, whatever it finds. A compaction that succeeds is kept in m_compaction and closes
 * the dialog through accept, after which the caller collects it with takeCompaction.
 */
#include "admin/TfrmUpkeep.h"

#include "engine/ChineseCollation.h"
#include "engine/StudioFileCheck.h"
#include "foundation/FileJobRunner.h"
#include "foundation/MessageBoxes.h"
#include "resources/StartingContent.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sqlite3.h>

namespace tyke {

namespace {
QString u(const char *key) { return Str(QStringLiteral("Upkeep/") + QLatin1String(key)); }
} // namespace

TfrmUpkeep::TfrmUpkeep(QString databaseFile, QWidget *parent) : TfrmModalSet(parent), m_file(std::move(databaseFile))
{
    setWindowTitle(u("Caption"));
    setBanner(QStringLiteral("BITMAP_Database"));
    auto *hint = new QLabel(u("Hint"), this);
    QFont f = hint->font();
    f.setBold(true);
    hint->setFont(f);
    body()->addWidget(hint);

    auto *form = new QFormLayout;
    lblFile = new QLabel(QDir::toNativeSeparators(m_file), this);
    lblFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSize = new QLabel(this);
    form->addRow(u("FileLabel"), lblFile);
    form->addRow(u("SizeLabel"), lblSize);
    body()->addLayout(form);

    btnCheck = new QPushButton(u("Check"), this);
    btnCheck->setToolTip(u("CheckHint"));
    btnCompact = new QPushButton(u("Compact"), this);
    btnCompact->setToolTip(u("CompactHint"));
    auto *row = new QHBoxLayout;
    row->addWidget(btnCheck);
    row->addWidget(btnCompact);
    row->addStretch(1);
    body()->addLayout(row);
    body()->addWidget(new QLabel(u("Result"), this));
    memResult = new QPlainTextEdit(this);
    memResult->setReadOnly(true);
    memResult->setMinimumSize(460, 110);
    body()->addWidget(memResult, 1);

    // Nothing to save: the dialog closes with its close button.
    btnOK->hide();
    btnCancel->setText(u("Close"));
    connect(btnCheck, &QPushButton::clicked, this, &TfrmUpkeep::checkExecute);
    connect(btnCompact, &QPushButton::clicked, this, &TfrmUpkeep::compactExecute);
    showSize();
}

TfrmUpkeep::~TfrmUpkeep() = default;

QString TfrmUpkeep::sizeText(qint64 bytes)
{
    // Binary megabytes with one decimal: 1572864 bytes are shown as 1.5.
    return u("Megabytes").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}

void TfrmUpkeep::showSize()
{
    // In WAL mode SQLite keeps recent pages in the "-wal" file, so its size is added. QFileInfo
    // gives 0 for a file that does not exist, so a missing log adds nothing.
    const qint64 bytes = QFileInfo(m_file).size() + QFileInfo(m_file + QStringLiteral("-wal")).size();
    lblSize->setText(sizeText(bytes));
}

void TfrmUpkeep::checkExecute()
{
    QStringList problems;
    bool cancelled = false, opened = false;
    FileJobRunner::run(this, u("Checking"), true, [&](const FileJobControl &control) {
        // A connection of its own, reading only: the desk's connection goes on.
        sqlite3 *db = nullptr;
        // Without SQLITE_OPEN_CREATE a missing file fails to open instead of becoming a new empty
        // database. Collations belong to one connection, so this one has to register them again
        // before the check can compare text in indexes that use them.
        opened = sqlite3_open_v2(QFile::encodeName(m_file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && collation::registerOn(db);
        if (opened) {
            sqlite3_busy_timeout(db, 10000);
            problems = StudioFileCheck::integrityProblems(db, control, 50, &cancelled);
        }
        // Also runs when opening failed, since SQLite may hand back a handle even then; closing a
        // null one does nothing.
        sqlite3_close_v2(db);
    });
    // The order of these tests matters: the list is also empty when the file was not opened or may
    // be after a cancel, so empty means passed only once both are ruled out.
    if (!opened)
        memResult->setPlainText(u("CheckFailed"));
    else if (cancelled)
        memResult->setPlainText(u("CheckCancelled"));
    else if (problems.isEmpty())
        memResult->setPlainText(u("CheckPassed"));
    else
        memResult->setPlainText(u("CheckProblems").arg(problems.join(QLatin1Char('\n'))).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TfrmUpkeep::compactExecute()
{
    if (!AskYesNo(this, u("AskCompact")))
        return;
    // The job stays local until it succeeds; after a failure or a cancel it is destroyed on return
    // and m_compaction is left as it was.
    auto job = std::make_unique<DatabaseCompaction>(m_file);
    DatabaseCompaction::Failure result = DatabaseCompaction::Failure::None;
    QString detail;
    FileJobRunner::run(this, u("Compacting"), true,
                       [&](const FileJobControl &control) { result = job->run(control, &detail); });
    if (result == DatabaseCompaction::Failure::None) {
        m_compaction = std::move(job);
        accept();
        return;
    }
    memResult->setPlainText(result == DatabaseCompaction::Failure::Cancelled
                                ? u("CompactCancelled")
                                : u("CompactFailed").arg(detail).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

QString TfrmUpkeep::compactionText(DatabaseCompaction::Failure result, qint64 before, qint64 after)
{
    switch (result) {
    case DatabaseCompaction::Failure::None: return u("CompactDone").arg(sizeText(before), sizeText(after));
    case DatabaseCompaction::Failure::ChangedMeanwhile: return u("ChangedMeanwhile");
    case DatabaseCompaction::Failure::StillOpen: return u("StillOpen");
    case DatabaseCompaction::Failure::Locked: return u("InUse");
    case DatabaseCompaction::Failure::Cancelled: return u("CompactCancelled");
    // No detail text reaches this function, so the placeholder is filled with an empty string.
    default: return u("CompactFailed").arg(QString());
    }
}

} // namespace tyke
