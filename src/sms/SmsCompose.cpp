/*
 * Validates what was typed for a message, drops the seconds from its scheduled time, counts its
 * characters and normalises recipient lists. The functions share no state, and their wording comes
 * from the string table under SmsForm/. Numbers imported from lines each end in a comma, the form
 * in which appendRecipients takes its additions.
 */
#include "sms/SmsCompose.h"

#include "resources/StringTable.h"

#include <QRegularExpression>

namespace tyke {

namespace {
QString f(const char *key) { return Str(QStringLiteral("SmsForm/") + QLatin1String(key)); }
QDateTime toMinute(const QDateTime &t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); }
} // namespace

SmsComposeCheck SmsCompose::check(const SmsComposeInput &input, const QDateTime &now)
{
    SmsComposeCheck c;
    // Only the first problem is reported. Both times are cut to the minute, so 10:15 chosen at
    // 10:15:40 still passes.
    if (input.recipients.trimmed().isEmpty()) {
        c.field = SmsComposeCheck::Field::Recipients;
        c.message = f("Required").arg(f("Recipients"));
    } else if (input.timed && toMinute(input.timing) < toMinute(now)) {
        c.field = SmsComposeCheck::Field::Timing;
        c.message = f("TimingPast");
    } else if (input.content.trimmed().isEmpty()) {
        c.field = SmsComposeCheck::Field::Content;
        c.message = f("Required").arg(f("ContentLabel"));
    }
    return c;
}

std::optional<QDateTime> SmsCompose::timingOf(const SmsComposeInput &input)
{
    if (!input.timed)
        return std::nullopt;
    return toMinute(input.timing);
}

int SmsCompose::characterCount(const QString &content)
{
    int n = 0;
    for (int i = 0; i < content.size(); ++i) {
        // A surrogate pair counts once, as in SmsBatches::pieces, so the caption agrees with the
        // cutting.
        if (content.at(i).isHighSurrogate() && i + 1 < content.size() && content.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString SmsCompose::contentCaption(const QString &content)
{
    return f("ContentCaption") + f("ContentCount").arg(characterCount(content));
}

QString SmsCompose::numbersFromLines(const QStringList &lines)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s，；、]+"));
    QString out;
    // A line "138; 139" becomes "138,139,"; a run of separators leaves no empty item.
    for (const QString &line : lines)
        for (const QString &item : line.split(separators, Qt::SkipEmptyParts))
            out += item.trimmed() + QLatin1Char(',');
    return out;
}

QString SmsCompose::appendRecipients(const QString &recipients, const QString &numbers)
{
    QString r = recipients.trimmed();
    // "a" plus "b," gives "a,b,"; an empty text gets no leading comma.
    if (!r.isEmpty() && !r.endsWith(QLatin1Char(',')))
        r += QLatin1Char(',');
    return r + numbers;
}

} // namespace tyke
