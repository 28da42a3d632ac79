/*
 * Loads a PNG by its bare name, trying the folder first, so a readable file there takes precedence
 * over the compiled-in picture.
 */
#include "framework/LoadResourceBitmap.h"

#include <QFileInfo>

namespace tyke {

QPixmap LoadResourceBitmap(const QString &library, const QString &name)
{
    if (name.isEmpty())
        return {};
    QPixmap p;
    if (!library.isEmpty() && QFileInfo(library).isDir() && p.load(library + QLatin1Char('/') + name + QStringLiteral(".png")))
        return p;
    if (p.load(QStringLiteral(":/tykeshot/images/") + name + QStringLiteral(".png")))
        return p;
    return {};
}

} // namespace tyke
