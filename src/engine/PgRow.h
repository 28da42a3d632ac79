// One row of a result streamed from a PostgreSQL server, read in place for a
// RowView: values are converted only when asked for.
#pragma once
#include "engine/RowView.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

struct pg_result;

namespace tyke {

class PgRow {
public:
    PgRow(const pg_result *result, int row) : m_r(result), m_row(row) {}

    RowView::Type type(int i) const;
    qint64 integer(int i) const;
    double number(int i) const;
    QUtf8StringView text(int i) const;
    QByteArrayView blob(int i) const;
    QVariant value(int i) const;
    const char *columnName(int i) const;

private:
    const pg_result *m_r;
    int m_row;
    mutable std::vector<QByteArray> m_blobs;   // unescaped bytea, kept for the row's lifetime
};

// The value of one cell as a ResultSet holds it: numbers as numbers, dates as
// QDateTime, true as Jet's -1, bytea as bytes.
QVariant pgCellValue(const pg_result *r, int row, int col);
// The nearest column kind of a result column's type, for columns the translator could not type.
ColumnKind pgResultKind(const pg_result *r, int col);

} // namespace tyke
