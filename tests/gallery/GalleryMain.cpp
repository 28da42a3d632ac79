// Renders every registered screen to <output folder>/<name>.png, off screen.
#include "gallery/Gallery.h"

#include "foundation/BrandArt.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace tyke::gallery {

// Holds the list of registered screens and turns each of them into a picture. Registrars in the
// screen files add to the list before main runs. For each screen, main then calls the factory,
// shows the widget off screen, lets the event loop turn, grabs and saves it, and deletes it before
// making the next. A screen that gives no widget or cannot be written is counted and the run goes
// on, but the exit code becomes 1.
std::vector<Screen> &screens()
{
    // A local static is built on the first call, so registrars can push into it during static
    // initialisation, whatever order the files are initialised in.
    static std::vector<Screen> all;
    return all;
}

namespace {
class Holder : public QObject {
public:
    Holder(QObject *parent, std::shared_ptr<void> object) : QObject(parent), m_object(std::move(object)) {}

private:
    std::shared_ptr<void> m_object;
};
} // namespace

// The holder is a child of the widget, so its reference is dropped when the widget deletes its
// children, after the destructors of the derived classes have run.
void keepAlive(QWidget *widget, std::shared_ptr<void> object) { new Holder(widget, std::move(object)); }

} // namespace tyke::gallery

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const QString cjk = tyke::BrandArt::cjkFamily(); !cjk.isEmpty()) {
        QFont font(cjk);
        font.setPointSize(10);
        app.setFont(font);
    } else {
        std::fprintf(stderr, "warning: no CJK font installed (fonts-noto-cjk); Chinese will not render\n");
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::current().filePath(QStringLiteral("gallery"));
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);
    int failures = 0;
    for (const auto &screen : tyke::gallery::screens()) {
        if (!only.isEmpty() && !screen.name.contains(only))
            continue;
        QWidget *w = screen.make();
        if (!w) {
            std::fprintf(stderr, "%s: no widget\n", qPrintable(screen.name));
            ++failures;
            continue;
        }
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        // Lists read in turns of the event loop (their rows, then what follows the
        // focused row): a few turns let every list on the screen settle.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        const QString file = QDir(out).filePath(screen.name + QStringLiteral(".png"));
        if (!w->grab().save(file)) {
            std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(screen.name), qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
        w->hide();
        delete w;
    }
    return failures == 0 ? 0 : 1;
}
