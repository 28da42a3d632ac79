// The table, field and relation catalogue of one sign-in: loaded once, then
// answered from memory for every caption, column, tab and query field.
#pragma once
#include "catalogue/CatalogueRestriction.h"
#include "catalogue/DetailTab.h"
#include "catalogue/FieldInfoRow.h"
#include "catalogue/RelationInfoRow.h"
#include "catalogue/TableInfoRow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace tyke {

class Database;

struct FieldNameAndList {
    QString name; // display name, empty unless exactly one row matches
    int list = 0; // List of the first matching row, 0 when none
};

class TCatalogue {
public:
    explicit TCatalogue(Database &db);

    // Loading, in the sign-in order tables, relations, fields. Each replaces what
    // was held before and returns false (leaving that part empty) on a read failure.
    bool LoadTableCatalogue(const CatalogueRestriction &restriction = {});
    bool LoadRelationCatalogue(const CatalogueRestriction &restriction = {});
    // Also run again after the display names were customised.
    bool LoadFieldCatalogue();
    void clear();

    // The clause that restricts a catalogue statement to allowed ids ("" when unrestricted).
    static QString RightsClause(bool restricted, const QList<qint64> &ids);

    // Look-ups. Table and field names match without regard to ASCII case, as Jet does.
    QString TableDisplayName(const QString &table) const;
    QString FieldDisplayName(const QString &table, const QString &field) const;
    // The display name, or "[_NULL_" + table + field + "]" so every column alias is non-empty and unique.
    QString FieldDisplayNameOrMarker(const QString &table, const QString &field) const;
    static QString DisplayNameMarker(const QString &table, const QString &field);
    FieldNameAndList FieldDisplayNameAndList(const QString &table, const QString &field) const;
    // Captions a label, button, group box or tab page with the display name, or hides
    // it when there is none. Returns whether the element is shown.
    bool ApplyFieldCaption(QWidget *element, const QString &table, const QString &field) const;
    // Detail tabs of a master (relations with Tab set), in the order of their List.
    QList<DetailTab> DetailTabs(const QString &master) const;

    // Selections of one table's fields, in catalogue order (List).
    QList<FieldInfoRow> QueryableFields(const QString &table) const;
    // Rows with List >= 100; given result-set columns, only those present there (case-insensitive).
    QList<FieldInfoRow> ListColumns(const QString &table) const;
    QList<FieldInfoRow> ListColumns(const QString &table, const QStringList &resultColumns) const;
    QList<FieldInfoRow> CustomisableFields(const QString &table) const;
    QList<FieldInfoRow> DataListFields(const QString &table) const;

    // Exactly one matching row, else null.
    const TableInfoRow *FindTable(const QString &table) const;
    const FieldInfoRow *FindField(const QString &table, const QString &field) const;
    // The first relation (in Master, List order) with this master and detail, else null.
    const RelationInfoRow *FindRelation(const QString &master, const QString &detail) const;

    // Everything held, in catalogue order; valid until the next load.
    const std::vector<TableInfoRow> &tables() const { return m_tables; }
    const std::vector<FieldInfoRow> &fields() const { return m_fields; }
    const std::vector<RelationInfoRow> &relations() const { return m_relations; }

private:
    // Position of the first row under a key and how many rows share it.
    struct Slot {
        int first = -1;
        int count = 0;
    };
    template <typename Pred>
    QList<FieldInfoRow> select(const QString &table, Pred pred) const;

    Database &m_db;
    std::vector<TableInfoRow> m_tables;
    std::vector<FieldInfoRow> m_fields;
    std::vector<RelationInfoRow> m_relations;
    QHash<QString, Slot> m_tableByName;         // lower-cased table name
    QHash<QString, Slot> m_fieldByKey;          // lower-cased "table.field"
    QHash<QString, QList<int>> m_fieldsByTable; // lower-cased table -> rows in catalogue order
    QHash<QString, QList<int>> m_relationsByMaster;
    QHash<QString, int> m_relationByKey;        // lower-cased "master.detail" -> first row
};

} // namespace tyke
