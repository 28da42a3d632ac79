#include "engine/ResultSet.h"

namespace tyke {

ResultSet::ResultSet(QStringList columns) : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString key = m_columns[i].toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

int ResultSet::columnIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant ResultSet::value(int r, int c) const
{
    if (r < 0 || r >= rowCount() || c < 0 || c >= columnCount())
        return {};
    return m_rows[size_t(r)][c];
}

QVariant ResultSet::value(int r, const QString &column) const
{
    return value(r, columnIndex(column));
}

QString ResultSet::text(int r, const QString &column) const
{
    const QVariant v = value(r, column);
    return v.isNull() ? QString() : v.toString();
}

qint64 ResultSet::integer(int r, const QString &column) const
{
    const QVariant v = value(r, column);
    return v.isNull() ? 0 : qint64(v.toDouble());
}

double ResultSet::number(int r, const QString &column) const
{
    const QVariant v = value(r, column);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace tyke
