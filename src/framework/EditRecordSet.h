// The data set a record editor works on: one table, the rows of the list that
// opened it, and the one row being added or changed, posted as one statement.
//
// Changing a row writes only what changed: a value set equal to the one read
// (compared at the column's stored precision) is not written, so a save never
// rounds or overwrites columns the person left alone. Balance columns (stored
// value, points, stock...) are never written as a value read earlier: each is
// declared with how a change to it is written (see BalanceWrite).
#pragma once
#include "engine/ColumnKind.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tyke {

class Database;

// How a changed balance column of an existing row is written.
enum class BalanceWrite {
    // Shown, never written by this editor (another screen moves it).
    Never,
    // Moved by the difference from the value read, through relative statements;
    // other moves booked meanwhile are kept.
    Difference,
    // Written as typed, but only while the stored value is still the one read;
    // otherwise the save is refused with a message naming the column.
    RefuseIfChanged,
};

// The statements that move a balance column of row id by difference (a " GO "
// batch, NULL repaired first). difference is Money-precise for money columns.
using DifferenceSql = std::function<QString(qint64 id, const QVariant &difference)>;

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
    // Writes the pending row: INSERT, or UPDATE of the changed columns plus the
    // balance moves. Runs inside the caller's transaction when there is one.
    // False with the engine's error kept when a statement fails, or with
    // refusedField() set when a guarded balance changed since it was read.
    bool post();
    // The statement post would run for the row itself; empty when nothing is pending.
    QString postStatement() const;
    // The balance statements post would run after it (" GO " batch).
    QString balanceStatements() const;
    // After a refused post: the guarded balance column whose stored value changed
    // since it was read, or the table name when the row itself is gone. Empty after
    // an engine failure.
    const QString &refusedField() const { return m_refusedField; }
    // The value the refused column holds now.
    const QVariant &refusedStoredValue() const { return m_refusedNow; }
    // Reads the rows again from the table by the given statement's keys.
    bool reopen(const QString &keysStatement);

    QVariant value(const QString &field) const;
    // The value as read when the row was started (edit); null for a new row.
    QVariant loadedValue(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    // Drops a pending change: the column keeps the value read.
    void keepLoaded(const QString &field);
    bool isChanged(const QString &field) const { return m_changed.contains(field.toLower()); }
    bool isModified() const { return !m_changed.isEmpty(); }

    // Declares a balance column and how a change to it is written on an existing
    // row. A new row writes balances as typed (its opening values). Without a
    // writer, Difference uses a NULL-repaired relative UPDATE of this table.
    void setBalance(const QString &field, BalanceWrite how, DifferenceSql writer = {});
    bool isBalance(const QString &field) const { return m_balances.contains(field.toLower()); }

    // Everything a failed save must put back (state, rows, values, pending changes).
    struct Snapshot {
        State state = State::Browse;
        QList<qint64> keys;
        int pos = -1;
        QVariantMap values;
        QVariantMap loaded;
        QMap<QString, QString> changed;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &s);

    // A value as a Jet literal for the column's kind.
    static QString literal(const QVariant &value, ColumnKind kind);
    // Whether two values are the same once stored in a column of that kind
    // (money to four places, NULL and an empty text alike).
    static bool sameStored(const QVariant &a, const QVariant &b, ColumnKind kind);
    // The difference now - before for a column of that kind (Money-exact for money).
    static QVariant difference(const QVariant &now, const QVariant &before, ColumnKind kind);
    // A NULL-repaired relative move of table.column on row id by difference.
    static QString relativeChangeSql(const QString &table, const QString &column, ColumnKind kind, qint64 id,
                                     const QVariant &difference);

private:
    struct Balance {
        BalanceWrite how = BalanceWrite::Never;
        DifferenceSql writer;
    };
    ColumnKind kindOf(const QString &field) const;
    bool guardedBalancesUnchanged();

    Database &m_db;
    QString m_table;
    State m_state = State::Browse;
    QList<qint64> m_keys;
    int m_pos = -1;
    QVariantMap m_values;             // lower-cased field -> value
    QVariantMap m_loaded;             // lower-cased field -> value as read
    QMap<QString, QString> m_changed; // lower-cased field -> field as written
    QHash<QString, Balance> m_balances; // lower-cased field
    QString m_refusedField;
    QVariant m_refusedNow;
};

} // namespace tyke
