/*
 * Copies the template in a single pass, so a "%s" or "%%" inside an argument is not expanded
 * again.
 */
#include "framework/QueryTemplate.h"

#include "resources/StringTable.h"

namespace tyke::querytext {

QString fill(const QString &tmpl, const QStringList &args)
{
    QString out;
    out.reserve(tmpl.size() + 16 * int(args.size()));
    qsizetype next = 0;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        // A "%" at the end or before another character is copied as it stands: "5%" stays "5%".
        if (c == QLatin1Char('%') && i + 1 < tmpl.size()) {
            const QChar d = tmpl.at(i + 1);
            if (d == QLatin1Char('s')) {
                if (next < args.size())
                    out += args.at(next);
                // Counted even when the arguments have run out; surplus arguments are ignored.
                ++next;
                ++i;
                continue;
            }
            if (d == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString fillKey(const QString &key, const QStringList &args)
{
    return fill(Str(key), args);
}

} // namespace tyke::querytext
