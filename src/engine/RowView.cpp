#include "engine/RowView.h"

#include "engine/JetDate.h"
#include "engine/PgRow.h"

#include <QByteArray>
#include <sqlite3.h>

namespace tyke {

RowView::Type RowView::type(int i) const
{
    if (m_pg)
        return m_pg->type(i);
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_NULL:
        return Type::Null;
    case SQLITE_INTEGER:
        return Type::Integer;
    case SQLITE_FLOAT:
        return Type::Real;
    case SQLITE_BLOB:
        return Type::Blob;
    default:
        return Type::Text;
    }
}

qint64 RowView::integer(int i) const
{
    if (m_pg)
        return m_pg->integer(i);
    return sqlite3_column_int64(m_st, i);
}

double RowView::number(int i) const
{
    if (m_pg)
        return m_pg->number(i);
    return sqlite3_column_double(m_st, i);
}

QUtf8StringView RowView::text(int i) const
{
    if (m_pg)
        return m_pg->text(i);
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
    if (!p)
        return QUtf8StringView();
    return QUtf8StringView(p, sqlite3_column_bytes(m_st, i));
}

const char *RowView::columnName(int i) const
{
    if (m_pg)
        return m_pg->columnName(i);
    const char *n = sqlite3_column_name(m_st, i);
    return n ? n : "";
}

QByteArrayView RowView::blob(int i) const
{
    if (m_pg)
        return m_pg->blob(i);
    const void *p = sqlite3_column_blob(m_st, i);
    if (!p)
        return QByteArrayView();
    return QByteArrayView(static_cast<const char *>(p), sqlite3_column_bytes(m_st, i));
}

QVariant RowView::toVariant(Type type, qint64 integer, double number, const char *bytes, int size, ColumnKind kind)
{
    switch (type) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return QVariant(qlonglong(integer));
    case Type::Real:
        return QVariant(number);
    case Type::Blob:
        return QVariant(QByteArray(bytes, size));
    case Type::Text:
        break;
    }
    // UTF-8 as stored: no UTF-16 copy inside SQLite before ours.
    QString s = QString::fromUtf8(bytes, size);
    if (kind == ColumnKind::Date) {
        if (auto t = jetdate::parse(s))
            return QVariant(*t);
    }
    return QVariant(std::move(s));
}

QVariant RowView::value(int i) const
{
    if (m_pg)
        return m_pg->value(i);
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_st, i));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(m_st, i);
        return toVariant(Type::Blob, 0, 0, static_cast<const char *>(p), sqlite3_column_bytes(m_st, i), m_kinds[i]);
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
        return toVariant(Type::Text, 0, 0, p, sqlite3_column_bytes(m_st, i), m_kinds[i]);
    }
    }
}

} // namespace tyke
