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

// Text to be found as typed inside a LIKE pattern: the wildcards % and _ and the
// bracket are bracketed, Jet's way of taking a character literally.
inline QString likeLiteral(const QString &text)
{
    QString s;
    s.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            s += QLatin1Char('[') + c + QLatin1Char(']');
        else
            s += c;
    }
    return s;
}

// Splits a batch at the exact separator " GO " where it stands outside quoted text
// ('...' or "...", doubled quotes inside) and bracketed names; pieces are trimmed,
// empty pieces (a separator at either end, two in a row) dropped.
QStringList splitBatch(const QString &text);

// True for a comma-framed list of integers (",1,7,50,"); "," counts as the empty list.
bool isCommaFramedIdList(const QString &text);

} // namespace tyke::sql
