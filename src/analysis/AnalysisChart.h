// The chart of an analysis page: one series of the kind the analysis names, drawn
// with Qt Charts from the points of its result; saved as an image or copied.
#pragma once
#include "analysis/AnalysisChartData.h"

#include <QWidget>

class QChart;
class QChartView;
class QLabel;

namespace tyke {

class AnalysisChart : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisChart(QWidget *parent = nullptr);

    // Clears the chart (no series, no title).
    void clear();
    // One series of the kind over the points, the analysis name as title. Kinds
    // outside 0 to 9 draw nothing.
    void build(const AnalysisChartData &data, int kind, const QString &title, bool threeD = false);
    // Another kind for the same points; the chart is then meant in three
    // dimensions, which is drawn flat and said so in the title.
    void setKind(int kind);
    int kind() const { return m_kind; }
    bool isThreeD() const { return m_threeD; }
    int seriesCount() const;
    QChart *chart() const;
    QChartView *view() const { return m_view; }
    const AnalysisChartData &data() const { return m_data; }

    QPixmap image() const;
    bool saveImage(const QString &file) const;
    void copyToClipboard() const;

    // Captions of the kinds 0 to 7 (the kind menu), from the string table.
    static QString kindCaption(int kind);
    static QString kindActionName(int kind);

private:
    void draw();

    QChartView *m_view = nullptr;
    AnalysisChartData m_data;
    QString m_title;
    int m_kind = -1;
    bool m_threeD = false;
};

} // namespace tyke
