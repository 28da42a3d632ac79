// The signed-in person's rights: granted operations, table rights, data scope,
// and the SQL fragments every list and editor uses to respect them.
#pragma once
#include "catalogue/CatalogueRestriction.h"
#include "catalogue/DetailTab.h"
#include "rights/ChoiceItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QTabBar;

namespace tyke {

class Database;
class TCatalogue;

// Table right asked of HasTableRight (read access is decided by the catalogue).
enum class TableRight { New = 0, Edit = 1, Delete = 2, Export = 4 };

// Which records a list shows: the person's scope, own records only, or none.
enum class ScopeMode { Person = 0, OwnOnly = 1, Nothing = 2 };

class TRightControl {
public:
    // The catalogue supplies table ids and relations; it is loaded after LoadRights.
    TRightControl(Database &db, const TCatalogue &catalogue);

    // Loads the person's department, groups and scope. useRight is the option "UseRight".
    // False on a database error; a person without group rows loads as having nothing.
    bool LoadRights(qint64 personnelId, bool useRight);
    // What the catalogue may load for this person (unrestricted while rights are off).
    CatalogueRestriction catalogueRestriction() const;

    bool useRight() const { return m_useRight; }
    qint64 personnelId() const { return m_personnelId; }
    qint64 departmentId() const { return m_departmentId; }
    const QString &departmentName() const { return m_departmentName; }

    // Granted operation number (0 always, with rights on). Rights off: false for all.
    bool HasOperation(int operation) const;
    // Rights off: true. Else the table's bit in the group's table rights.
    bool HasTableRight(const QString &table, TableRight kind) const;

    // " AND (...) " restricting the table's scope field, or "" (rights off, no scope field).
    QString ScopeFilter(const QString &table, ScopeMode mode = ScopeMode::Person) const;
    // The person's scope on a given column; " " when everything is visible.
    QString FieldScopeFilter(const QString &field) const;
    // " SELECT columns FROM table WHERE (1 = 1) " + extra + scope [+ " ORDER BY " + order].
    QString ComposeListQuery(const QString &table, const QString &columns, ScopeMode mode,
                             const QString &order, const QString &extraCondition) const;
    static QString DefaultOrder(const QString &table);
    static QString DefaultColumns(const QString &table);
    // The column naming the responsible person ("U_Sale.SalesID"), "" for tables without scope.
    static QString ScopeField(const QString &table);
    // The tables that have a scope field.
    static QStringList ScopedTables();
    // The people whose records the person may see, or nothing when every record is
    // visible (rights off, scope "0"). The same set ScopeFilter tests, as ids.
    std::optional<QList<qint64>> ScopePersonnelIds() const;

    // Condition restricting a detail list to the chosen master rows; " AND (1 = 0) "
    // when the relation is unknown or no master row is given.
    QString RelationFilter(const QString &master, const QString &detail, const QList<qint64> &masterIds) const;
    // Same, with the ids as decimal text ("7" or "7,9"); text that is not such a list selects nothing.
    QString RelationFilter(const QString &master, const QString &detail, const QString &masterIds) const;

    QList<DetailTab> DetailTabs(const QString &master) const;
    // Fills a tab bar with the detail tabs and details with their tables, parallel; returns the count.
    int DetailTabs(const QString &master, QTabBar *tabs, QStringList *details) const;

    // Every department / person by name, whatever the rights or Closed. ok is false
    // after a read failure (the read message has been shown and the list is empty).
    QList<ChoiceItem> FillDepartments(ChoiceStyle style, bool *ok = nullptr);
    QList<ChoiceItem> FillPersonnel(ChoiceStyle style, bool *ok = nullptr);
    // Widget forms: the combo box gets the names, ids the parallel ids as decimal text.
    bool FillDepartments(QComboBox *box, QStringList *ids, ChoiceStyle style);
    bool FillPersonnel(QComboBox *box, QStringList *ids, ChoiceStyle style);

    // Loaded state, for the rights editors and diagnostics.
    const QList<int> &operations() const { return m_operations; }
    const QList<qint64> &tableIds() const { return m_tableIds; }
    const QList<qint64> &tableWorks() const { return m_tableWorks; }
    const QList<qint64> &relationIds() const { return m_relationIds; }
    const QString &scopeCode() const { return m_scope; }        // "0", "-1", "-2", "-3" or a list
    const QString &scopePersonnel() const { return m_scopePersonnel; } // ",4,9," for "-1"/"-2"

private:
    bool expandScope();
    QList<ChoiceItem> fillChoices(const QString &sql, ChoiceStyle style, bool *ok);
    void reset();

    Database &m_db;
    const TCatalogue &m_catalogue;
    bool m_useRight = false;
    qint64 m_personnelId = 0;
    qint64 m_departmentId = 0;
    QString m_departmentName;
    QList<int> m_operations;     // ascending
    QList<qint64> m_tableIds;    // parallel to m_tableWorks
    QList<qint64> m_tableWorks;
    QHash<qint64, qint64> m_tableWorkById; // table id -> its right bits
    QList<qint64> m_relationIds;
    QString m_scope;
    QString m_scopePersonnel;
};

} // namespace tyke
