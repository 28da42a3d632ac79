/*
 * Rewrites a remark so that the latest card edit stands as its last line. Both rewriting methods
 * build a test for their own line and pass it to replaced, which removes the last match and
 * appends the new line, if there is one. No state is kept between calls: the remark text is the
 * only record.
 */
#include "members/CardChangeLog.h"

#include "resources/StringTable.h"

#include <QStringList>
#include <functional>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("CashIn/") + QLatin1String(key)); }

// Lines as the remark memo holds them; a trailing line break leaves no empty last line.
QStringList linesOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString replaced(const QString &remark, const std::function<bool(const QString &)> &isOurs, const QString &added)
{
    QStringList lines = linesOf(remark);
    // Searches from the end and removes one line at most, so an equal line further up stays.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (isOurs(lines[i])) {
            lines.removeAt(i);
            break;
        }
    }
    if (!added.isEmpty())
        lines << added;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString CardChangeLog::prefixFor(const QString &caption)
{
    return s("LogChanged") + caption + s("LogTo");
}

QString CardChangeLog::lineFor(const QString &caption, const QString &shown)
{
    return prefixFor(caption) + shown;
}

QString CardChangeLog::logged(const QString &remark, const QString &caption, bool changed, const QString &shown)
{
    const QString prefix = prefixFor(caption);
    return replaced(remark, [&](const QString &line) { return line.startsWith(prefix); },
                    changed ? lineFor(caption, shown) : QString());
}

QString CardChangeLog::loggedUse(const QString &remark, bool changed, bool inUse)
{
    const QString on = s("LogCardOn");
    const QString off = s("LogCardOff");
    // Either wording matches, so switching the card off after on replaces the line. With changed
    // false the added text is empty and the line is only removed.
    return replaced(remark, [&](const QString &line) { return line == on || line == off; },
                    changed ? (inUse ? on : off) : QString());
}

} // namespace tyke
