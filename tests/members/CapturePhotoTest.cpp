// The camera dialog: no camera on the machine is said and stores nothing; frames
// pushed into its video sink go the same way a camera's would, so a capture
// writes the frame shown, and a second capture replaces the first.
#include "members/TfrmCapturePhoto.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <gtest/gtest.h>

using namespace tyke;

namespace {

// A solid frame as a camera delivers it.
QVideoFrame solidFrame(QColor color)
{
    const QSize size(64, 48);
    // BGRX in memory: one little-endian 0xffRRGGBB word per pixel.
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // The top byte is the unused fourth channel, set to 0xff; a red of 220, 20, 20 becomes
    // 0xffdc1414.
    const quint32 px = 0xff000000u | (quint32(color.red()) << 16) | (quint32(color.green()) << 8) | quint32(color.blue());
    for (int y = 0; y < size.height(); ++y) {
        // Rows are found through bytesPerLine, since a frame may pad its lines beyond width * 4
        // bytes.
        auto *line = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < size.width(); ++x)
            line[x] = px;
    }
    // The mapping must end before the frame is handed on, so that the sink can read what was
    // written.
    frame.unmap();
    return frame;
}

// One pixel is enough to identify a frame, as the frames here have a single colour.
QColor centre(const QImage &img) { return img.pixelColor(img.width() / 2, img.height() / 2); }

} // namespace

TEST(TfrmCapturePhoto, WithoutACameraItSaysSoAndStoresNothing)
{
    // The messages expected below appear only where no camera is found, so the test depends on the
    // machine it runs on.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Capture.BMP"));
    TfrmCapturePhoto dlg(file);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("从摄像头获取图像"));
    EXPECT_EQ(dlg.actStart->text(), QStringLiteral("开始"));
    EXPECT_FALSE(dlg.actCapture->isEnabled());
    dlg.actStart->trigger();
    EXPECT_FALSE(dlg.cameraRunning());
    EXPECT_TRUE(dlg.preview->text().contains(QStringLiteral("未找到摄像头")));
    EXPECT_FALSE(dlg.actCapture->isEnabled());
    // Called directly because a disabled action ignores trigger(); the method has to refuse by
    // itself when no frame has arrived.
    EXPECT_FALSE(dlg.Capture());
    dlg.actClose->trigger();
    EXPECT_FALSE(dlg.captured());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(TfrmCapturePhoto, ClosingWithoutCapturingLeavesNothingOfAnEarlierCapture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Capture.BMP"));
    QImage old(8, 8, QImage::Format_RGB32);
    // A leftover picture at the very path given to the dialog; constructing the dialog must remove
    // it, before any frame or button.
    old.fill(Qt::green);
    ASSERT_TRUE(old.save(file, "BMP"));
    TfrmCapturePhoto dlg(file);
    EXPECT_FALSE(QFile::exists(file)) << "an earlier capture is gone before the dialog opens";
    // A frame arriving in the sink is enough to enable capturing; the camera need not have been
    // started.
    dlg.videoSink()->setVideoFrame(solidFrame(Qt::red));
    EXPECT_TRUE(dlg.actCapture->isEnabled()) << "a frame is shown";
    dlg.actClose->trigger();
    EXPECT_FALSE(dlg.captured());
    EXPECT_TRUE(dlg.capturedImage().isNull());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(TfrmCapturePhoto, CapturingTwiceKeepsTheSecondFrame)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Capture.BMP"));
    TfrmCapturePhoto dlg(file);
    dlg.videoSink()->setVideoFrame(solidFrame(QColor(220, 20, 20)));
    EXPECT_FALSE(dlg.preview->pixmap().isNull()) << "the frame is shown in the preview";
    dlg.actCapture->trigger();
    ASSERT_TRUE(dlg.captured());
    EXPECT_EQ(centre(QImage(file)).red(), 220);

    // The second colour is the first with red and blue exchanged, so a file left from the first
    // capture or a mix-up of the channels would fail the checks. BMP stores the colours without
    // loss, which allows exact comparison.
    dlg.videoSink()->setVideoFrame(solidFrame(QColor(20, 20, 220)));
    dlg.actCapture->trigger();
    const QImage stored(file);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(centre(stored), QColor(20, 20, 220));
    EXPECT_EQ(centre(dlg.capturedImage()), QColor(20, 20, 220));
    EXPECT_EQ(stored.size(), QSize(64, 48));
}

TEST(TfrmCapturePhoto, AFileThatCannotBeWrittenIsNoCapture)
{
    QTemporaryDir dir;
    // The capture file's folder does not exist.
    TfrmCapturePhoto dlg(dir.filePath(QStringLiteral("gone/Capture.BMP")));
    // With a frame present, the refusal below can come only from the failed write, and the dialog
    // must not count itself as having captured.
    dlg.videoSink()->setVideoFrame(solidFrame(Qt::red));
    EXPECT_FALSE(dlg.Capture());
    EXPECT_FALSE(dlg.captured());
}
