/*
 * Runs a list of loading steps on the window's own thread while showing their hints. The first
 * show arms a one-shot timer, and the timer's handler runs the steps in order until one returns
 * something other than Ok. The dialog ends accepted after the last step and rejected after a
 * failure.
 */
#include "foundation/TfrmSplash.h"

#include "foundation/BrandArt.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tyke {

TfrmSplash::TfrmSplash(std::vector<Step> steps, QWidget *parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_steps(std::move(steps))
{
    setObjectName(QStringLiteral("splash"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *picture = new QLabel(this);
    picture->setPixmap(BrandArt::splashPicture(QSize(520, 300)));
    root->addWidget(picture);
    m_hint = new QLabel(this);
    m_hint->setContentsMargins(14, 6, 14, 8);
    m_hint->setStyleSheet(QStringLiteral("background: #3b5f8a; color: white;"));
    m_hint->setMinimumHeight(30);
    root->addWidget(m_hint);
    setStyleSheet(QStringLiteral("QDialog#splash { border: 1px solid #3b5f8a; }"));
    setFixedSize(sizeHint());
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

QString TfrmSplash::hintText() const { return m_hintText; }

void TfrmSplash::setHint(const QString &text)
{
    // hintText() returns the text as it was given; only the label's copy has its carriage returns
    // turned into line feeds.
    m_hintText = text;
    QString lines = text;
    m_hint->setText(lines.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // A running step keeps the event loop from painting, so the label is painted at once.
    m_hint->repaint();
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before the timer starts, so hiding and showing the window again cannot run the steps
    // twice.
    m_started = true;
    QTimer::singleShot(100, this, &TfrmSplash::runSteps);
}

void TfrmSplash::runSteps()
{
    for (const Step &step : m_steps) {
        setHint(step.hint);
        // User input stays queued here, so a key or click cannot close the dialog between two
        // steps.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const StepResult r = step.run([this](const QString &text) { setHint(text); });
        if (r == StepResult::Ok)
            continue;
        if (r == StepResult::Explained) {
            reject();
            return;
        }
        setHint(Str(QStringLiteral("Splash/InternalError")));
        QTimer::singleShot(m_failureDelay, this, &QDialog::reject);
        return;
    }
    m_succeeded = true;
    setHint(Str(QStringLiteral("Splash/Done")));
    accept();
}

} // namespace tyke
