#include "engine/SqlText.h"

#include <QRegularExpression>

namespace tyke::sql {

namespace {
bool isBlankOrControl(QChar c) { return c.isSpace() || c.unicode() < 0x20; }

QString trimBlanks(const QString &s)
{
    int b = 0, e = int(s.size());
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}
} // namespace

QStringList splitBatch(const QString &text)
{
    static const QString sep = QStringLiteral(" GO ");
    QString s = text;
    if (!s.contains(sep)) {
        const QString t = trimBlanks(s);
        return t.isEmpty() ? QStringList() : QStringList{s};
    }
    if (s.startsWith(sep))
        s = s.mid(sep.size());
    if (s.endsWith(sep))
        s.chop(sep.size());
    QStringList out;
    for (const QString &piece : s.split(sep, Qt::SkipEmptyParts)) {
        const QString t = trimBlanks(piece);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool isCommaFramedIdList(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^,(?:-?\\d+,)*$"));
    return re.match(text).hasMatch();
}

} // namespace tyke::sql
