// The statements of the built-in analyses of the member, sale and list pages,
// composed from the analysis id, the WHERE clause and the page's extra filters.
#pragma once
#include "analysis/AnalysisCaptions.h"
#include "analysis/AnalysisStatement.h"

#include <QString>

namespace tyke {

enum class TrendInterval { Year = 0, Quarter, Month, Week, Day };

struct FixedAnalysisInput {
    qint64 id = 0;
    QString where;                              // the composed WHERE clause
    TrendInterval trend = TrendInterval::Month; // trend analyses
    int warning = 0;                            // N of the warning analyses
};

class FixedAnalysisStatements {
public:
    explicit FixedAnalysisStatements(const AnalysisCaptions &captions) : m_c(captions) {}

    // Ids 100 to 112; an id the page does not know gives an empty statement.
    AnalysisStatement member(const FixedAnalysisInput &in) const;
    // Ids 200 to 209.
    AnalysisStatement sale(const FixedAnalysisInput &in) const;
    // Ids 1 and 2.
    AnalysisStatement list(const FixedAnalysisInput &in) const;
    // The commission list for a total paid given as decimal text.
    QString commission(const QString &totalText) const;

    // DatePart('m', column) and the like.
    static QString period(TrendInterval interval, const QString &dateColumn);
    // "年", "季度", "月", "周", "日".
    static QString trendWord(TrendInterval interval);
    static QString intervalCode(TrendInterval interval);

private:
    QString memberColumns(bool qualified) const;
    const AnalysisCaptions &m_c;
};

} // namespace tyke
