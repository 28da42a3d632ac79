// The points an analysis chart draws: labels from one result column, values from
// another (NULL as 0), capped at a readable number of categories with the rest
// summed under "其他"; the grid keeps every row.
#pragma once
#include "engine/ColumnKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tyke {

class GridRowBlock;

struct ChartPoint {
    QString label;
    double value = 0;
};

struct AnalysisChartData {
    QString labelCaption;
    QString valueCaption;
    QList<ChartPoint> points;
    bool capped = false;    // the last point sums the rows beyond the cap
    double total = 0;       // of every row, for percentages

    // Kinds 0 to 9 are drawn; anything else hides the chart.
    static bool isDrawnKind(int kind) { return kind >= 0 && kind <= 9; }
    // "x,y" with exactly two whole numbers, each a column of the result.
    static std::optional<std::pair<int, int>> parseXY(const QString &chartXY, int columnCount);
    // How many categories a kind shows before the rest goes under "其他".
    static int categoryCap(int kind);
    // Rows of a result; the label text is the value as the grid shows it.
    static AnalysisChartData fromRows(const GridRowBlock &rows, const QStringList &columns, int x, int y, int cap);
    double percent(int point) const { return total == 0 ? 0 : points[point].value * 100.0 / total; }
};

} // namespace tyke
