/*
 * Turns an analysis result into chart points. parseXY reads the column pair and categoryCap gives
 * the limit, both in the form fromRows takes. fromRows checks the columns again and returns empty
 * data for a bad pair, so a caller gets no points rather than a failure.
 */
#include "analysis/AnalysisChartData.h"

#include "framework/GridListModel.h"
#include "framework/GridRowBlock.h"
#include "resources/StringTable.h"

namespace tyke {

std::optional<std::pair<int, int>> AnalysisChartData::parseXY(const QString &chartXY, int columnCount)
{
    const QStringList parts = chartXY.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okX = false, okY = false;
    const int x = parts[0].trimmed().toInt(&okX);
    const int y = parts[1].trimmed().toInt(&okY);
    if (!okX || !okY || x < 0 || y < 0 || x >= columnCount || y >= columnCount)
        return std::nullopt;
    return std::make_pair(x, y);
}

int AnalysisChartData::categoryCap(int kind)
{
    // Slices thinner than a tenth cannot be told apart; bars and lines hold more.
    return (kind == 5 || kind == 7) ? 10 : 24;
}

AnalysisChartData AnalysisChartData::fromRows(const GridRowBlock &rows, const QStringList &columns, int x, int y, int cap)
{
    AnalysisChartData d;
    if (x < 0 || y < 0 || x >= columns.size() || y >= columns.size())
        return d;
    d.labelCaption = columns[x];
    d.valueCaption = columns[y];
    const int n = rows.size();
    // The summed rest takes one of the places under the cap: 30 rows with a cap of 24 give 23
    // points of their own and a last one for the other 7, while 24 rows all keep theirs. A cap of
    // 1 or less means no cap.
    const int shown = (cap > 1 && n > cap) ? cap - 1 : n;
    double rest = 0;
    for (int r = 0; r < n; ++r) {
        const QVariant v = rows.value(r, y);
        const double value = v.isNull() ? 0 : v.toDouble();
        d.total += value;
        if (r < shown)
            d.points.push_back({GridListModel::displayText(rows.value(r, x), rows.kind(x)), value});
        else
            rest += value;
    }
    if (shown < n) {
        d.points.push_back({Str(QStringLiteral("Analysis/Other")), rest});
        d.capped = true;
    }
    return d;
}

} // namespace tyke
