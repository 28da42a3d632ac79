#include "engine/JetTranslator.h"

#include "engine/JetDate.h"
#include <QRegularExpression>

namespace tyke {

// First cut: literal forms only. Replaced by the typed translator.
Translation JetTranslator::translate(const QString &jetSql) const
{
    Translation out;
    QString s = jetSql;
    static const QRegularExpression dateLit(QStringLiteral("#([^#]+)#"));
    QString result;
    int last = 0;
    auto it = dateLit.globalMatch(s);
    while (it.hasNext()) {
        auto m = it.next();
        result += s.mid(last, m.capturedStart() - last);
        auto c = jetdate::canonicalize(m.captured(1));
        if (!c) {
            out.error = QStringLiteral("bad date literal: ") + m.captured(0);
            return out;
        }
        result += QLatin1Char('\'') + *c + QLatin1Char('\'');
        last = m.capturedEnd();
    }
    result += s.mid(last);
    static const QRegularExpression trueRe(QStringLiteral("\\bTrue\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression falseRe(QStringLiteral("\\bFalse\\b"), QRegularExpression::CaseInsensitiveOption);
    result.replace(trueRe, QStringLiteral("-1"));
    result.replace(falseRe, QStringLiteral("0"));
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP)\\b"), QRegularExpression::CaseInsensitiveOption);
    out.isDdl = ddl.match(result).hasMatch();
    out.sql = result;
    return out;
}

} // namespace tyke
