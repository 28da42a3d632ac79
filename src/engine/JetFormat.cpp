/*
 * Turns numbers and dates into text by a mask. Both formatters, and isDateMask, first replace a
 * named format by its real mask. formatDate then walks the mask from left to right, one run of
 * equal letters at a time, and remembers only whether an hour came before. formatNumber picks a
 * section by the sign of the value, and formatSection counts the placeholders, rounds once, and
 * lays the digits between the literal texts.
 */
#include "engine/JetFormat.h"

#include <QStringList>
#include <cmath>
#include <cstdio>

namespace tyke::jetformat {

QString integerText(long long v) { return QString::number(v); }

// Gives an empty text for NaN. Fractions get up to 15 significant digits, which hides binary
// noise: 0.1 + 0.2 prints as 0.3.
QString numberText(double v)
{
    if (std::isnan(v))
        return QString();
    // Whole numbers are printed in full below 1e15; from there on the %.15G format takes over and
    // writes 1E+15. The bound also keeps the cast within long long.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return QString::fromLatin1(buf);
}

namespace {
const char *const kMonthNames[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
// Sunday comes first because the index is weekday(m, 1) - 1; the short names must keep the same
// order.
const char *const kWeekdayNames[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char *const kWeekdayShort[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// The single character \x01 is a marker for General Date that formatDate and isDateMask test for.
// A mask that is no name known here comes back unchanged, General Number among them, which
// formatNumber handles itself.
QString named(const QString &mask)
{
    // Named formats are words ("Fixed") or have a blank ("Short Date"); masks
    // such as "-mm-dd" return at once, without a lower-case copy per row.
    bool letters = mask.size() >= 5;
    bool blank = false;
    for (QChar c : mask) {
        blank |= c == QLatin1Char(' ');
        letters &= c.isLetter() || c == QLatin1Char(' ');
    }
    if (!letters && !blank)
        return mask;
    const QString m = mask.toLower();
    if (m == QLatin1String("general date")) return QStringLiteral("\x01");
    if (m == QLatin1String("long date")) return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    if (m == QLatin1String("medium date")) return QStringLiteral("yy-mmm-dd");
    if (m == QLatin1String("short date")) return QStringLiteral("yyyy-m-d");
    if (m == QLatin1String("long time")) return QStringLiteral("h:nn:ss");
    if (m == QLatin1String("medium time")) return QStringLiteral("hh:nn AM/PM");
    if (m == QLatin1String("short time")) return QStringLiteral("hh:nn");
    if (m == QLatin1String("fixed")) return QStringLiteral("0.00");
    if (m == QLatin1String("standard")) return QStringLiteral("#,##0.00");
    if (m == QLatin1String("percent")) return QStringLiteral("0.00%");
    if (m == QLatin1String("currency")) return QStringLiteral("\"¥\"#,##0.00;\"¥\"-#,##0.00");
    return mask;
}

// Pads but never cuts, which is why a two-digit year is taken modulo 100 first.
QString pad(long long v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); }
} // namespace

// Looks for one date letter outside quotes and escapes, after names are replaced: Short Date
// counts through its mask, while 0 "days" does not, as its letters are quoted.
bool isDateMask(const QString &maskIn)
{
    const QString mask = named(maskIn);
    if (mask == QStringLiteral("\x01"))
        return true;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('"')) {
            const int j = int(mask.indexOf(QLatin1Char('"'), i + 1));
            if (j < 0)
                break;
            i = j;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'd': case 'm': case 'y': case 'h': case 'n': case 's': case 'w': case 'q': case 'c': case 't':
            return true;
        default:
            break;
        }
    }
    return false;
}

QString formatDate(const jetdate::Moment &m, const QString &maskIn)
{
    const QString mask = named(maskIn);
    const jetdate::Civil c = jetdate::civilFromDay(m.day);
    const int hour = m.second / 3600, minute = (m.second / 60) % 60, second = m.second % 60;
    if (mask.isEmpty() || mask == QStringLiteral("\x01") || mask.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
        // General date: the date, and the time when there is one.
        QString out;
        // Day 0 with a time is a bare time and shows no date, but day 0 at midnight shows
        // 1899-12-30, so the result is not empty.
        if (m.day != 0 || m.second == 0)
            out = QString::number(c.year) + QLatin1Char('-') + QString::number(c.month) + QLatin1Char('-') + QString::number(c.day);
        if (m.second != 0) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            out += QString::number(hour) + QLatin1Char(':') + pad(minute, 2) + QLatin1Char(':') + pad(second, 2);
        }
        return out;
    }
    // Found before the walk because an hour can stand ahead of the marker and must already know
    // whether to use twelve hours.
    const bool ampm = mask.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                      || mask.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < mask.size();) {
        const QChar ch = mask[i];
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('"')) {
            const int j = int(mask.indexOf(QLatin1Char('"'), i + 1));
            const int end = j < 0 ? int(mask.size()) : j;
            out += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (ch == QLatin1Char('\\') && i + 1 < mask.size()) {
            out += mask[i + 1];
            i += 2;
            continue;
        }
        // Must come before the run handling below, which would take the M for a month. The case of
        // the first letter sets the case of the output.
        if (mask.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const bool upper = mask[i].isUpper();
            out += hour < 12 ? (upper ? QStringLiteral("AM") : QStringLiteral("am")) : (upper ? QStringLiteral("PM") : QStringLiteral("pm"));
            i += 5;
            continue;
        }
        if (mask.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const bool upper = mask[i].isUpper();
            out += hour < 12 ? (upper ? QStringLiteral("A") : QStringLiteral("a")) : (upper ? QStringLiteral("P") : QStringLiteral("p"));
            i += 3;
            continue;
        }
        int run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == lc)
            ++run;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = hour % 12 == 0 ? 12 : hour % 12;
        const int shownHour = ampm ? h12 : hour;
        switch (lc.unicode()) {
        case 'y':
            if (run == 1 || run == 3)
                out += QString::number(jetdate::datePart(jetdate::Interval::DayOfYear, m, 1));
            else if (run == 2)
                out += pad(c.year % 100, 2);
            else
                out += pad(c.year, 4);
            lastWasHour = false;
            break;
        case 'm':
            // One or two letters mean minutes only after an hour: in yyyy-mm-dd hh:mm the first mm
            // is the month and the second the minutes. Longer runs name the month wherever they
            // stand.
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(minute) : pad(minute, 2);
            } else if (run == 1) {
                out += QString::number(c.month);
            } else if (run == 2) {
                out += pad(c.month, 2);
            } else {
                out += QString::fromUtf8(kMonthNames[c.month - 1]);
            }
            lastWasHour = false;
            break;
        // Runs of five or more letters call formatDate again with masks whose own d run is a
        // single letter, so the recursion ends after one level.
        case 'd':
            if (run == 1)
                out += QString::number(c.day);
            else if (run == 2)
                out += pad(c.day, 2);
            else if (run == 3)
                out += QString::fromUtf8(kWeekdayShort[jetdate::weekday(m, 1) - 1]);
            else if (run == 4)
                out += QString::fromUtf8(kWeekdayNames[jetdate::weekday(m, 1) - 1]);
            else if (run == 5)
                out += formatDate(m, QStringLiteral("yyyy-m-d"));
            else
                out += formatDate(m, QStringLiteral("long date"));
            lastWasHour = false;
            break;
        case 'w':
            out += run == 1 ? QString::number(jetdate::weekday(m, 1))
                            : QString::number(jetdate::datePart(jetdate::Interval::Week, m, 1));
            lastWasHour = false;
            break;
        case 'q':
            out += QString::number((c.month - 1) / 3 + 1);
            lastWasHour = false;
            break;
        case 'h':
            out += run == 1 ? QString::number(shownHour) : pad(shownHour, 2);
            lastWasHour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(minute) : pad(minute, 2);
            lastWasHour = false;
            break;
        case 's':
            out += run == 1 ? QString::number(second) : pad(second, 2);
            lastWasHour = false;
            break;
        case 't':
            if (run >= 5) {
                out += formatDate(m, QStringLiteral("h:nn:ss"));
                lastWasHour = false;
                break;
            }
            out += mask.mid(i, run);
            break;
        default:
            out += mask.mid(i, run);
            // "hh:mm" and "hh mm": a separator keeps the minute reading.
            if (ch != QLatin1Char(':') && !ch.isSpace())
                lastWasHour = false;
            break;
        }
        i += run;
    }
    return out;
}

namespace {
// Splits at semicolons outside quotes, so 0;"a;b" has two sections. Quotes and backslashes are
// kept for formatSection to interpret. Even an empty mask gives one section, so the first can be
// used without a test.
QStringList sections(const QString &mask)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            cur += c;
            cur += mask[++i];
            continue;
        }
        if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// showMinus is false when the section was chosen for a negative or zero value and has to carry any
// minus in its own text.
QString formatSection(double v, const QString &sec, bool showMinus)
{
    // Split the section into literal text before, the digit block, and literal text after.
    QString before, after;
    int intZeros = 0, intHashes = 0, decZeros = 0, decHashes = 0;
    bool inDecimals = false, grouping = false, percent = false, seenDigits = false, doneDigits = false;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        QString literal;
        if (c == QLatin1Char('"')) {
            const int j = int(sec.indexOf(QLatin1Char('"'), i + 1));
            const int end = j < 0 ? int(sec.size()) : j;
            literal = sec.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < sec.size()) {
            literal = sec[++i];
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !doneDigits) {
            seenDigits = true;
            if (inDecimals)
                (c == QLatin1Char('0') ? decZeros : decHashes)++;
            else
                (c == QLatin1Char('0') ? intZeros : intHashes)++;
            continue;
        } else if (c == QLatin1Char('.') && !doneDigits && !inDecimals) {
            inDecimals = true;
            seenDigits = true;
            continue;
        } else if (c == QLatin1Char(',') && seenDigits && !inDecimals && !doneDigits) {
            grouping = true;
            continue;
        } else if (c == QLatin1Char('%')) {
            percent = true;
            literal = c;
        } else {
            literal = c;
        }
        // The first literal after a placeholder closes the number, and later placeholders are
        // plain text: 0-00 shows 7 as 7-00.
        if (seenDigits)
            doneDigits = true;
        (seenDigits ? after : before) += literal;
    }
    // Applied once, however many signs there are; a quoted or escaped percent sign is text and
    // does not scale.
    if (percent)
        v *= 100.0;
    const bool negative = v < 0;
    const double a = std::fabs(v);
    const int decimals = decZeros + decHashes;
    const double scale = std::pow(10.0, decimals);
    // Halves round away from zero, as Format does; 2.675 stays 2.67 (it is 2.67499… in binary).
    const double scaled = std::round(a * scale * (1.0 + 1e-15));
    // The value is now a whole count of the smallest shown unit, so a carry such as 9.999 to 10.00
    // is done before the digits are split.
    QString digits = QString::number(scaled, 'f', 0);
    // Keeps at least one digit ahead of the decimals: 0.05 with two decimals is 5, then 005, which
    // splits into 0 and 05.
    while (digits.size() <= decimals)
        digits.prepend(QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - decimals);
    QString decPart = digits.mid(digits.size() - decimals);
    // Only zeros beyond the required decimals go: with 0.0#, 1.50 shows as 1.5 and 1.00 as 1.0.
    while (decPart.size() > decZeros && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // Leading zeros are all removed, then as many as the mask asks for come back: 0.5 is .50 with
    // #.00 and 0.50 with 0.00.
    while (intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    // Runs after the padding, so the filled zeros are grouped too: 0,000 shows 7 as 0,007.
    if (grouping) {
        for (int k = int(intPart.size()) - 3; k > 0; k -= 3)
            intPart.insert(k, QLatin1Char(','));
    }
    QString number = intPart;
    if (!decPart.isEmpty() || (inDecimals && decZeros > 0))
        number += QLatin1Char('.') + decPart;
    else if (inDecimals && decimals == 0)
        number += QLatin1Char('.');
    // A section without placeholders is text alone, so the value is not shown.
    if (!seenDigits)
        number.clear();
    // A value that rounds to zero loses its minus: -0.001 with 0.00 gives 0.00.
    const bool allZero = scaled == 0.0;
    return (showMinus && negative && !allZero ? QStringLiteral("-") : QString()) + before + number + after;
}
} // namespace

QString formatNumber(double v, const QString &maskIn)
{
    const QString mask = named(maskIn);
    if (mask.isEmpty() || mask.compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0)
        return numberText(v);
    // Any nonzero value counts as true, -1 as well as 1.
    if (mask.compare(QLatin1String("yes/no"), Qt::CaseInsensitive) == 0)
        return v != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (mask.compare(QLatin1String("true/false"), Qt::CaseInsensitive) == 0)
        return v != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (mask.compare(QLatin1String("on/off"), Qt::CaseInsensitive) == 0)
        return v != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    const QStringList secs = sections(mask);
    // The negative section gets the absolute value and no automatic minus. Currency writes its
    // own: -1234.5 gives ¥-1,234.50. An empty section falls back to the first one, with the minus.
    if (v < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(-v, secs[1], false);
    if (v == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatSection(v, secs[2], false);
    return formatSection(v, secs[0], true);
}

} // namespace tyke::jetformat
