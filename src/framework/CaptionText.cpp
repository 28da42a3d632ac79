#include "framework/CaptionText.h"

namespace tyke {

QString CleanCaption(const QString &caption)
{
    QString s = caption;
    // Chinese captions use the full-width forms as often as the ASCII ones.
    for (const QChar cut : {QChar(u'('), QChar(u'（')}) {
        const int p = s.indexOf(cut);
        if (p >= 0)
            s.truncate(p);
    }
    for (const QChar cut : {QChar(u':'), QChar(u'：')}) {
        const int p = s.indexOf(cut);
        if (p >= 0)
            s.truncate(p);
    }
    s.remove(QStringLiteral("◆ "));
    s.remove(QStringLiteral("▲ "));
    return s;
}

QString ButtonCaption(const QString &actionCaption)
{
    QString s = CleanCaption(actionCaption);
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

int ButtonWidth(const QString &buttonText)
{
    // Bytes in the Chinese (GBK) code page: two per character outside ASCII.
    int bytes = 0;
    for (const QChar c : buttonText)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return 4 * bytes + 40;
}

} // namespace tyke
