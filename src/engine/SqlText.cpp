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
    if (!text.contains(sep)) {
        const QString t = trimBlanks(text);
        return t.isEmpty() ? QStringList() : QStringList{text};
    }
    // A separator counts only outside quoted text and bracketed names: a remark
    // or a name that contains " GO " is a value, not the end of a statement.
    QStringList out;
    auto take = [&](qsizetype from, qsizetype to) {
        const QString t = trimBlanks(text.mid(from, to - from));
        if (!t.isEmpty())
            out << t;
    };
    const qsizetype n = text.size();
    qsizetype start = 0;
    QChar closing; // the character that ends the quoted part we are in; null outside
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (!closing.isNull()) {
            // A doubled quote inside quotes is the quote itself and does not close them.
            if (c == closing && closing != QLatin1Char(']') && i + 1 < n && text[i + 1] == closing)
                i += 2;
            else {
                if (c == closing)
                    closing = QChar();
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            closing = c;
            ++i;
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
            ++i;
        } else if (c == QLatin1Char(' ') && text.mid(i, sep.size()) == sep) {
            take(start, i);
            i += sep.size();
            start = i;
        } else {
            ++i;
        }
    }
    take(start, n);
    return out;
}

bool isCommaFramedIdList(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^,(?:-?\\d+,)*$"));
    return re.match(text).hasMatch();
}

} // namespace tyke::sql
