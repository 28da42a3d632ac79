/*
 * Reads cells of a libpq result, which arrive as text, and turns them into Qt values according to
 * the column's type oid. There are two routes: pgCellValue converts a whole cell into a QVariant,
 * while the PgRow accessors read one cell in place as the type the caller asks for. PgRow::value
 * joins the two by handing over to pgCellValue. Both routes test for null first and turn a boolean
 * into -1 or 0, so they agree on those cells. The views returned by text and blob mostly point
 * into the result itself, so it must outlive them.
 */
#include "engine/PgRow.h"

#include "engine/JetDate.h"

#include <QDateTime>
#include <libpq-fe.h>

namespace tyke {

namespace {

// Type oids of the values the studio's statements return.
enum : Oid {
    // Built-in types have fixed oids in PostgreSQL. A type not listed here falls to the default
    // branches and is handled as text.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kTimestamp = 1114, kDate = 1082, kNumeric = 1700,
};

QVariant dateValue(const char *v, int n)
{
    // The server writes "YYYY-MM-DD HH:MM:SS" (DateStyle ISO): read the digits directly.
    auto num = [&](int at, int len) {
        // Builds the number digit by digit, so "2024" goes 2, 20, 202, 2024. Digits are not
        // checked here; only the length and separators are tested before the call.
        int x = 0;
        for (int k = at; k < at + len; ++k)
            x = x * 10 + (v[k] - '0');
        return x;
    };
    if (n == 19 && v[4] == '-' && v[7] == '-' && v[10] == ' ' && v[13] == ':' && v[16] == ':')
        return QVariant(QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(num(11, 2), num(14, 2), num(17, 2))));
    if (n == 10 && v[4] == '-' && v[7] == '-')
        return QVariant(QDateTime(QDate(num(0, 4), num(5, 2), num(8, 2)), QTime(0, 0)));
    // Other shapes, such as a time with fractional seconds, go to the general parser; what that
    // rejects is kept as text rather than lost.
    if (auto t = jetdate::parse(QString::fromLatin1(v, n)))
        return QVariant(*t);
    return QVariant(QString::fromLatin1(v, n));
}

QByteArray unescaped(const char *v)
{
    size_t len = 0;
    // libpq allocates this buffer, so the bytes are copied out and it is released with PQfreemem.
    unsigned char *b = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &len);
    QByteArray out(reinterpret_cast<const char *>(b), qsizetype(len));
    PQfreemem(b);
    return out;
}

} // namespace

QVariant pgCellValue(const pg_result *r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char *v = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qlonglong(QByteArrayView(v, n).toLongLong()));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArrayView(v, n).toDouble());
    case kBool:
        return QVariant(qlonglong(v[0] == 't' ? -1 : 0));
    case kTimestamp:
    case kDate:
        return dateValue(v, n);
    case kBytea:
        return QVariant(unescaped(v));
    default:
        return QVariant(QString::fromUtf8(v, n));
    }
}

// Looks only at the column's type, so it also works for a result without rows.
ColumnKind pgResultKind(const pg_result *r, int col)
{
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return ColumnKind::Integer;
    case kFloat4:
    case kFloat8:
        return ColumnKind::Double;
    case kNumeric:
        return ColumnKind::Money;
    case kTimestamp:
    case kDate:
        return ColumnKind::Date;
    case kBytea:
        return ColumnKind::Blob;
    default:
        return ColumnKind::Text;
    }
}

RowView::Type PgRow::type(int i) const
{
    // The column's oid says nothing about a single cell, so null has to be tested before the
    // switch.
    if (PQgetisnull(m_r, m_row, i))
        return RowView::Type::Null;
    switch (PQftype(m_r, i)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool:
        return RowView::Type::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return RowView::Type::Real;
    case kBytea:
        return RowView::Type::Blob;
    default:
        return RowView::Type::Text;   // dates too: stored as text on SQLite
    }
}

qint64 PgRow::integer(int i) const
{
    // Null reads as 0 here; only type() tells it apart from a stored zero.
    if (PQgetisnull(m_r, m_row, i))
        return 0;
    const char *v = PQgetvalue(m_r, m_row, i);
    switch (PQftype(m_r, i)) {
    case kBool:
        return v[0] == 't' ? -1 : 0;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QByteArrayView(v, PQgetlength(m_r, m_row, i)).toLongLong();
    default:
        // As SQLite reads a number out of other values: its whole part.
        return qint64(QByteArrayView(v, PQgetlength(m_r, m_row, i)).toDouble());
    }
}

double PgRow::number(int i) const
{
    if (PQgetisnull(m_r, m_row, i))
        return 0.0;
    if (PQftype(m_r, i) == kBool)
        return PQgetvalue(m_r, m_row, i)[0] == 't' ? -1.0 : 0.0;
    return QByteArrayView(PQgetvalue(m_r, m_row, i), PQgetlength(m_r, m_row, i)).toDouble();
}

QUtf8StringView PgRow::text(int i) const
{
    // A null cell gives a null view, an empty string an empty view that is not null.
    if (PQgetisnull(m_r, m_row, i))
        return QUtf8StringView();
    if (PQftype(m_r, i) == kBool)
        return PQgetvalue(m_r, m_row, i)[0] == 't' ? QUtf8StringView("-1") : QUtf8StringView("0");
    return QUtf8StringView(PQgetvalue(m_r, m_row, i), PQgetlength(m_r, m_row, i));
}

QByteArrayView PgRow::blob(int i) const
{
    if (PQgetisnull(m_r, m_row, i))
        return QByteArrayView();
    if (PQftype(m_r, i) != kBytea)
        return QByteArrayView(PQgetvalue(m_r, m_row, i), PQgetlength(m_r, m_row, i));
    // Growing the vector moves the QByteArray objects but not their heap data, so views handed out
    // earlier for this row stay valid.
    m_blobs.push_back(unescaped(PQgetvalue(m_r, m_row, i)));
    return QByteArrayView(m_blobs.back());
}

QVariant PgRow::value(int i) const
{
    return pgCellValue(m_r, m_row, i);
}

const char *PgRow::columnName(int i) const
{
    const char *n = PQfname(m_r, i);
    // PQfname returns null for a column number out of range.
    return n ? n : "";
}

} // namespace tyke
