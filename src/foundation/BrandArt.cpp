/*
 * Draws the program's pictures in code: login banner, splash picture, tile icons, watermark and a
 * fallback window icon. Nearly all positions are fractions of the given size, so the layouts scale
 * with it. drawCamera supplies the common camera figure, and cjkFamily picks the font family for
 * the lettering once per run. The code needs a running QGuiApplication, since pixmaps and the font
 * database depend on it.
 */
#include "foundation/BrandArt.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tyke {
namespace {

// Fills r with the figure: the hump on top reaches down to 30% of the height and the body starts
// at 22%, so the two overlap without a gap. The painter's state is restored for the caller.
void drawCamera(QPainter &p, const QRectF &r, const QColor &body, const QColor &lens)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    const QRectF bodyRect(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.78);
    p.drawRoundedRect(bodyRect, r.width() * 0.12, r.width() * 0.12);
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.3, r.top(), r.width() * 0.4, r.height() * 0.3), r.width() * 0.05,
                      r.width() * 0.05);
    const QPointF c = bodyRect.center();
    const qreal rad = bodyRect.height() * 0.34;
    p.setBrush(lens);
    p.drawEllipse(c, rad, rad);
    p.setBrush(body);
    // Painted in the body colour over the lens disc, which leaves a ring of lens colour.
    p.drawEllipse(c, rad * 0.62, rad * 0.62);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(c + QPointF(-rad * 0.2, -rad * 0.2), rad * 0.16, rad * 0.16);
    p.restore();
}

// Pixel sizes keep the text in proportion to the picture at any screen resolution. Qt ignores
// sizes of zero or less, so a caller's fraction must come to at least 1 after truncation.
QFont brandFont(int pixelSize, bool bold)
{
    QFont f(BrandArt::cjkFamily());
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

} // namespace

QString BrandArt::cjkFamily()
{
    // The search runs at the first call only, so a font installed later is not noticed. The first
    // name in the list that is installed wins; with none, the family stays empty and Qt chooses a
    // font.
    static const QString family = [] {
        const QStringList wanted{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                                 QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Source Han Sans SC")};
        const QStringList have = QFontDatabase::families();
        for (const QString &w : wanted)
            if (have.contains(w))
                return w;
        return QString();
    }();
    return family;
}

QPixmap BrandArt::loginBanner(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x2b, 0x6c, 0xb0));
    g.setColorAt(1, QColor(0x5a, 0xa7, 0xd8));
    p.fillRect(pm.rect(), g);
    // soft circles suggest bokeh of a studio light
    p.setPen(Qt::NoPen);
    // The circles grow and drift right: the first has a radius of 0.18 of the height and sits at
    // 0.62 of the width, the sixth 0.53 at 0.92, with alpha rising from 18 to 38.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 18 + i * 4));
        const qreal rad = size.height() * (0.18 + 0.07 * i);
        p.drawEllipse(QPointF(size.width() * (0.62 + 0.06 * i), size.height() * (0.15 + 0.12 * (i % 3))), rad, rad);
    }
    const qreal h = size.height();
    drawCamera(p, QRectF(h * 0.25, h * 0.24, h * 0.62, h * 0.52), QColor(255, 255, 255, 235), QColor(0xf3, 0x9c, 0x4a));
    p.setPen(Qt::white);
    p.setFont(brandFont(int(h * 0.3), true));
    p.drawText(QRectF(h * 1.05, h * 0.12, size.width(), h * 0.42), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Tykeshot"));
    p.setFont(brandFont(int(h * 0.16), false));
    p.drawText(QRectF(h * 1.07, h * 0.56, size.width(), h * 0.3), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("儿童摄影管理系统"));
    return pm;
}

QPixmap BrandArt::splashPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xfd, 0xf6, 0xec));
    g.setColorAt(1, QColor(0xf4, 0xdc, 0xc0));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::NoPen);
    const QColor dots[] = {QColor(0xf7, 0xa0, 0x72, 90), QColor(0x7c, 0xc4, 0xe8, 90), QColor(0xb5, 0xd9, 0x7a, 90),
                           QColor(0xf2, 0xc9, 0x4c, 90)};
    // (i * 7) % 5 runs 0, 2, 4, 1, 3, 0, 2, 4, 1 and scatters the centres between 0.18 and 0.54 of
    // the height. Colour and radius both follow i % 4, so each colour has its own size.
    for (int i = 0; i < 9; ++i) {
        p.setBrush(dots[i % 4]);
        const qreal rad = size.height() * (0.05 + 0.025 * (i % 4));
        p.drawEllipse(QPointF(size.width() * (0.52 + 0.055 * i), size.height() * (0.18 + 0.09 * ((i * 7) % 5))), rad,
                      rad);
    }
    const qreal w = size.width();
    const qreal h = size.height();
    drawCamera(p, QRectF(w * 0.08, h * 0.2, h * 0.42, h * 0.36), QColor(0x3b, 0x5f, 0x8a), QColor(0xf3, 0x9c, 0x4a));
    p.setPen(QColor(0x3b, 0x5f, 0x8a));
    p.setFont(brandFont(int(h * 0.16), true));
    p.drawText(QRectF(w * 0.08 + h * 0.5, h * 0.16, w, h * 0.24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tykeshot"));
    p.setPen(QColor(0x5b, 0x4a, 0x3a));
    p.setFont(brandFont(int(h * 0.08), false));
    p.drawText(QRectF(w * 0.08 + h * 0.52, h * 0.4, w, h * 0.14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("儿童摄影管理系统"));
    p.setPen(QColor(0x9a, 0x86, 0x70));
    p.setFont(brandFont(int(h * 0.05), false));
    p.drawText(QRectF(w * 0.08, h * 0.86, w * 0.84, h * 0.1), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("© kelvo 岚朵"));
    return pm;
}

QIcon BrandArt::tileIcon(const QString &symbol, int hue)
{
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Half a pixel of inset puts the outline on pixel centres and keeps it inside the pixmap.
        const QRectF r(0.5, 0.5, side - 1.0, side - 1.0);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor::fromHsv(hue, 120, 235));
        g.setColorAt(1, QColor::fromHsv(hue, 200, 185));
        p.setPen(QPen(QColor::fromHsv(hue, 210, 150), side >= 32 ? 1.2 : 0.8));
        p.setBrush(g);
        p.drawRoundedRect(r, side * 0.22, side * 0.22);
        p.setPen(Qt::white);
        QFont f(cjkFamily());
        // One character gets 60% of the side, longer text 42%: at 16 pixels that is 9 and 6.
        // size() counts UTF-16 units, so a character outside the basic plane counts as two.
        f.setPixelSize(int(side * (symbol.size() > 1 ? 0.42 : 0.6)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, symbol);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void BrandArt::paintWatermark(QPainter &p, const QRect &area)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // In an area of 800 by 600 side is 132: the camera ends 13.2 below the centre and the text box
    // starts 26.4 below it.
    const qreal side = qMin(area.width(), area.height()) * 0.22;
    const QPointF c = area.center();
    drawCamera(p, QRectF(c.x() - side / 2, c.y() - side * 0.75, side, side * 0.85), QColor(0xd5, 0xdf, 0xea),
               QColor(0xe9, 0xee, 0xf4));
    p.setPen(QColor(0xb8, 0xc6, 0xd6));
    p.setFont(brandFont(int(side * 0.24), true));
    p.drawText(QRectF(area.left(), c.y() + side * 0.2, area.width(), side * 0.34), Qt::AlignCenter,
               QStringLiteral("Tykeshot 儿童摄影管理系统"));
    p.restore();
}

QIcon BrandArt::windowIcon()
{
    QIcon icon(QStringLiteral(":/tykeshot/images/tykeshot.svg"));
    // The image is taken only when it offers a size; otherwise the camera is drawn on a 64-pixel
    // tile.
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2b, 0x6c, 0xb0));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    drawCamera(p, QRectF(12, 16, 40, 34), Qt::white, QColor(0xf3, 0x9c, 0x4a));
    p.end();
    return QIcon(pm);
}

} // namespace tyke
