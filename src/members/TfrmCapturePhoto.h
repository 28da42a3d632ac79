// Taking a member's portrait with the workstation's camera: a live preview in a
// 320 x 240 area, "开始"/"停止" for the camera, "捕获" for the frame shown now.
// A capture is written to the capture file (all or nothing) and kept as the
// result; without a camera the dialog says so and stores nothing.
#pragma once
#include <QDialog>
#include <QImage>
#include <QVideoFrame>

class QAction;
class QCamera;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoSink;

namespace tyke {

class TfrmCapturePhoto : public QDialog {
    Q_OBJECT
public:
    // captureFile: where a captured frame is written (as a bitmap); any earlier
    // capture there is removed now, so no older picture can be taken for this one.
    explicit TfrmCapturePhoto(const QString &captureFile, QWidget *parent = nullptr);
    ~TfrmCapturePhoto() override;

    // True once a frame has been written to the capture file.
    bool captured() const { return m_captured; }
    // The frame last captured (the one in the capture file).
    QImage capturedImage() const { return m_image; }
    const QString &captureFile() const { return m_file; }

    // Starts the first camera; false (the preview says so) when there is none.
    bool StartCamera();
    void StopCamera();
    bool cameraRunning() const { return m_camera != nullptr; }
    // Writes the frame shown now; false when there is none or it cannot be written.
    bool Capture();

    // Frames arrive here from the camera (tests push their own).
    QVideoSink *videoSink() const { return m_sink; }

    QLabel *preview = nullptr;
    QAction *actStart = nullptr;
    QAction *actCapture = nullptr;
    QAction *actClose = nullptr;
    QPushButton *btnStart = nullptr, *btnCapture = nullptr, *btnClose = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void frameArrived(const QVideoFrame &frame);
    void updateActions();

    QString m_file;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QCamera *m_camera = nullptr;
    QVideoFrame m_frame;
    QImage m_image;
    bool m_captured = false;
};

} // namespace tyke
