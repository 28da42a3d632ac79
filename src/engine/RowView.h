// One row of a running statement, read in place: nothing is converted until a
// value is asked for, and then only into the form asked for. Valid only inside
// the callback that receives it.
#pragma once
#include "engine/ColumnKind.h"

#include <QByteArrayView>
#include <QString>
#include <QUtf8StringView>
#include <QVariant>

struct sqlite3_stmt;

namespace tyke {

class PgRow;

class RowView {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    RowView(sqlite3_stmt *st, int columns, const ColumnKind *kinds) : m_st(st), m_n(columns), m_kinds(kinds) {}
    // A row streamed from a PostgreSQL server.
    RowView(const PgRow *row, int columns, const ColumnKind *kinds) : m_st(nullptr), m_pg(row), m_n(columns), m_kinds(kinds) {}

    int columnCount() const { return m_n; }
    // The stored type of the value (SQLite's, before any Jet reading; on a server
    // the nearest of these to the column's type).
    Type type(int i) const;
    bool isNull(int i) const { return type(i) == Type::Null; }
    qint64 integer(int i) const;
    double number(int i) const;
    // UTF-8 as stored; points into the statement, gone at the next row.
    QUtf8StringView text(int i) const;
    QString string(int i) const { return text(i).toString(); }
    // Bytes of a blob as stored; same lifetime as text().
    QByteArrayView blob(int i) const;
    // As ResultSet holds it: dates of date columns as QDateTime, text as QString.
    QVariant value(int i) const;
    ColumnKind kind(int i) const { return m_kinds[i]; }
    // The result column's name as the statement gives it (UTF-8, no copy).
    const char *columnName(int i) const;

    // The QVariant of a stored value, as value() makes it; for rows kept in their
    // stored form and converted later. bytes points at text or blob content.
    static QVariant toVariant(Type type, qint64 integer, double number, const char *bytes, int size, ColumnKind kind);

private:
    sqlite3_stmt *m_st;
    const PgRow *m_pg = nullptr;
    int m_n;
    const ColumnKind *m_kinds;
};

} // namespace tyke
