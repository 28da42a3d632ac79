/*
 * Draws one series of AnalysisChartData as bars, lines, areas, points, a pie or a donut, chosen by
 * a kind number. build stores data, title and kind, setKind changes the kind alone, and both then
 * call draw, which makes a whole new QChart and swaps it into the view. The hover handlers look
 * points up in m_data by index, so the data has to stay in step with the chart on show. Pictures
 * are grabs of the view widget.
 */
#include "analysis/AnalysisChart.h"

#include "framework/NiceAxisScale.h"
#include "resources/StringTable.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace tyke {

namespace {
QString t(const char *key) { return Str(QStringLiteral("Analysis/") + QLatin1String(key)); }

// Value labels only while they do not crowd each other.
constexpr int kLabelledPoints = 12;

QString percentText(double percent) { return QString::number(percent, 'f', 1) + QLatin1Char('%'); }
} // namespace

AnalysisChart::AnalysisChart(QWidget *parent) : QWidget(parent)
{
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(40, 40);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_view);
    // Comes last because it works on m_view; it also replaces the chart the view made for itself.
    clear();
}

QChart *AnalysisChart::chart() const { return m_view->chart(); }

int AnalysisChart::seriesCount() const { return int(chart()->series().size()); }

QString AnalysisChart::kindActionName(int kind)
{
    // The position in this array is the kind number that draw tests, so the order is fixed. Any
    // other kind, such as the -1 set by clear, gives an empty name. Kinds 8 and 9, the lying line
    // and area in draw, have no name here either.
    static const char *names[] = {"actLine", "actBar", "actHorizBar", "actArea", "actPoint", "actPie", "actFastLine", "actDonut"};
    return kind >= 0 && kind < 8 ? QLatin1String(names[kind]) : QString();
}

QString AnalysisChart::kindCaption(int kind)
{
    const QString name = kindActionName(kind);
    return name.isEmpty() ? QString() : Str(QStringLiteral("Analysis/") + name);
}

void AnalysisChart::clear()
{
    m_data = {};
    m_title.clear();
    m_kind = -1;
    m_threeD = false;
    auto *c = new QChart;
    c->legend()->hide();
    // setChart gives up ownership of the previous chart, so it is fetched before the swap and
    // deleted after it. Deleting it first would leave the view holding a dead chart.
    QChart *old = m_view->chart();
    m_view->setChart(c);
    delete old;
}

void AnalysisChart::build(const AnalysisChartData &data, int kind, const QString &title, bool threeD)
{
    // The data is kept as well as drawn, so that setKind can redraw it later without the caller.
    m_data = data;
    m_title = title;
    m_kind = kind;
    m_threeD = threeD;
    draw();
}

void AnalysisChart::setKind(int kind)
{
    // A drawn chart holds exactly one series, an area included. A count of 0 means that nothing is
    // on show, after clear or with no points, so there is nothing to redraw.
    if (kind == m_kind || seriesCount() != 1)
        return;
    m_kind = kind;
    m_threeD = true;
    draw();
}

void AnalysisChart::draw()
{
    auto *c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    // Kind 0 is the three-dimensional line, and a changed kind asks for three
    // dimensions too; Qt Charts draws in the plane, and the title says so.
    const bool flatNote = m_kind == 0 || m_threeD;
    c->setTitle(m_title.isEmpty() ? QString() : m_title + (flatNote ? t("Flat3D") : QString()));
    QFont f = c->titleFont();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    c->setTitleFont(f);
    c->legend()->hide();
    // A chart with at most a title still replaces the old one, so outdated data does not stay
    // visible. Returning here also protects labels.first() and labels.last() below, which need at
    // least one label.
    if (!AnalysisChartData::isDrawnKind(m_kind) || m_data.points.isEmpty()) {
        QChart *old = m_view->chart();
        m_view->setChart(c);
        delete old;
        return;
    }
    const QList<ChartPoint> &pts = m_data.points;
    QStringList labels;
    // Starting at 0 keeps zero inside the range: values 40 and 55 give 0 to 55, values -3 and 8
    // give -3 to 8.
    double lo = 0, hi = 0;
    QHash<QString, int> seen;
    for (const ChartPoint &p : pts) {
        QString label = p.label.isEmpty() ? QStringLiteral("—") : p.label;
        // A category axis keeps one of equal labels; invisible marks keep them apart.
        const int n = seen[label]++;
        // The first "A" stays as it is, the second gets one zero-width space and the third two.
        // Empty labels share the dash and are told apart in the same way.
        if (n > 0)
            label += QString(n, QChar(0x200B));
        labels << label;
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    const bool horizontal = m_kind == 2 || m_kind == 8 || m_kind == 9;
    // Each hover handler holds a copy of this lambda, which reads m_data when the mouse arrives.
    // The range test catches positions that round to no point. The text uses the point's own
    // label, without the invisible marks or the dash.
    auto tooltip = [this](int i, bool on) {
        if (!on || i < 0 || i >= m_data.points.size()) {
            QToolTip::hideText();
            return;
        }
        const ChartPoint &p = m_data.points[i];
        QToolTip::showText(QCursor::pos(), p.label + QStringLiteral("\n") + m_data.valueCaption + QStringLiteral(": ")
                                               + QString::number(p.value, 'f', 2) + QStringLiteral(" (") + percentText(m_data.percent(i)) + QLatin1Char(')'));
    };

    if (m_kind == 5 || m_kind == 7) {
        auto *pie = new QPieSeries;
        for (int i = 0; i < pts.size(); ++i) {
            // A share of a whole cannot be negative.
            QPieSlice *s = pie->append(labels[i], std::max(0.0, pts[i].value));
            s->setLabel(labels[i] + QLatin1Char(' ') + percentText(m_data.percent(i)));
            // Thin slices are named in the legend only; their labels would overlap.
            s->setLabelVisible(m_data.percent(i) >= 4.0);
            connect(s, &QPieSlice::hovered, this, [tooltip, i, s](bool on) {
                s->setExploded(on);
                tooltip(i, on);
            });
        }
        pie->setPieSize(0.7);
        // Both sizes are relative to the same chart area, so 0.35 against 0.7 makes the hole half
        // as wide as the donut.
        if (m_kind == 7)
            pie->setHoleSize(0.35);
        c->addSeries(pie);
        c->legend()->setVisible(true);
        c->legend()->setAlignment(Qt::AlignRight);
    } else {
        auto *cats = new QBarCategoryAxis;
        cats->append(labels);
        auto *values = new QValueAxis;
        NiceAxisScale::compute(lo, hi).applyTo(values);
        values->setTitleText(m_data.valueCaption);
        cats->setTitleText(m_data.labelCaption);
        // Labels along the bottom are slanted from 13 points on; on a lying chart they stand below
        // each other and need no slant.
        if (pts.size() > kLabelledPoints && !horizontal)
            cats->setLabelsAngle(-45);
        // Lying down, the first row reads at the top, as in the grid.
        cats->setReverse(horizontal);
        c->addAxis(cats, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        c->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        QAbstractSeries *series = nullptr;
        if (m_kind == 1 || m_kind == 2) {
            auto *set = new QBarSet(m_data.valueCaption);
            for (const ChartPoint &p : pts)
                *set << p.value;
            QAbstractBarSeries *bars = m_kind == 1 ? static_cast<QAbstractBarSeries *>(new QBarSeries)
                                                   : static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries);
            bars->append(set);
            bars->setLabelsVisible(pts.size() <= kLabelledPoints);
            bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
            bars->setLabelsFormat(QStringLiteral("@value"));
            // The signal gives the state first and the index second, the reverse of tooltip. The
            // index fits m_data because the set holds one value per point in the same order.
            connect(set, &QBarSet::hovered, this, [tooltip](bool on, int i) { tooltip(i, on); });
            series = bars;
        } else {
            // The index serves as the category position. Point 3 with value 8 lies at (3, 8), or
            // at (8, 3) when the chart is horizontal.
            auto point = [horizontal](int i, double v) { return horizontal ? QPointF(v, i) : QPointF(i, v); };
            if (m_kind == 4) {
                auto *scatter = new QScatterSeries;
                scatter->setMarkerSize(11);
                for (int i = 0; i < pts.size(); ++i)
                    scatter->append(point(i, pts[i].value));
                connect(scatter, &QXYSeries::hovered, this, [tooltip, horizontal](const QPointF &p, bool on) {
                    tooltip(int(std::lround(horizontal ? p.y() : p.x())), on);
                });
                series = scatter;
            } else {
                auto *line = new QLineSeries;
                for (int i = 0; i < pts.size(); ++i)
                    line->append(point(i, pts[i].value));
                // The signal carries a position, not an index, so the category coordinate is
                // rounded: hovering at 2.4 shows point 2, at 2.6 point 3.
                connect(line, &QXYSeries::hovered, this, [tooltip, horizontal](const QPointF &p, bool on) {
                    tooltip(int(std::lround(horizontal ? p.y() : p.x())), on);
                });
                if (m_kind == 3 || m_kind == 9) {
                    // The lower edge runs along value 0 and goes through the same helper, so on a
                    // lying area it becomes the vertical zero line.
                    auto *base = new QLineSeries;
                    for (int i = 0; i < pts.size(); ++i)
                        base->append(point(i, 0));
                    auto *area = new QAreaSeries(line, base);
                    // The theme's first colour, see-through so the grid lines show.
                    area->setColor(QColor(0x20, 0x9f, 0xdf, 170));
                    area->setBorderColor(QColor(0x16, 0x6f, 0x9c));
                    series = area;
                } else {
                    line->setPointsVisible(m_kind == 0 || m_kind == 8);
                    QPen pen = line->pen();
                    pen.setWidthF(m_kind == 6 ? 1.5 : 2.5);
                    line->setPen(pen);
                    line->setPointLabelsVisible(pts.size() <= kLabelledPoints);
                    // The value is the x coordinate when lying down; the other placeholder would
                    // print the row index.
                    line->setPointLabelsFormat(horizontal ? QStringLiteral("@xPoint") : QStringLiteral("@yPoint"));
                    line->setPointLabelsClipping(false);
                    series = line;
                }
            }
        }
        // The series and both axes have to belong to the chart before attachAxis can link them.
        c->addSeries(series);
        series->attachAxis(cats);
        series->attachAxis(values);
        // Categories are spaced by index on line, area and point kinds.
        if (!qobject_cast<QAbstractBarSeries *>(series))
            cats->setRange(labels.first(), labels.last());
    }
    QChart *old = m_view->chart();
    m_view->setChart(c);
    delete old;
}

QPixmap AnalysisChart::image() const
{
    // Takes the view as it appears now, so the picture's size follows the widget's size on screen.
    return m_view->grab();
}

bool AnalysisChart::saveImage(const QString &file) const
{
    // Qt picks the format from the file name's suffix; an unsupported suffix or a failed write
    // gives false.
    return image().save(file);
}

void AnalysisChart::copyToClipboard() const
{
    QApplication::clipboard()->setPixmap(image());
}

} // namespace tyke
