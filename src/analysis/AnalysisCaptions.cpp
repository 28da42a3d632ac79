/*
 * Looks up field captions, working even with a null catalogue, and makes names fit between square
 * brackets.
 */
#include "analysis/AnalysisCaptions.h"

#include "catalogue/TCatalogue.h"

namespace tyke {

bool AnalysisCaptions::hasName(const QString &table, const QString &field) const
{
    return m_catalogue && !m_catalogue->FieldDisplayName(table, field).isEmpty();
}

QString AnalysisCaptions::name(const QString &table, const QString &field) const
{
    const QString shown = m_catalogue ? m_catalogue->FieldDisplayName(table, field) : QString();
    if (!shown.isEmpty())
        return shown;
    // The marker's own outer brackets come off because alias adds a pair again; "[x]" becomes "x".
    QString marker = TCatalogue::DisplayNameMarker(table, field);
    if (marker.startsWith(QLatin1Char('[')) && marker.endsWith(QLatin1Char(']')))
        marker = marker.mid(1, marker.size() - 2);
    return marker;
}

QString AnalysisCaptions::bracket(const QString &name)
{
    // A bracketed name cannot hold a closing bracket; the full-width one reads the same.
    QString inner = name;
    // For example, "a]b" becomes "[a］b]", where only the last bracket ends the name.
    inner.replace(QLatin1Char(']'), QChar(0xFF3D));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

} // namespace tyke
