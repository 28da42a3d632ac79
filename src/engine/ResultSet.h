// A fully read result of one SELECT: column names and rows of values.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

namespace tyke {

class ResultSet {
public:
    using Row = QVector<QVariant>;

    ResultSet() = default;
    explicit ResultSet(QStringList columns);

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Column names are matched without regard to ASCII case, as Jet does; -1 when absent.
    int columnIndex(const QString &name) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const Row &row(int r) const { return m_rows[size_t(r)]; }
    QVariant value(int r, int c) const;
    QVariant value(int r, const QString &column) const;
    // Convenience readers with Jet's loose conversions; NULL reads as the empty value.
    QString text(int r, const QString &column) const;
    qint64 integer(int r, const QString &column) const;
    double number(int r, const QString &column) const;

    void appendRow(Row row) { m_rows.push_back(std::move(row)); }
    std::vector<Row> &rows() { return m_rows; }
    const std::vector<Row> &rows() const { return m_rows; }

private:
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-cased name -> column
    std::vector<Row> m_rows;
};

} // namespace tyke
