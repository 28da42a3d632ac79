// The program's own pictures, drawn at run time: login banner, splash picture,
// ribbon icons and the window icon.
#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;

namespace tyke {

class BrandArt {
public:
    static QPixmap loginBanner(const QSize &size);
    static QPixmap splashPicture(const QSize &size);
    // A rounded tile with a symbol in white, in the given hue (0..359).
    static QIcon tileIcon(const QString &symbol, int hue);
    static QIcon windowIcon();
    // The faint mark on the empty page area of the main window.
    static void paintWatermark(QPainter &painter, const QRect &area);
    // The CJK family the program draws its texts with, when installed.
    static QString cjkFamily();
};

} // namespace tyke
