// What a printed sheet is filled with: named fields (plain texts) and named
// tables (captioned columns, rows of plain texts). Nothing here is HTML: the
// renderer escapes every value it places.
#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tyke {

struct ReportColumn {
    QString caption;
    bool alignRight = false; // numbers and amounts
};

struct ReportTable {
    QList<ReportColumn> columns;
    QList<QStringList> rows; // one text per column; missing texts print empty

    void addColumn(const QString &caption, bool alignRight = false) { columns.push_back({caption, alignRight}); }
    void addRow(const QStringList &cells) { rows.push_back(cells); }
    bool isEmpty() const { return rows.isEmpty(); }
};

class ReportData {
public:
    // A field of that name; an empty text leaves out the template's section of it.
    void setField(const QString &name, const QString &text) { m_fields.insert(name, text); }
    QString field(const QString &name) const { return m_fields.value(name); }
    bool hasField(const QString &name) const { return !m_fields.value(name).isEmpty(); }
    const QHash<QString, QString> &fields() const { return m_fields; }

    void setTable(const QString &name, const ReportTable &table) { m_tables.insert(name, table); }
    const ReportTable *table(const QString &name) const
    {
        const auto it = m_tables.constFind(name);
        return it == m_tables.cend() ? nullptr : &*it;
    }

private:
    QHash<QString, QString> m_fields;
    QHash<QString, ReportTable> m_tables;
};

} // namespace tyke
