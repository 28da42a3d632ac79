// What an analysis runs: one statement, or (commissions) a sum read first whose
// value completes the statement.
#pragma once
#include <QString>
#include <functional>

namespace tyke {

struct AnalysisStatement {
    QString sql;
    // When set: run first; its first value, read as money (0 when NULL), is handed
    // to withTotal as decimal text, which gives the statement to show.
    QString totalSql;
    std::function<QString(const QString &totalText)> withTotal;

    bool isEmpty() const { return sql.trimmed().isEmpty() && totalSql.isEmpty(); }
    static AnalysisStatement of(const QString &sql) { AnalysisStatement s; s.sql = sql; return s; }
};

} // namespace tyke
