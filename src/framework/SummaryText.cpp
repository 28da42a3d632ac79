/*
 * Builds the footer format of a summed column and puts a value through it. format writes one or
 * two sections parted by a semicolon, with the caption first and the number pattern last; apply
 * picks a section by sign and reads grouping and decimals off its pattern. The pattern must stay
 * at the end of a section, because apply looks for it there.
 */
#include "framework/SummaryText.h"

#include "engine/Money.h"
#include "resources/StringTable.h"

#include <QLocale>
#include <QRegularExpression>

namespace tyke {

QString SummaryText::format(SummaryKind summary, ColumnKind valueKind, const QString &caption)
{
    QString prefix;
    switch (summary) {
    case SummaryKind::Min:
        prefix = Str(QStringLiteral("Grid/SummaryMin"));
        break;
    case SummaryKind::Max:
        prefix = Str(QStringLiteral("Grid/SummaryMax"));
        break;
    case SummaryKind::Average:
        prefix = Str(QStringLiteral("Grid/SummaryAvg"));
        break;
    default:
        // Sum, None and Count share this prefix.
        prefix = Str(QStringLiteral("Grid/SummarySum"));
    }
    const QString p = prefix + caption;
    if (summary == SummaryKind::None)
        return p + QStringLiteral(": 0.00;") + p + QStringLiteral(": -,0.00");
    // A count has one section whatever the value kind is.
    if (summary == SummaryKind::Count)
        return p + QStringLiteral(": 0");
    switch (valueKind) {
    case ColumnKind::Integer:
    case ColumnKind::Flag:
        return p + QStringLiteral(": 0;") + p + QStringLiteral(": -,0");
    case ColumnKind::Money:
        return p + QStringLiteral(": ￥0.00;") + p + QStringLiteral(": ￥-,0.00");
    default:
        return p + QStringLiteral(": 0.00;") + p + QStringLiteral(": -,0.00");
    }
}

QString SummaryText::apply(const QString &format, double value)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    // With a single section a negative value stays in the first one and gets its minus sign
    // further down.
    const bool negative = value < 0 && sections.size() > 1;
    const QString section = negative ? sections[1] : sections[0];
    // The number pattern is the last run of 0 # , . in the section.
    static const QRegularExpression pattern(QStringLiteral("[-]?[#0,]*0(\\.0+)?$"));
    // For -1234.5 and a section ending in "-,0.00", the match is "-,0.00": two decimals, grouped,
    // and a minus put back in front of 1,234.50.
    const QRegularExpressionMatch m = pattern.match(section);
    if (!m.hasMatch())
        return section;
    const QString pat = m.captured(0);
    const int dot = pat.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pat.size()) - dot - 1;
    const bool grouped = pat.contains(QLatin1Char(','));
    const double shown = negative ? -value : value;
    // Qt's C locale omits group separators unless its number options are changed.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions); // with thousands separators
    QString number = grouped ? c.toString(roundHalfEven(shown, decimals), 'f', decimals)
                             : QString::number(roundHalfEven(shown, decimals), 'f', decimals);
    if (pat.startsWith(QLatin1Char('-')))
        number.prepend(QLatin1Char('-'));
    else if (!negative && value < 0)
        number.prepend(QLatin1Char('-'));
    return section.left(m.capturedStart()) + number;
}

} // namespace tyke
