// Safe pieces of SQL text: every value a builder puts into a statement goes through here.
#pragma once
#include <QString>
#include <QStringList>

namespace tyke::sql {

// 'text' with embedded single quotes doubled.
inline QString quote(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

inline QString number(qint64 v) { return QString::number(v); }

// Splits a batch at the exact separator " GO ": one separator at the very start
// and one at the very end are dropped first, pieces are trimmed, empty pieces dropped.
QStringList splitBatch(const QString &text);

// True for a comma-framed list of integers (",1,7,50,"); "," counts as the empty list.
bool isCommaFramedIdList(const QString &text);

} // namespace tyke::sql
