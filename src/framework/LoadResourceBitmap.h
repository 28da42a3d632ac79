// Dialog banners and other pictures from the program's own resources.
#pragma once
#include <QPixmap>
#include <QString>

namespace tyke {

// The picture name ("BITMAP_Export") from the images compiled into the program
// (":/tykeshot/images/<name>.png"), or from a folder given as library (a file
// <library>/<name>.png); a null pixmap when neither exists.
QPixmap LoadResourceBitmap(const QString &library, const QString &name);

} // namespace tyke
