/*
 * Shows live camera frames in a dialog and saves the current one as a bitmap. Frames travel from
 * the camera through the capture session to the video sink, whose signal brings them to
 * frameArrived; that keeps the newest in m_frame, and Capture writes from there. m_camera being
 * set is what counts as running, and m_frame being valid is what allows a capture. StopCamera
 * clears both, and starting, camera errors and closing all pass through it.
 */
#include "members/TfrmCapturePhoto.h"

#include "resources/StringTable.h"

#include <QAction>
#include <QCamera>
#include <QCameraDevice>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QVideoSink>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("CapturePhoto/") + QLatin1String(key)); }
} // namespace

TfrmCapturePhoto::TfrmCapturePhoto(const QString &captureFile, QWidget *parent) : QDialog(parent), m_file(captureFile)
{
    // A picture left from an earlier capture must never be taken for this one.
    if (!m_file.isEmpty())
        QFile::remove(m_file);
    setWindowTitle(s("Caption"));
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &TfrmCapturePhoto::frameArrived);

    preview = new QLabel(this);
    preview->setFixedSize(320, 240);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("background: #202020; color: #e0e0e0;"));
    preview->setWordWrap(true);

    actStart = new QAction(s("Start"), this);
    actCapture = new QAction(s("Capture"), this);
    actClose = new QAction(s("Close"), this);
    connect(actStart, &QAction::triggered, this, [this] {
        if (cameraRunning())
            StopCamera();
        else
            StartCamera();
    });
    connect(actCapture, &QAction::triggered, this, [this] { Capture(); });
    connect(actClose, &QAction::triggered, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The pairs hold the addresses of the button members, so the loop can fill them in. Each
    // button then mirrors its action's text and enabled state, and later code needs to change the
    // action only.
    for (auto [button, action] : {std::pair{&btnStart, actStart}, std::pair{&btnCapture, actCapture}, std::pair{&btnClose, actClose}}) {
        *button = new QPushButton(action->text(), this);
        (*button)->setMinimumWidth(80);
        connect(*button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, *button, [b = *button, action] {
            b->setText(action->text());
            b->setEnabled(action->isEnabled());
        });
        buttons->addWidget(*button);
    }
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(preview, 0, Qt::AlignHCenter);
    lay->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    updateActions();
}

// The widgets and actions StopCamera touches are children of the dialog, so they still exist here;
// QObject deletes them after this body has run.
TfrmCapturePhoto::~TfrmCapturePhoto() { StopCamera(); }

bool TfrmCapturePhoto::StartCamera()
{
    // A second start drops the running camera first, so one camera at most is attached to the
    // session.
    StopCamera();
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        preview->setText(s("NoCamera"));
        updateActions();
        return false;
    }
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
        StopCamera();
        preview->setText(s("CameraFailed").arg(text));
    });
    m_session->setCamera(m_camera);
    m_camera->start();
    preview->setText(s("Starting"));
    updateActions();
    return true;
}

void TfrmCapturePhoto::StopCamera()
{
    if (!m_camera)
        return;
    QCamera *camera = m_camera;
    // Cleared before stop(), so an error signalled while stopping finds no camera and returns at
    // the check above.
    m_camera = nullptr;
    camera->stop();
    if (m_session)
        m_session->setCamera(nullptr);
    // Deferred deletion is needed because StopCamera also runs inside the camera's own
    // errorOccurred signal, where deleting the sender at once could crash.
    camera->deleteLater();
    // What was shown came from that camera: nothing is captured until it runs again.
    m_frame = QVideoFrame();
    updateActions();
}

void TfrmCapturePhoto::frameArrived(const QVideoFrame &frame)
{
    // An invalid frame is dropped, and the last good one stays available for capture.
    if (!frame.isValid())
        return;
    m_frame = frame;
    const QImage img = frame.toImage();
    // Only the preview is scaled: a 1280 x 720 frame shows as 320 x 180, while m_frame keeps full
    // size for the capture.
    if (!img.isNull())
        preview->setPixmap(QPixmap::fromImage(img.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    updateActions();
}

bool TfrmCapturePhoto::Capture()
{
    if (!m_frame.isValid())
        return false;
    const QImage img = m_frame.toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return false;
    // The file is replaced whole or not at all; only then is the capture taken.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "bmp");
    // Leaving before commit() discards the temporary data, so a failed capture keeps the earlier
    // file, m_image and m_captured as they were.
    if (!writer.write(img) || !out.commit())
        return false;
    m_image = img;
    m_captured = true;
    return true;
}

void TfrmCapturePhoto::updateActions()
{
    actStart->setText(cameraRunning() ? s("Stop") : s("Start"));
    // Capture stays disabled after a start until the first valid frame arrives.
    actCapture->setEnabled(m_frame.isValid());
}

void TfrmCapturePhoto::closeEvent(QCloseEvent *event)
{
    StopCamera();
    QDialog::closeEvent(event);
}

void TfrmCapturePhoto::done(int result)
{
    // Accepting and rejecting both end here, so the camera is released either way. A second stop
    // after closeEvent does nothing, as m_camera is already null.
    StopCamera();
    QDialog::done(result);
}

} // namespace tyke
