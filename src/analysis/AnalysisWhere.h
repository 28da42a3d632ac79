// The WHERE clause of an analysis: a "closed" test and the person's data scope for
// every table the analysis reads, then the query bar's and the date filter's conditions.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace tyke {

class AnalysisWhere {
public:
    // The scope fragment of a table (" AND (...) " or empty).
    using ScopeFn = std::function<QString(const QString &table)>;

    // "WHERE (1 = 0) ": no rows, the shape of the result only.
    static QString none();
    // With no usable table the clause stays none(). Table names that are not plain
    // names are left out: they come from stored rows and must not change the SQL.
    static QString compose(const QStringList &tables, const ScopeFn &scope, const QString &fastCondition,
                           const QString &dateCondition);
    static bool isPlainName(const QString &name);
};

} // namespace tyke
