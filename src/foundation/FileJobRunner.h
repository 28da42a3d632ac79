// Runs a long file job (backup, check, compaction) on a thread of its own while a
// progress window keeps the program's window painting and answering.
#pragma once
#include "engine/FileJobControl.h"

#include <QString>
#include <functional>

class QWidget;

namespace tyke {

class FileJobRunner {
public:
    // Blocks the caller (not the window: events go on) until job has returned.
    // The progress window appears only when the job takes longer than a moment;
    // with cancellable, its button asks the job to stop.
    static void run(QWidget *parent, const QString &caption, bool cancellable,
                    const std::function<void(const FileJobControl &control)> &job);
};

} // namespace tyke
