// The filter area of an analysis page: the date filter on one of the analysis's
// date fields, the query bar on one of its tables, and the trend and warning
// choices of the member and sale pages (hidden unless an analysis uses them).
#pragma once
#include "analysis/AnalysisFilterLists.h"
#include "analysis/FixedAnalysisStatements.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace tyke {

struct FrameworkContext;
class TframeDateQuery;
class TframeFastQuery;

class AnalysisFilterBar : public QWidget {
    Q_OBJECT
public:
    // periodPreset: the date filter's first choice (0 today, 2 this month).
    AnalysisFilterBar(FrameworkContext &context, int periodPreset, QWidget *parent = nullptr);

    // Rebuilt only when the text differs from the one the choices were built for.
    void setDateQuery(const QString &dateQuery);
    void setFastQuery(const QString &fastQuery);
    bool dateRowShown() const { return m_dateShown; }
    bool fastRowShown() const { return m_fastShown; }
    bool anyRowShown() const { return m_dateShown || m_fastShown; }

    // The date condition on the chosen date field, or empty.
    QString dateCondition();
    // The query bar's condition while a table is chosen, or empty.
    QString fastCondition() const;
    // The full field name of the chosen date field ("" for none).
    QString chosenDateField() const;
    QString chosenTable() const;
    // Chooses a date field by its full name; false when it is not offered.
    bool chooseDateField(const QString &fullFieldName);
    bool chooseTable(const QString &table);

    // Trend and warning choices.
    void showTrend(bool shown, bool yearAndQuarter = true);
    TrendInterval trend() const;
    void setTrend(TrendInterval interval);
    bool trendShown() const;
    // The display format shows the number in place of its 0 ("超过 0 天未消费").
    void showWarning(bool shown, const QString &format = QString(), int defaultValue = 0);
    int warning() const;
    bool warningShown() const;

    QComboBox *cmbDateField = nullptr;
    QComboBox *cmbTable = nullptr;
    TframeDateQuery *dateFrame = nullptr;
    TframeFastQuery *fastFrame = nullptr;
    QRadioButton *rbTrend[5] = {};
    QSpinBox *spnWarning = nullptr;

signals:
    // The query bar's commands: run the analysis with the new condition.
    void runRequested();

private:
    FrameworkContext &m_ctx;
    QString m_dateQuery, m_fastQuery;
    bool m_dateBuilt = false, m_fastBuilt = false;
    bool m_dateShown = false, m_fastShown = false;
    QWidget *m_dateRow = nullptr;
    QWidget *m_fastRow = nullptr;
    QWidget *m_extraRow = nullptr;
    QWidget *m_trendBox = nullptr;
    QWidget *m_warningBox = nullptr;
    QButtonGroup *m_trendGroup = nullptr;
};

} // namespace tyke
