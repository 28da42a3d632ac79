/*
 * Decodes photos into small pictures on worker threads and remembers the outcome by path.
 * picture() returns what is held or queues a decode; the worker passes its result through a
 * promise to a watcher, whose handler stores it and emits pictureReady. That handler runs in this
 * object's thread and m_entries has no lock, so picture() and state() must be called from that
 * thread too. Missing and unreadable files are remembered as well and not tried again.
 */
#include "orders/PhotoThumbnails.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace tyke {

namespace {
struct Decoded {
    QImage image;
    PhotoThumbnails::State state = PhotoThumbnails::State::Unreadable;
};
} // namespace

PhotoThumbnails::PhotoThumbnails(QSize box, QObject *parent) : QObject(parent), m_box(box), m_pool(new QThreadPool(this))
{
    // Two decoders keep the disk busy without taking the machine from the desk.
    m_pool->setMaxThreadCount(2);
}

PhotoThumbnails::~PhotoThumbnails()
{
    // Drops the queued decodes first, so that closing waits only for those already running.
    m_pool->clear();
    m_pool->waitForDone();
}

QImage PhotoThumbnails::decodeScaled(const QString &path, QSize box, State *state)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *state = State::Missing;
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Scaling is set before reading so that no full-size image need be handed back: 6000 x 4000 in
    // a 96 x 72 box is read as 96 x 64.
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull()) {
        *state = State::Unreadable;
        return {};
    }
    // The size above is the one before rotation. A photo read as 96 x 64 and then turned upright
    // is 64 x 96, too tall for the box, and is reduced here to 48 x 72.
    if (img.width() > box.width() || img.height() > box.height())
        img = img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    *state = State::Ready;
    return img;
}

QImage PhotoThumbnails::picture(const QString &path)
{
    auto it = m_entries.find(path);
    if (it != m_entries.end())
        return it->image;
    // Entered before the decode starts, so a second call for the same path does not queue another.
    m_entries.insert(path, Entry{State::Loading, {}});
    auto promise = std::make_shared<QPromise<Decoded>>();
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, path] {
        const QFuture<Decoded> f = watcher->future();
        watcher->deleteLater();
        // A promise destroyed before it delivered ends its future without a result, and f.result()
        // would have nothing to return.
        if (f.resultCount() == 0)
            return;
        const Decoded d = f.result();
        m_entries[path] = Entry{d.state, d.image};
        emit pictureReady(path);
    });
    watcher->setFuture(promise->future());
    const QSize box = m_box;
    m_pool->start([promise, path, box] {
        promise->start();
        Decoded d;
        d.image = decodeScaled(path, box, &d.state);
        promise->addResult(d);
        promise->finish();
    });
    return {};
}

void PhotoThumbnails::waitForAll()
{
    // Waits for the workers only. Their results reach m_entries when the event loop delivers the
    // finished signals.
    m_pool->waitForDone();
}

} // namespace tyke
