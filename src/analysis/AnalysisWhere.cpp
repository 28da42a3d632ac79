/*
 * Builds the WHERE clause from string-table fragments: for each accepted table a closed test and
 * then its scope, and after the loop the query bar's and the date filter's conditions.
 */
#include "analysis/AnalysisWhere.h"

#include "resources/StringTable.h"

#include <QRegularExpression>

namespace tyke {

QString AnalysisWhere::none()
{
    return Str(QStringLiteral("AnalysisSql/WhereNone"));
}

bool AnalysisWhere::isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString AnalysisWhere::compose(const QStringList &tables, const ScopeFn &scope, const QString &fastCondition,
                               const QString &dateCondition)
{
    QString w;
    for (const QString &t : tables) {
        if (!isPlainName(t))
            continue;
        w += Str(QStringLiteral("AnalysisSql/ClosedTest")).arg(t);
        if (scope)
            w += scope(t);
    }
    // With every table left out, fastCondition and dateCondition are dropped too, so the result
    // stays empty.
    if (w.isEmpty())
        return none();
    return Str(QStringLiteral("AnalysisSql/WhereAll")) + w + fastCondition + dateCondition;
}

} // namespace tyke
