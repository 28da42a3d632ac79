// Small pictures of photo files, decoded already scaled on worker threads so that
// an order of hundreds of photos opens at once and its pictures stream in. A file
// that is missing or cannot be read gets no picture and says why.
#pragma once
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QThreadPool;

namespace tyke {

class PhotoThumbnails : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Loading, Ready, Missing, Unreadable };

    explicit PhotoThumbnails(QSize box = QSize(96, 72), QObject *parent = nullptr);
    ~PhotoThumbnails() override;

    // The picture when decoded; otherwise starts decoding (once) and returns a null image.
    QImage picture(const QString &path);
    State state(const QString &path) const { return m_entries.value(path).state; }
    QSize box() const { return m_box; }
    // Waits for every decode started so far (tests and the gallery).
    void waitForAll();

    // Decodes one file scaled to fit the box (any thread).
    static QImage decodeScaled(const QString &path, QSize box, State *state);

signals:
    void pictureReady(const QString &path);

private:
    struct Entry {
        State state = State::Unknown;
        QImage image;
    };
    QHash<QString, Entry> m_entries;
    QSize m_box;
    QThreadPool *m_pool;
};

} // namespace tyke
