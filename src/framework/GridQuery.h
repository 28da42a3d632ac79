// The parts of a list statement the list model needs to page, sort and filter in SQL.
#pragma once
#include <QString>

namespace tyke {

struct GridQuery {
    // The column list between SELECT and FROM ("*", "U_Sale.Sales AS [销售], U_SaleP.*").
    QString selectList = QStringLiteral("*");
    // Everything after FROM up to and including the WHERE clause and its conditions,
    // without ORDER BY ("U_Member WHERE (1 = 1)  AND (Closed = 0)").
    QString source;
    // The default ORDER BY list, without the keyword ("ID", "CreateDate DESC").
    QString order;
    // SQL expression of the unique row key ("ID", "U_SaleP.ID"); empty when the
    // statement has none: its rows are then read in one streamed pass.
    QString keyExpression;
    // Result column that carries the key.
    QString keyField = QStringLiteral("ID");

    bool isEmpty() const { return source.trimmed().isEmpty(); }

    // A complete statement of its own (analyses, computed lists): wrapped so that
    // filters and sorting still run in SQL.
    static GridQuery fromStatement(const QString &statement)
    {
        GridQuery q;
        q.source = QStringLiteral("(") + statement + QStringLiteral(") AS GridSource WHERE (1 = 1) ");
        q.keyField.clear();
        return q;
    }
};

} // namespace tyke
