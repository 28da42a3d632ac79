/*
 * Answers option reads from rows held in memory and sends writes to the database first, changing
 * the cached rows after that has succeeded. Person 0 marks the global rows. Load has to come
 * first: before it the cache is empty, so reads yield defaults and SetOption takes each key for a
 * new one. A key with exactly one row in its scope is updated in place, otherwise its rows are
 * replaced within a transaction.
 */
#include "foundation/TOptionStore.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "resources/StringTable.h"

namespace tyke {
namespace {
const QString kRelation = QStringLiteral("Relation");
const QString kPersonnel = QStringLiteral("PersonnelID");
const QString kValue = QStringLiteral("SetValue");

QString insertSql(qint64 id, qint64 personnelId, const QString &key, const QString &value)
{
    // Key and value are filled in by one arg call, so a key that contains "%4" is not itself taken
    // for a placeholder.
    return QStringLiteral("INSERT INTO S_OptionInfo (ID, PersonnelID, Relation, SetValue) VALUES (%1, %2, %3, %4)")
        .arg(id)
        .arg(personnelId)
        .arg(sql::quote(key), sql::quote(value));
}
} // namespace

TOptionStore::TOptionStore(Database &db)
    : m_db(db), m_cache(QStringList{QStringLiteral("ID"), kPersonnel, kRelation, kValue})
{
}

bool TOptionStore::Load(qint64 personnelId)
{
    m_personnelId = personnelId;
    ResultSet rs;
    const QString sqlText = Str(QStringLiteral("Options/LoadSql")).replace(QLatin1String("%s"), QString::number(personnelId));
    if (!m_db.OpenQuery(sqlText, rs)) {
        // The rows of the person loaded before must not remain under the new ID; the column names
        // stay so that lookups by name still work.
        m_cache = ResultSet(QStringList{QStringLiteral("ID"), kPersonnel, kRelation, kValue});
        return false;
    }
    m_cache = std::move(rs);
    return true;
}

QList<int> TOptionStore::matchingRows(const QString &key, qint64 personnelId) const
{
    QList<int> rows;
    const int cRel = m_cache.columnIndex(kRelation);
    const int cPer = m_cache.columnIndex(kPersonnel);
    if (cRel < 0 || cPer < 0)
        return rows;
    for (int r = 0; r < m_cache.rowCount(); ++r) {
        // Filter texts compare without regard to letter case, as the record filter did.
        if (m_cache.value(r, cPer).toLongLong() == personnelId &&
            m_cache.value(r, cRel).toString().compare(key, Qt::CaseInsensitive) == 0)
            rows << r;
    }
    return rows;
}

QString TOptionStore::GetOption(const QString &key, bool global) const
{
    // The scopes are kept apart: a personal key without a row gives "" here, and falling back on
    // the global one is left to the caller.
    const QList<int> rows = matchingRows(key, global ? 0 : m_personnelId);
    return rows.isEmpty() ? QString() : m_cache.text(rows.first(), kValue);
}

int TOptionStore::integer(const QString &key, bool global, int defaultValue) const
{
    bool ok = false;
    const int v = GetOption(key, global).trimmed().toInt(&ok);
    // Missing, empty or non-numeric text gives the default, while a stored "0" is returned as 0.
    return ok ? v : defaultValue;
}

bool TOptionStore::SetOption(const QString &key, const QString &value, bool global)
{
    const qint64 person = global ? 0 : m_personnelId;
    const QList<int> rows = matchingRows(key, person);
    const int cId = m_cache.columnIndex(QStringLiteral("ID"));
    const int cVal = m_cache.columnIndex(kValue);
    if (rows.size() == 1) {
        const qint64 id = m_cache.value(rows.first(), cId).toLongLong();
        if (!m_db.ExecuteSql(QStringLiteral("UPDATE S_OptionInfo SET SetValue = %1 WHERE ID = %2")
                                 .arg(sql::quote(value))
                                 .arg(id)))
            return false;
        // Reached after the UPDATE has succeeded, so a failed write leaves the old value readable.
        m_cache.rows()[size_t(rows.first())][cVal] = value;
        return true;
    }

    // The IDs and their rows go in together: another desk cannot take the same IDs between them.
    Connection &conn = m_db.connection();
    Transaction tx(conn, writeKind(conn));
    const int first = m_db.NextID(QStringLiteral("S_OptionInfo"));
    if (first <= 0)
        return false;
    QStringList batch;
    // Several rows of one key in this scope are merged into one by deleting them all before the
    // insert.
    if (!rows.isEmpty()) {
        QStringList ids;
        for (int r : rows)
            ids << QString::number(m_cache.value(r, cId).toLongLong());
        batch << QStringLiteral("DELETE FROM S_OptionInfo WHERE ID IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    // A personal key written anew also gets a global row: that row is the
    // studio-wide default other people fall back on.
    batch << insertSql(first, 0, key, value);
    // With first = 41 the global row gets ID 41 and the personal one 42.
    if (!global)
        batch << insertSql(first + 1, m_personnelId, key, value);
    if (!m_db.ExecuteSql(batch.join(QStringLiteral(" GO "))) || !tx.commit())
        return false;

    // Erased from the last to the first, because each erase moves later rows down: with rows 2 and
    // 5, erasing 2 first would make 5 point at the wrong row.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_cache.rows().erase(m_cache.rows().begin() + *it);
    auto appendRow = [&](qint64 id, qint64 p) {
        // Cells are placed by column name, since the column order comes from the query.
        ResultSet::Row row(m_cache.columnCount());
        row[cId] = id;
        row[m_cache.columnIndex(kPersonnel)] = p;
        row[m_cache.columnIndex(kRelation)] = key;
        row[cVal] = value;
        m_cache.appendRow(row);
    };
    appendRow(first, 0);
    if (!global)
        appendRow(first + 1, m_personnelId);
    return true;
}

} // namespace tyke
