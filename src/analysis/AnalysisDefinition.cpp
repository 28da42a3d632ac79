/*
 * Splits comma-separated text into trimmed entries and drops blank ones, so "A, ,B" gives A and B.
 */
#include "analysis/AnalysisDefinition.h"

namespace tyke {

QStringList AnalysisDefinition::splitList(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace tyke
