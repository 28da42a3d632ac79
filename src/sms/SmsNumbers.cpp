/*
 * Sorts recipients' numbers into three groups by length and prefix. ClassifyNumbers splits and
 * trims the list, asks groupOf about each item and joins the accepted numbers again, one line per
 * group. The order of the tests in groupOf decides the group, as a number may satisfy more than
 * one of them.
 */
#include "sms/SmsNumbers.h"

namespace tyke {

namespace {

const char *const kGroup1[] = {"134", "135", "136", "137", "138", "139", "150", "151", "157", "158", "159", "187", "188"};
const char *const kGroup2[] = {"130", "131", "132", "152", "155", "156", "185", "186", "180", "189", "133", "153"};
// Mobile prefixes given out later by the carrier of group 1; every other 1[3-9]
// number is a mobile number of group 2.
const char *const kGroup1Later[] = {"147", "148", "172", "178", "182", "183", "184", "195", "197", "198"};

template <size_t N>
bool startsWithAny(const QString &s, const char *const (&prefixes)[N])
{
    // N is deduced from the table, so prefixes can be added without changing a count.
    for (const char *p : prefixes)
        if (s.startsWith(QLatin1String(p)))
            return true;
    return false;
}

bool allDigits(const QString &s)
{
    // An empty text passes, so callers check the length first.
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Eleven digits beginning 1 and 3 to 9.
bool isCurrentMobile(const QString &s)
{
    // The length test must come first to keep at() in range; allDigits supplies the upper bound of
    // 9 for the second digit.
    return s.size() == 11 && allDigits(s) && s.at(0) == QLatin1Char('1') && s.at(1) >= QLatin1Char('3');
}

} // namespace

int SmsNumbers::groupOf(const QString &number, QString *normalized)
{
    auto result = [&](int group, const QString &n) {
        if (normalized)
            *normalized = n;
        return group;
    };
    const QString &s = number;
    // A mobile number written with a leading 0: "013412345678" becomes "13412345678" in group 1.
    const bool zero12 = s.size() == 12 && s.startsWith(QLatin1Char('0'));
    if (s.size() == 11 && startsWithAny(s, kGroup1))
        return result(1, s);
    if (zero12 && startsWithAny(s.mid(1), kGroup1))
        return result(1, s.mid(1));
    if (s.size() == 11 && startsWithAny(s, kGroup2))
        return result(2, s);
    if (zero12 && startsWithAny(s.mid(1), kGroup2))
        return result(2, s.mid(1));
    // Reached when neither table matched: "14712345678" goes to group 1 by the later prefixes,
    // "17012345678" to group 2.
    if (isCurrentMobile(s))
        return result(startsWithAny(s, kGroup1Later) ? 1 : 2, s);
    if (zero12 && isCurrentMobile(s.mid(1)))
        return result(startsWithAny(s.mid(1), kGroup1Later) ? 1 : 2, s.mid(1));
    // Must follow the mobile tests, or a mobile number with a leading 0 would land here.
    // "02112345678" keeps its 0.
    if (s.startsWith(QLatin1Char('0')) && (s.size() == 11 || s.size() == 12))
        return result(3, s);
    return result(0, QString());
}

bool SmsNumbers::ClassifyNumbers(const QString &numbers, NumberGroups *groups)
{
    QStringList items;
    for (const QString &item : numbers.split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    // From here on the result is true, even when every item is dropped.
    if (items.isEmpty())
        return false;
    QStringList g[3];
    int accepted = 0, dropped = 0;
    for (const QString &item : items) {
        QString n;
        const int group = groupOf(item, &n);
        if (group == 0) {
            ++dropped;
            continue;
        }
        // Groups 1 to 3 map to indexes 0 to 2. Order is kept and duplicates are not removed.
        g[group - 1] << n;
        ++accepted;
    }
    groups->lines = {g[0].join(QLatin1Char(',')), g[1].join(QLatin1Char(',')), g[2].join(QLatin1Char(','))};
    groups->accepted = accepted;
    groups->dropped = dropped;
    return true;
}

} // namespace tyke
