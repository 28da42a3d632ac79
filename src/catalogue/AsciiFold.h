// Keys for names that Jet compares without regard to ASCII case (tables, fields).
#pragma once
#include <QString>

namespace tyke {

inline QString asciiFold(const QString &s)
{
    QString out = s;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return out;
}

inline QString asciiFold(const QString &a, const QString &b)
{
    return asciiFold(a + QLatin1Char('.') + b);
}

} // namespace tyke
