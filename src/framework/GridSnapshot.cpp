#include "framework/GridSnapshot.h"

#include "framework/GridListModel.h"

namespace tyke {

QString GridSnapshot::toTabText(bool withCaptions) const
{
    QStringList lines;
    if (withCaptions)
        lines << captions.join(QLatin1Char('\t'));
    for (const auto &r : rows) {
        QStringList cells;
        for (int c = 0; c < r.size(); ++c) {
            QString s = GridListModel::displayText(r[c], c < kinds.size() ? kinds[c] : ColumnKind::Unknown);
            // A tab or line break inside a cell would split it when pasted.
            s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
            cells << s;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace tyke
