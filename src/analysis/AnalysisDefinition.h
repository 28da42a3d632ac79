// One stored analysis (a row of S_Analysis) as the analysis pages hold it.
#pragma once
#include <QString>
#include <QStringList>

namespace tyke {

struct AnalysisDefinition {
    qint64 id = 0;
    qint64 parentId = 0;
    QString name;
    QString module;
    QString tableName;   // comma-separated tables the analysis reads
    int visable = 0;     // 0 grid and chart, 1 grid only, 2 chart only
    int chartType = 0;   // 0..9; anything else hides the chart
    QString chartXY;     // "x,y": result columns of labels and values
    QString dateQuery;
    QString fastQuery;
    QString myQuery;
    QString sqlScript;   // a complete statement that replaces the page's own

    bool showsGrid() const { return visable != 2; }
    bool showsChart() const { return visable != 1; }
    bool hasStoredStatement() const { return !sqlScript.trimmed().isEmpty(); }
    // The comma-separated lists, trimmed, without empty entries.
    static QStringList splitList(const QString &text);
    QStringList tables() const { return splitList(tableName); }
};

} // namespace tyke
