/*
 * Holds one table row in memory while it is added or changed, and writes it back in one
 * transaction. append() or edit() starts a row, setValue() records what differs, and post() writes
 * it or cancel() drops it. The field maps are keyed by lower-cased name: m_loaded is the baseline
 * for comparison, and m_changed decides what is written. Changed balance columns of an existing
 * row are either moved by separate relative statements or guarded by a second read and a WHERE
 * condition.
 */
#include "framework/EditRecordSet.h"

#include "engine/Database.h"
#include "engine/JetDate.h"
#include "engine/Money.h"
#include "engine/SqlText.h"
#include "resources/StringTable.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace tyke {

EditRecordSet::EditRecordSet(Database &db, QString table) : m_db(db), m_table(std::move(table)) {}

void EditRecordSet::setRows(const QList<qint64> &keys, int current)
{
    m_keys = keys;
    // An empty list gives -1, for which currentKey() returns 0. Otherwise the position is forced
    // into range: with three keys, 7 becomes 2.
    m_pos = keys.isEmpty() ? -1 : std::clamp(current, 0, int(keys.size()) - 1);
}

bool EditRecordSet::next()
{
    if (m_pos + 1 >= m_keys.size())
        return false;
    ++m_pos;
    return true;
}

// The key list and position stay as they are; the new row's key joins them only once post()
// succeeds. Balance declarations also survive from row to row.
void EditRecordSet::append()
{
    m_values.clear();
    m_loaded.clear();
    m_changed.clear();
    m_refusedField.clear();
    m_state = State::Insert;
}

bool EditRecordSet::edit()
{
    // The old values go before the read, but the state changes only after it succeeds. When edit()
    // returns false there are no values left, and the state is what it was before.
    m_values.clear();
    m_loaded.clear();
    m_changed.clear();
    m_refusedField.clear();
    if (currentKey() <= 0)
        return false;
    ResultSet rs;
    if (!m_db.connection().select(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ID = ")
                                      + QString::number(currentKey()), rs)
        || rs.isEmpty())
        return false;
    // Lower-casing the column names here lets value() and setValue() find a field however the
    // caller spells it.
    for (int c = 0; c < rs.columnCount(); ++c)
        m_values.insert(rs.columns()[c].toLower(), rs.value(0, c));
    m_loaded = m_values;
    m_state = State::Edit;
    return true;
}

void EditRecordSet::cancel()
{
    m_values.clear();
    m_loaded.clear();
    m_changed.clear();
    m_state = State::Browse;
}

QVariant EditRecordSet::value(const QString &field) const
{
    return m_values.value(field.toLower());
}

QVariant EditRecordSet::loadedValue(const QString &field) const
{
    return m_loaded.value(field.toLower());
}

ColumnKind EditRecordSet::kindOf(const QString &field) const
{
    return m_db.connection().columnKind(m_table, field);
}

void EditRecordSet::setValue(const QString &field, const QVariant &value)
{
    const QString key = field.toLower();
    // Only an existing row has a baseline. For a new row each value set is recorded as a change,
    // even a null one.
    if (m_state == State::Edit) {
        const auto b = m_balances.constFind(key);
        // A balance this editor only shows keeps what is stored, whatever the form holds.
        if (b != m_balances.cend() && b->how == BalanceWrite::Never)
            return;
        // Setting a field back to what was read withdraws its pending change: read 5, set 7, then
        // set 5 leaves nothing to write.
        if (sameStored(value, m_loaded.value(key), kindOf(field))) {
            keepLoaded(field);
            return;
        }
    }
    m_values.insert(key, value);
    // The caller's spelling is kept because the SQL text uses it as the column name.
    m_changed.insert(key, field);
}

// On a new row this only stops the column from being written; the value set earlier stays visible
// through value().
void EditRecordSet::keepLoaded(const QString &field)
{
    const QString key = field.toLower();
    m_changed.remove(key);
    if (m_state == State::Edit)
        m_values.insert(key, m_loaded.value(key));
}

void EditRecordSet::setBalance(const QString &field, BalanceWrite how, DifferenceSql writer)
{
    m_balances.insert(field.toLower(), Balance{how, std::move(writer)});
    // A change recorded before the declaration would otherwise still be pending, since setValue()
    // tests for Never only when it is called.
    if (how == BalanceWrite::Never && m_state == State::Edit)
        keepLoaded(field);
}

// post() clears the pending changes once its own commit succeeds. If a surrounding transaction
// fails later, a snapshot taken before post() is what brings them back. Balance declarations and
// the refused field are not part of it.
EditRecordSet::Snapshot EditRecordSet::snapshot() const
{
    return Snapshot{m_state, m_keys, m_pos, m_values, m_loaded, m_changed};
}

void EditRecordSet::restore(const Snapshot &s)
{
    m_state = s.state;
    m_keys = s.keys;
    m_pos = s.pos;
    m_values = s.values;
    m_loaded = s.loaded;
    m_changed = s.changed;
}

namespace {

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Brings dates to one type so that a plain date equals the same day at midnight. Text is tried as
// an ISO date and time first, then as a date; anything else comes back invalid.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid())
        t = QDate::fromString(s, Qt::ISODate).startOfDay();
    return t;
}

bool truthy(const QVariant &v)
{
    // Null counts as false, so for a flag column NULL and 0 compare as equal.
    if (isNullValue(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() != 0.0;
}

} // namespace

bool EditRecordSet::sameStored(const QVariant &a, const QVariant &b, ColumnKind kind)
{
    // For money, integer and double columns, NULL and 0 differ: typing 0 over a NULL is a change
    // and gets written.
    const bool na = isNullValue(a), nb = isNullValue(b);
    switch (kind) {
    case ColumnKind::Flag:
        return truthy(a) == truthy(b);
    case ColumnKind::Money:
        return na == nb && Money::fromVariant(a) == Money::fromVariant(b);
    case ColumnKind::Integer:
        return na == nb && (na || a.toLongLong() == b.toLongLong());
    case ColumnKind::Double:
        return na == nb && (na || a.toDouble() == b.toDouble());
    case ColumnKind::Date: {
        const QDateTime ta = na ? QDateTime() : asDateTime(a), tb = nb ? QDateTime() : asDateTime(b);
        return ta.isValid() == tb.isValid() && (!ta.isValid() || ta == tb);
    }
    case ColumnKind::Blob:
        return a.toByteArray() == b.toByteArray();
    default:
        // NULL and an empty text are the same to the person.
        return (na ? QString() : a.toString()) == (nb ? QString() : b.toString());
    }
}

QVariant EditRecordSet::difference(const QVariant &now, const QVariant &before, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Money:
        // Subtracting as Money before converting avoids binary residue: 10.10 - 10.00 gives 0.1,
        // where doubles would give 0.09999999999999964.
        return (Money::fromVariant(now) - Money::fromVariant(before)).toDouble();
    case ColumnKind::Integer:
        // Integer subtraction stays exact for values too large for a double to hold exactly.
        return now.toLongLong() - before.toLongLong();
    default:
        return now.toDouble() - before.toDouble();
    }
}

// Splits the difference into a sign and a positive amount, because the template takes them
// separately: -3 becomes "-" and "3". A zero difference gives empty text, so no statement is run
// for it.
QString EditRecordSet::relativeChangeSql(const QString &table, const QString &column, ColumnKind kind, qint64 id,
                                         const QVariant &difference)
{
    QString amount;
    bool negative = false;
    switch (kind) {
    case ColumnKind::Money: {
        const Money m = Money::fromVariant(difference);
        if (m.isZero())
            return QString();
        negative = m.isNegative();
        amount = m.abs().toSqlText();
        break;
    }
    case ColumnKind::Integer: {
        const qint64 n = difference.toLongLong();
        if (n == 0)
            return QString();
        negative = n < 0;
        amount = QString::number(negative ? -n : n);
        break;
    }
    // As an example of the rounding below, 0.3 - 0.1 is held as 0.19999999999999998 and is written
    // as 0.2.
    default: {
        const double d = difference.toDouble();
        if (d == 0.0 || std::isnan(d))
            return QString();
        negative = d < 0;
        // Fifteen digits: what a subtraction of two typed values really holds.
        amount = QString::number(std::fabs(d), 'g', 15);
        break;
    }
    }
    const QString rowId = QString::number(id);
    // The repair has to come first, because adding an amount to NULL in SQL leaves NULL and the
    // move would be lost.
    return Str(QStringLiteral("FrameworkSql/BalanceRepairSql")).arg(table, column, rowId) + QStringLiteral(" GO ")
        + Str(QStringLiteral("FrameworkSql/BalanceChangeSql"))
              .arg(table, column, negative ? QStringLiteral("-") : QStringLiteral("+"), amount, rowId)
        + QStringLiteral(" GO ");
}

QString EditRecordSet::literal(const QVariant &value, ColumnKind kind)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (kind) {
    case ColumnKind::Money:
        return Money::fromVariant(value).toSqlText();
    case ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case ColumnKind::Double:
        // Seventeen significant digits are enough to read back exactly the same double.
        return QString::number(value.toDouble(), 'g', 17);
    case ColumnKind::Flag:
        // Jet stores true as -1.
        return value.toBool() || value.toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnKind::Date: {
        // A plain date is written with a midnight time: 2024-03-05 becomes #2024-03-05 00:00:00#.
        const QDateTime t = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (t.isValid())
            return QLatin1Char('#') + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#');
        // Text that does not convert to a date is passed on quoted, and blank text becomes NULL.
        const QString s = value.toString().trimmed();
        return s.isEmpty() ? QStringLiteral("NULL") : sql::quote(s);
    }
    default:
        if (value.typeId() == QMetaType::QDateTime)
            return sql::quote(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return sql::quote(value.toString());
    }
}

QString EditRecordSet::postStatement() const
{
    if (m_state == State::Browse || m_changed.isEmpty())
        return QString();
    QStringList names, values, sets, guards;
    // names and values grow in the same step, which keeps each column paired with its literal. The
    // map's order makes the columns follow their lower-cased names.
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const QString name = it.value();
        const ColumnKind kind = kindOf(name);
        const QString lit = literal(m_values.value(it.key()), kind);
        names << QLatin1Char('[') + name + QLatin1Char(']');
        values << lit;
        if (m_state != State::Edit) {
            continue;
        }
        const auto b = m_balances.constFind(it.key());
        if (b != m_balances.cend() && b->how == BalanceWrite::Difference)
            continue; // moved by balanceStatements()
        sets << QLatin1Char('[') + name + QStringLiteral("] = ") + lit;
        if (b != m_balances.cend() && b->how == BalanceWrite::RefuseIfChanged) {
            // The guard puts the value read into the WHERE clause: a balance read as 5 and typed
            // as 8 gives SET [x] = 8 with AND [x] = 5. NULL needs IS NULL, since "= NULL" matches
            // no row.
            const QVariant was = m_loaded.value(it.key());
            guards << (isNullValue(was) ? QLatin1Char('[') + name + QStringLiteral("] IS NULL")
                                        : QLatin1Char('[') + name + QStringLiteral("] = ") + literal(was, kind));
        }
    }
    if (m_state == State::Insert)
        return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Reached when only Difference balances changed; their statements then do all the writing.
    if (sets.isEmpty())
        return QString();
    QString where = QStringLiteral(" WHERE ID = ") + QString::number(currentKey());
    for (const QString &g : guards)
        where += QStringLiteral(" AND ") + g;
    return QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + where;
}

QString EditRecordSet::balanceStatements() const
{
    if (m_state != State::Edit)
        return QString();
    QString out;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const auto b = m_balances.constFind(it.key());
        if (b == m_balances.cend() || b->how != BalanceWrite::Difference)
            continue;
        const ColumnKind kind = kindOf(it.value());
        // The move is relative to the value read. Read 10 and typed 12 gives +2, so a stored value
        // that has meanwhile become 15 ends at 17.
        const QVariant diff = difference(m_values.value(it.key()), m_loaded.value(it.key()), kind);
        out += b->writer ? b->writer(currentKey(), diff) : relativeChangeSql(m_table, it.value(), kind, currentKey(), diff);
    }
    return out;
}

// Reads the guarded columns again so that a refusal can name the column and its present value. The
// WHERE guards in postStatement() give only a row count, but they also cover the time between this
// check and the write.
bool EditRecordSet::guardedBalancesUnchanged()
{
    QStringList columns;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const auto b = m_balances.constFind(it.key());
        if (b != m_balances.cend() && b->how == BalanceWrite::RefuseIfChanged)
            columns << it.value();
    }
    if (columns.isEmpty())
        return true;
    QStringList bracketed;
    for (const QString &c : columns)
        bracketed << QLatin1Char('[') + c + QLatin1Char(']');
    ResultSet rs;
    // A failed read leaves m_refusedField empty, which is how a caller tells an engine error from
    // a refused balance.
    if (!m_db.connection().select(QStringLiteral("SELECT ") + bracketed.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                                      + m_table + QStringLiteral(" WHERE ID = ") + QString::number(currentKey()),
                                  rs))
        return false;
    for (int c = 0; c < columns.size(); ++c) {
        // A missing row counts as null here. It is refused if the value read was not null;
        // otherwise the row count in post() catches it.
        const QVariant now = rs.isEmpty() ? QVariant() : rs.value(0, c);
        if (!sameStored(now, m_loaded.value(columns[c].toLower()), kindOf(columns[c]))) {
            m_refusedField = columns[c];
            m_refusedNow = now;
            return false;
        }
    }
    return true;
}

bool EditRecordSet::post()
{
    m_refusedField.clear();
    m_refusedNow = QVariant();
    if (m_state == State::Browse)
        return false;
    const QString sql = postStatement();
    const QStringList moves = sql::splitBatch(balanceStatements());
    // The row and its balance moves stand or fall together, inside the caller's
    // transaction when it holds one.
    Connection &conn = m_db.connection();
    Transaction tx(conn);
    if (!tx.isActive())
        return false;
    // Must come before the UPDATE, which would replace the very values being compared.
    if (m_state == State::Edit && !guardedBalancesUnchanged())
        return false;
    if (!sql.isEmpty()) {
        int changedRows = 0;
        if (!conn.execute(sql, &changedRows))
            return false;
        if (m_state == State::Edit && changedRows != 1) {
            // The row is gone, or a guarded balance moved between the check and the write.
            m_refusedField = m_table;
            return false;
        }
    }
    // Run in batch order, so that each default move finds its NULL already repaired.
    for (const QString &move : moves)
        if (!conn.execute(move))
            return false;
    if (!tx.commit())
        return false;
    // Memory is updated only after the commit. The failing returns above leave the state and
    // pending changes alone, so the caller can correct something and post again.
    if (m_state == State::Insert) {
        // The key comes from the "id" value set on the new row, not from the engine. Without a
        // positive one the row is written but does not join the list.
        const qint64 id = m_values.value(QStringLiteral("id")).toLongLong();
        if (id > 0) {
            m_keys.push_back(id);
            m_pos = int(m_keys.size()) - 1;
        }
    }
    // m_values is kept, so value() still answers for the row just saved.
    m_changed.clear();
    m_state = State::Browse;
    return true;
}

// Takes the keys from the statement's first column and moves to the first row. The old list stays
// in place if the query fails.
bool EditRecordSet::reopen(const QString &keysStatement)
{
    ResultSet rs;
    if (!m_db.connection().select(keysStatement, rs))
        return false;
    QList<qint64> keys;
    for (int i = 0; i < rs.rowCount(); ++i)
        keys << rs.value(i, 0).toLongLong();
    m_keys = keys;
    m_pos = keys.isEmpty() ? -1 : 0;
    return true;
}

} // namespace tyke
