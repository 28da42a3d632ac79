// The summary footers of the built-in analyses: which column is counted or summed,
// under which caption, and the texts they show for a set of rows.
#pragma once
#include "engine/ColumnKind.h"
#include "framework/SummaryText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tyke {

class AnalysisCaptions;
class GridRowBlock;

struct FooterEntry {
    QString column;          // result column name
    SummaryKind summary = SummaryKind::Sum;
    ColumnKind valueKind = ColumnKind::Double;
    QString caption;
    bool group = false;      // also shown in the footer of every group
};

class AnalysisFooters {
public:
    // The entries of a built-in analysis ("MemberAnalysis" 100-112, "SaleAnalysis"
    // 200-209, "ListAnalysis" 1 and 2); none for other ids.
    static QList<FooterEntry> forAnalysis(const QString &module, qint64 id, const AnalysisCaptions &captions);
    // The value of one entry over the rows (all when rows is null): a count of the
    // values present, or a sum (money summed exactly in ten-thousandths).
    static double value(const FooterEntry &entry, const GridRowBlock &block, int column, const QVector<int> *rows = nullptr);
    // "合计总会员数: 4" and the like, for every entry whose column the result has.
    static QStringList texts(const QList<FooterEntry> &entries, const GridRowBlock &block, const QStringList &columns,
                             const QVector<int> *rows = nullptr, bool groupOnly = false);
    static QString text(const FooterEntry &entry, double value);
};

} // namespace tyke
