/*
 * Converts between stored comma-separated texts and number lists. ParseOperations returns sorted,
 * distinct numbers without the closing one; ParseIdList keeps order and repeats, because callers
 * pair two such lists by position.
 */
#include "rights/RightGroupText.h"

#include "engine/SqlText.h"

#include <QStringList>
#include <algorithm>

namespace tyke {

// A number is taken when the comma after it is met, so ",1,7," without a closing 50 gives just 1.
// Pieces that are not numbers are ignored. TRightControl::HasOperation relies on the sort for its
// binary search.
QList<int> RightGroupText::ParseOperations(const QString &workGroup)
{
    QString s = workGroup;
    if (s.startsWith(QLatin1Char(',')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    QList<int> out;
    QString number;
    for (const QChar c : s) {
        if (c == QLatin1Char(',')) {
            bool ok = false;
            const int v = number.trimmed().toInt(&ok);
            if (ok && !out.contains(v))
                out.append(v);
            number.clear();
        } else {
            number.append(c);
        }
    }
    // Whatever stands after the last comma (the closing 50) is not an operation.
    std::sort(out.begin(), out.end());
    return out;
}

QList<qint64> RightGroupText::ParseIdList(const QString &framed)
{
    QList<qint64> out;
    if (!sql::isCommaFramedIdList(framed))
        return out;
    for (const QString &piece : framed.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(piece.toLongLong());
    return out;
}

QString RightGroupText::JoinIds(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 v : ids)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

QString RightGroupText::FrameIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return QString();
    return QLatin1Char(',') + JoinIds(ids) + QLatin1Char(',');
}

} // namespace tyke
