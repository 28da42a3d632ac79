// The saved-query picker without its widget: the named conditions of one module
// (S_TreeView rows under node 2), loaded on first use, and the chosen condition.
#pragma once
#include "engine/Database.h"
#include "engine/ResultSet.h"

#include <QStringList>
#include <functional>

namespace tyke {

class SavedQueryList {
public:
    // The data-scope filter of a table for a mode (0 = the person's scope); empty when none.
    using ScopeFilterFn = std::function<QString(const QString &table, int mode)>;

    explicit SavedQueryList(Database *db = nullptr, ScopeFilterFn scopeFilter = {})
        : m_db(db), m_scopeFilter(std::move(scopeFilter)) {}
    void setDatabase(Database *db) { m_db = db; }
    void setScopeFilter(ScopeFilterFn f) { m_scopeFilter = std::move(f); }

    // Keeps the module, empties the lists, offers "<未选用>" alone and selects it.
    void SetSavedQueryModule(const QString &module);
    const QString &module() const { return m_module; }

    // The statement that lists the module's saved queries.
    QString loadStatement() const;
    // Reads the module's saved queries once (while only "<未选用>" is offered).
    // False when the read failed; the list then stays as it was.
    bool load();
    bool loaded() const { return m_loaded; }

    const QStringList &names() const { return m_names; }
    const QStringList &ids() const { return m_ids; }
    int chosen() const { return m_chosen; }
    // Chooses an entry: the first clears the condition, any other takes its QuerySql.
    void choose(int index);
    const QString &SavedCondition() const { return m_condition; }

private:
    Database *m_db;
    ScopeFilterFn m_scopeFilter;
    QString m_module;
    QStringList m_names;
    QStringList m_ids;
    ResultSet m_rows;
    bool m_loaded = false;
    int m_chosen = -1;
    QString m_condition;
};

} // namespace tyke
