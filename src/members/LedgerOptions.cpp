/*
 * Turns stored option texts into the rules for point changes; both read() forms go through
 * fromTexts().
 */
#include "members/LedgerOptions.h"

#include "foundation/TOptionStore.h"

namespace tyke {

LedgerOptions LedgerOptions::fromTexts(const QString &usePointStart, const QString &pointStart,
                                       const QString &inspectPoint)
{
    LedgerOptions o;
    // Only the exact text "True" switches a flag on; "true", "1" and empty text leave it off.
    o.usePointStart = usePointStart == QLatin1String("True");
    if (!Money::parse(pointStart.trimmed(), &o.pointStart))
        o.pointStart = Money();
    o.inspectPoint = inspectPoint == QLatin1String("True");
    return o;
}

LedgerOptions LedgerOptions::read(const OptionReader &globalOption)
{
    // Without a reader the defaults apply: no threshold and no approval.
    if (!globalOption)
        return {};
    return fromTexts(globalOption(QStringLiteral("UsePointStart")), globalOption(QStringLiteral("PointStart")),
                     globalOption(QStringLiteral("InspectPoint")));
}

LedgerOptions LedgerOptions::read(const TOptionStore &options, bool inspectPoint)
{
    LedgerOptions o = fromTexts(options.GetOption(QStringLiteral("UsePointStart"), true),
                                options.GetOption(QStringLiteral("PointStart"), true), QString());
    // Replaces the false that the empty third text produced above.
    o.inspectPoint = inspectPoint;
    return o;
}

} // namespace tyke
