// The photo viewer: a member's picture, scaled to the window.
#pragma once
#include <QDialog>

class QLabel;

namespace tyke {

class TfrmShowPhoto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowPhoto(const QByteArray &image, QWidget *parent = nullptr);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();
    QPixmap m_image;
    QLabel *m_view = nullptr;
};

} // namespace tyke
