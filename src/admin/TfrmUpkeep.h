// Database upkeep: a page-by-page check of the studio's file and compacting it
// into a new file, each off the window's thread with progress. A finished
// compaction is handed to the caller, who swaps it in (pages and connections
// must close for that).
#pragma once
#include "engine/DatabaseCompaction.h"
#include "framework/TfrmModal.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tyke {

class TfrmUpkeep : public TfrmModalSet {
    Q_OBJECT
public:
    TfrmUpkeep(QString databaseFile, QWidget *parent = nullptr);
    ~TfrmUpkeep() override;

    QPushButton *btnCheck = nullptr;
    QPushButton *btnCompact = nullptr;
    QLabel *lblFile = nullptr;
    QLabel *lblSize = nullptr;
    QPlainTextEdit *memResult = nullptr;

    void checkExecute();
    void compactExecute();
    // After the dialog closed with OK: the compacted copy, ready to be swapped in.
    std::unique_ptr<DatabaseCompaction> takeCompaction() { return std::move(m_compaction); }

    static QString sizeText(qint64 bytes);
    // The text shown once a compaction was swapped in or refused.
    static QString compactionText(DatabaseCompaction::Failure result, qint64 before, qint64 after);

protected:
    bool ValidateAndSave() override { return true; }

private:
    void showSize();

    QString m_file;
    std::unique_ptr<DatabaseCompaction> m_compaction;
};

} // namespace tyke
