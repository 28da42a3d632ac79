#include "framework/EditRecordSet.h"

#include "engine/Database.h"
#include "engine/JetDate.h"
#include "engine/Money.h"
#include "engine/SqlText.h"

#include <QDateTime>
#include <QStringList>

namespace tyke {

EditRecordSet::EditRecordSet(Database &db, QString table) : m_db(db), m_table(std::move(table)) {}

void EditRecordSet::setRows(const QList<qint64> &keys, int current)
{
    m_keys = keys;
    m_pos = keys.isEmpty() ? -1 : std::clamp(current, 0, int(keys.size()) - 1);
}

bool EditRecordSet::next()
{
    if (m_pos + 1 >= m_keys.size())
        return false;
    ++m_pos;
    return true;
}

void EditRecordSet::append()
{
    m_values.clear();
    m_changed.clear();
    m_state = State::Insert;
}

bool EditRecordSet::edit()
{
    m_values.clear();
    m_changed.clear();
    if (currentKey() <= 0)
        return false;
    ResultSet rs;
    if (!m_db.connection().select(QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE ID = ")
                                      + QString::number(currentKey()), rs)
        || rs.isEmpty())
        return false;
    for (int c = 0; c < rs.columnCount(); ++c)
        m_values.insert(rs.columns()[c].toLower(), rs.value(0, c));
    m_state = State::Edit;
    return true;
}

void EditRecordSet::cancel()
{
    m_values.clear();
    m_changed.clear();
    m_state = State::Browse;
}

QVariant EditRecordSet::value(const QString &field) const
{
    return m_values.value(field.toLower());
}

void EditRecordSet::setValue(const QString &field, const QVariant &value)
{
    m_values.insert(field.toLower(), value);
    m_changed.insert(field.toLower(), field);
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
        return QString::number(value.toDouble(), 'g', 17);
    case ColumnKind::Flag:
        return value.toBool() || value.toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0");
    case ColumnKind::Date: {
        const QDateTime t = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (t.isValid())
            return QLatin1Char('#') + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#');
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
    QStringList names, values, sets;
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it) {
        const QString name = it.value();
        const QString lit = literal(m_values.value(it.key()), m_db.connection().columnKind(m_table, name));
        names << QLatin1Char('[') + name + QLatin1Char(']');
        values << lit;
        sets << QLatin1Char('[') + name + QStringLiteral("] = ") + lit;
    }
    if (m_state == State::Insert)
        return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE ID = ") + QString::number(currentKey());
}

bool EditRecordSet::post()
{
    if (m_state == State::Browse)
        return false;
    const QString sql = postStatement();
    if (!sql.isEmpty() && !m_db.connection().execute(sql))
        return false;
    if (m_state == State::Insert) {
        const qint64 id = m_values.value(QStringLiteral("id")).toLongLong();
        if (id > 0) {
            m_keys.push_back(id);
            m_pos = int(m_keys.size()) - 1;
        }
    }
    m_changed.clear();
    m_state = State::Browse;
    return true;
}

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
