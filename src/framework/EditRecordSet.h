// The data set a record editor works on: one table, the rows of the list that
// opened it, and the one row being added or changed, posted as one statement.
#pragma once
#include "engine/ColumnKind.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace tyke {

class Database;

class EditRecordSet {
public:
    enum class State { Browse, Insert, Edit };

    EditRecordSet(Database &db, QString table);

    const QString &table() const { return m_table; }
    Database &database() { return m_db; }
    State state() const { return m_state; }

    // The rows the editor may walk (the list's keys, in list order) and the current one.
    void setRows(const QList<qint64> &keys, int current);
    const QList<qint64> &rows() const { return m_keys; }
    int position() const { return m_pos; }
    qint64 currentKey() const { return m_pos >= 0 && m_pos < m_keys.size() ? m_keys[m_pos] : 0; }
    bool next();
    void last() { m_pos = int(m_keys.size()) - 1; }

    // A new, empty row (not written until post).
    void append();
    // Reads the current row for changing; false when it cannot be read.
    bool edit();
    // Drops an unposted new row or unposted changes.
    void cancel();
    // Writes the pending row (INSERT or UPDATE of the changed columns); false with
    // the engine's error kept when the statement fails.
    bool post();
    // The statement post would run; empty when nothing is pending.
    QString postStatement() const;
    // Reads the rows again from the table by the given statement's keys.
    bool reopen(const QString &keysStatement);

    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    bool isModified() const { return !m_changed.isEmpty(); }

    // A value as a Jet literal for the column's kind.
    static QString literal(const QVariant &value, ColumnKind kind);

private:
    Database &m_db;
    QString m_table;
    State m_state = State::Browse;
    QList<qint64> m_keys;
    int m_pos = -1;
    QVariantMap m_values;  // lower-cased field -> value
    QMap<QString, QString> m_changed; // lower-cased field -> field as written
};

} // namespace tyke
