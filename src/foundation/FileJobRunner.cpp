/*
 * Runs the job on a worker thread while a local event loop keeps the caller waiting and the
 * windows alive. The two threads share only three atomics: the job reports done and total, a timer
 * here reads them into the bar, and the button sets cancel. All of it lives on this stack frame,
 * so run() must not return before the worker has ended.
 */
#include "foundation/FileJobRunner.h"

#include "foundation/MessageBoxes.h"
#include "resources/StringTable.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>

namespace tyke {

void FileJobRunner::run(QWidget *parent, const QString &caption, bool cancellable,
                        const std::function<void(const FileJobControl &control)> &job)
{
    std::atomic_bool cancel{false};
    std::atomic<qint64> done{0}, total{0};
    FileJobControl control;
    control.cancel = &cancel;
    control.progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
    };

    QDialog window(parent);
    window.setWindowTitle(applicationTitle());
    window.setModal(true);
    window.setMinimumWidth(420);
    auto *lay = new QVBoxLayout(&window);
    auto *label = new QLabel(caption, &window);
    auto *bar = new QProgressBar(&window);
    // A 0 to 0 range shows a busy bar until the job reports a total.
    bar->setRange(0, 0);
    lay->addWidget(label);
    lay->addWidget(bar);
    if (cancellable) {
        auto *stop = new QPushButton(Str(QStringLiteral("FileJob/Cancel")), &window);
        QObject::connect(stop, &QPushButton::clicked, &window, [&cancel, stop] {
            // Cancelling only raises the flag; the loop goes on until the job notices it and
            // returns.
            cancel = true;
            stop->setEnabled(false);
        });
        lay->addWidget(stop, 0, Qt::AlignRight);
    }
    // Closing the window is a request to stop, never an abandoned job.
    window.setWindowFlag(Qt::WindowCloseButtonHint, false);

    QEventLoop loop;
    QThread *worker = QThread::create([&] { job(control); });
    // The loop belongs to the calling thread, so quit arrives as a queued event. A job that ends
    // before exec() is entered therefore still ends the loop.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        const qint64 t = total, d = done;
        if (t > 0) {
            // Pages can exceed an int: the bar shows per mille.
            bar->setRange(0, 1000);
            // Multiplied before dividing, in 64 bits: 3000000 of 4000000 gives 750.
            bar->setValue(int(std::min<qint64>(1000, d * 1000 / t)));
        }
    });
    // A job done within 300 ms never flashes a window.
    QTimer::singleShot(300, &window, [&] {
        if (worker->isRunning())
            window.show();
    });
    tick.start();
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends, and deleting a running QThread
    // aborts the program.
    worker->wait();
    delete worker;
    tick.stop();
    window.hide();
}

} // namespace tyke
