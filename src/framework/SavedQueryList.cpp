/*
 * Keeps the picker's entries in two parallel lists, names and ids, where index 0 is the
 * placeholder with an empty id. SetSavedQueryModule resets them for a module, load appends that
 * module's rows, and choose finds the condition in the rows kept from that read, without another
 * query.
 */
#include "framework/SavedQueryList.h"

#include "engine/SqlText.h"
#include "framework/QueryTemplate.h"
#include "resources/StringTable.h"

namespace tyke {

void SavedQueryList::SetSavedQueryModule(const QString &module)
{
    m_module = module;
    m_names = QStringList{Str(QStringLiteral("MyQuery/NotChosen"))};
    m_ids = QStringList{QString()};
    m_rows = ResultSet();
    m_loaded = false;
    m_chosen = 0;
    m_condition.clear();
}

QString SavedQueryList::loadStatement() const
{
    // The module text comes from the page, but it is still written as a literal.
    QString sql = querytext::fillKey(QStringLiteral("MyQuery/Load"), {sql::quote(m_module)});
    if (m_scopeFilter)
        sql += m_scopeFilter(m_module, 0);
    return sql;
}

bool SavedQueryList::load()
{
    // Before SetSavedQueryModule the name list is empty, so nothing is read and the call still
    // succeeds.
    if (m_loaded || m_names.size() != 1)
        return true;
    ResultSet rows;
    if (!m_db || !m_db->OpenQuery(loadStatement(), rows))
        return false;
    // Set only after a successful read, so a failed one can be tried again.
    m_loaded = true;
    m_rows = rows;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        m_names << m_rows.text(r, QStringLiteral("Name"));
        m_ids << m_rows.text(r, QStringLiteral("ID"));
    }
    return true;
}

void SavedQueryList::choose(int index)
{
    m_condition.clear();
    // An index out of range becomes -1 and, like 0, leaves the condition empty.
    m_chosen = (index >= 0 && index < m_names.size()) ? index : -1;
    if (m_chosen <= 0)
        return;
    const QString &id = m_ids.at(m_chosen);
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (m_rows.text(r, QStringLiteral("ID")) == id) {
            m_condition = m_rows.text(r, QStringLiteral("QuerySql"));
            return;
        }
    }
}

} // namespace tyke
