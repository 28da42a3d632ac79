/*
 * Holds the database's descriptions of tables, fields and relations in memory and answers
 * questions about captions, tabs and columns from them. Rows sit in vectors in query order, and
 * hash maps lead from case-folded names to positions in those vectors. The three loads are
 * independent; each empties its own part first, so a failed query leaves that part empty, not
 * stale. Row pointers handed out by the Find methods are valid only until the next load or clear
 * of the same part.
 */
#include "catalogue/TCatalogue.h"

#include "engine/Database.h"
#include "catalogue/AsciiFold.h"
#include "resources/StringTable.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>

namespace tyke {

namespace {

// Any non-zero number counts as true, which covers both 1 and the -1 that Jet stores for Yes.
bool flag(const QVariant &v) { return !v.isNull() && v.toDouble() != 0.0; }
int integer(const QVariant &v) { return v.isNull() ? 0 : int(v.toDouble()); }
qint64 id(const QVariant &v) { return v.isNull() ? 0 : qint64(v.toDouble()); }
QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Reads a column by name once per load rather than once per cell.
struct Columns {
    // A reference, so this helper must not outlive the result set it reads from.
    const ResultSet &rs;
    int operator()(const char *name) const { return rs.columnIndex(QLatin1String(name)); }
};

// A column that was not found has a negative index and reads as a null value, which the converters
// above turn into 0, false or empty text. A query that lacks an optional column therefore still
// loads.
QVariant cell(const ResultSet::Row &row, int c) { return c < 0 ? QVariant() : row[c]; }

} // namespace

TCatalogue::TCatalogue(Database &db) : m_db(db) {}

// Rows and indexes must be emptied together, because the indexes store positions in the row
// vectors and would otherwise point past their end.
void TCatalogue::clear()
{
    m_tables.clear();
    m_fields.clear();
    m_relations.clear();
    m_tableByName.clear();
    m_fieldByKey.clear();
    m_fieldsByTable.clear();
    m_relationsByMaster.clear();
    m_relationByKey.clear();
}

// Builds the text that narrows a catalogue query to the permitted ids. Without restriction it is
// empty and the query stays whole; with ids 3 and 7 the clause receives "3,7".
QString TCatalogue::RightsClause(bool restricted, const QList<qint64> &ids)
{
    if (!restricted)
        return QString();
    // Restricted with no ids means no permission, not no limit. It gets a clause of its own,
    // because an empty id list could not be put into the normal one.
    if (ids.isEmpty())
        return Str(QStringLiteral("Catalogue/NoRightsClause"));
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 v : ids)
        parts << QString::number(v);
    return Str(QStringLiteral("Catalogue/RightsClause")).arg(parts.join(QLatin1Char(',')));
}

bool TCatalogue::LoadTableCatalogue(const CatalogueRestriction &restriction)
{
    m_tables.clear();
    m_tableByName.clear();
    ResultSet rs;
    if (!m_db.OpenQuery(Str(QStringLiteral("Catalogue/TableSql")) +
                            RightsClause(restriction.restricted, restriction.tableIds),
                        rs))
        return false;
    const Columns col{rs};
    const int cId = col("ID"), cTable = col("TableName"), cName = col("Name");
    m_tables.reserve(size_t(rs.rowCount()));
    for (const ResultSet::Row &row : rs.rows()) {
        TableInfoRow t;
        t.id = id(cell(row, cId));
        t.tableName = text(cell(row, cTable));
        t.name = text(cell(row, cName));
        // Names differing only in ASCII case share a slot. After rows "U_Sale" and "u_sale" the
        // count is 2 and first still points at the earlier row; FindTable then treats the name as
        // ambiguous.
        Slot &s = m_tableByName[asciiFold(t.tableName)];
        if (s.count++ == 0)
            s.first = int(m_tables.size());
        m_tables.push_back(std::move(t));
    }
    return true;
}

bool TCatalogue::LoadRelationCatalogue(const CatalogueRestriction &restriction)
{
    m_relations.clear();
    m_relationsByMaster.clear();
    m_relationByKey.clear();
    ResultSet rs;
    // Here the clause is inserted at a placeholder inside the statement, whereas the table query
    // has it appended to its end.
    if (!m_db.OpenQuery(Str(QStringLiteral("Catalogue/RelationSql"))
                            .arg(RightsClause(restriction.restricted, restriction.relationIds)),
                        rs))
        return false;
    const Columns col{rs};
    const int cId = col("ID"), cMaster = col("Master"), cDetail = col("Detail"), cText = col("DetailText"),
              cList = col("List"), cTab = col("Tab"), cRel = col("Relation"), cRelMaster = col("RelationMaster"),
              cRelDetail = col("RelationDetail"), cScript = col("FromScript");
    m_relations.reserve(size_t(rs.rowCount()));
    for (const ResultSet::Row &row : rs.rows()) {
        RelationInfoRow r;
        r.id = id(cell(row, cId));
        r.master = text(cell(row, cMaster));
        r.detail = text(cell(row, cDetail));
        r.detailText = text(cell(row, cText));
        r.list = integer(cell(row, cList));
        r.tab = flag(cell(row, cTab));
        r.relation = text(cell(row, cRel));
        r.relationMaster = text(cell(row, cRelMaster));
        r.relationDetail = text(cell(row, cRelDetail));
        r.fromScript = text(cell(row, cScript));
        // Taken before the row is moved into the vector, so it equals the index the row is about
        // to get.
        const int at = int(m_relations.size());
        m_relationsByMaster[asciiFold(r.master)].append(at);
        const QString key = asciiFold(r.master, r.detail);
        // For a repeated master and detail pair the first row wins the lookup. Later ones stay in
        // the per-master list and can still give tabs.
        if (!m_relationByKey.contains(key))
            m_relationByKey.insert(key, at);
        m_relations.push_back(std::move(r));
    }
    return true;
}

// Takes no restriction, unlike the other two loads: field rows are loaded for all tables whatever
// the rights.
bool TCatalogue::LoadFieldCatalogue()
{
    m_fields.clear();
    m_fieldByKey.clear();
    m_fieldsByTable.clear();
    ResultSet rs;
    if (!m_db.OpenQuery(Str(QStringLiteral("Catalogue/FieldSql")), rs))
        return false;
    const Columns col{rs};
    const int cId = col("ID"), cTable = col("TableName"), cField = col("FieldName"), cDefault = col("DefaultName"),
              cSet = col("SetName"), cType = col("FieldType"), cMask = col("Mask"), cNull = col("CanNull"),
              cRepeat = col("CanRepeat"), cCustom = col("CanCustomize"), cWidth = col("Width"), cList = col("List"),
              cName = col("Name");
    m_fields.reserve(size_t(rs.rowCount()));
    for (const ResultSet::Row &row : rs.rows()) {
        FieldInfoRow f;
        f.id = id(cell(row, cId));
        f.tableName = text(cell(row, cTable));
        f.fieldName = text(cell(row, cField));
        f.defaultName = text(cell(row, cDefault));
        f.setName = text(cell(row, cSet));
        f.fieldType = integer(cell(row, cType));
        f.mask = text(cell(row, cMask));
        f.canNull = flag(cell(row, cNull));
        f.canRepeat = flag(cell(row, cRepeat));
        f.canCustomize = flag(cell(row, cCustom));
        f.width = integer(cell(row, cWidth));
        f.list = integer(cell(row, cList));
        // Built here rather than read back, so it does not depend on how text "+" is run.
        f.fullFieldName = f.tableName + QLatin1Char('.') + f.fieldName;
        f.tableDisplayName = text(cell(row, cName));
        const int at = int(m_fields.size());
        // Counts duplicates as the table index does, under the folded "table.field" key that
        // FindField also builds.
        Slot &s = m_fieldByKey[asciiFold(f.fullFieldName)];
        if (s.count++ == 0)
            s.first = at;
        m_fieldsByTable[asciiFold(f.tableName)].append(at);
        m_fields.push_back(std::move(f));
    }
    return true;
}

// Gives null both for an unknown name and for one that occurs more than once, so callers never get
// an arbitrary row out of several.
const TableInfoRow *TCatalogue::FindTable(const QString &table) const
{
    const auto it = m_tableByName.constFind(asciiFold(table));
    if (it == m_tableByName.cend() || it->count != 1)
        return nullptr;
    return &m_tables[size_t(it->first)];
}

const FieldInfoRow *TCatalogue::FindField(const QString &table, const QString &field) const
{
    const auto it = m_fieldByKey.constFind(asciiFold(table, field));
    if (it == m_fieldByKey.cend() || it->count != 1)
        return nullptr;
    return &m_fields[size_t(it->first)];
}

// More lenient than the table and field lookups: duplicates are not rejected, the first loaded row
// is returned.
const RelationInfoRow *TCatalogue::FindRelation(const QString &master, const QString &detail) const
{
    const auto it = m_relationByKey.constFind(asciiFold(master, detail));
    return it == m_relationByKey.cend() ? nullptr : &m_relations[size_t(*it)];
}

QString TCatalogue::TableDisplayName(const QString &table) const
{
    const TableInfoRow *t = FindTable(table);
    return t ? t->name : QString();
}

// Empty text has three causes that callers cannot tell apart here: no such field, a duplicated
// field, or a field whose display name is blank.
QString TCatalogue::FieldDisplayName(const QString &table, const QString &field) const
{
    const FieldInfoRow *f = FindField(table, field);
    return f ? f->setName : QString();
}

QString TCatalogue::DisplayNameMarker(const QString &table, const QString &field)
{
    return Str(QStringLiteral("Catalogue/Marker")).arg(table, field);
}

// Lets a missing name show up as a visible marker naming the table and field, not as a blank
// caption.
QString TCatalogue::FieldDisplayNameOrMarker(const QString &table, const QString &field) const
{
    const QString name = FieldDisplayName(table, field);
    return name.isEmpty() ? DisplayNameMarker(table, field) : name;
}

// Differs from FieldDisplayName for duplicated fields: the name stays empty, but the list value of
// the first row is still given. An unknown field returns the defaults.
FieldNameAndList TCatalogue::FieldDisplayNameAndList(const QString &table, const QString &field) const
{
    FieldNameAndList out;
    const auto it = m_fieldByKey.constFind(asciiFold(table, field));
    if (it == m_fieldByKey.cend())
        return out;
    // With several rows the first one is the current row, so its List is what callers get.
    const FieldInfoRow &f = m_fields[size_t(it->first)];
    out.list = f.list;
    if (it->count == 1)
        out.name = f.setName;
    return out;
}

// Puts a field's display name on a widget, or hides the widget when there is none, and returns
// whether it is shown. The cases run from the most specific container to the plain widget, because
// a tab page or form row has its caption outside the widget itself.
bool TCatalogue::ApplyFieldCaption(QWidget *element, const QString &table, const QString &field) const
{
    if (!element)
        return false;
    const QString caption = FieldDisplayName(table, field);
    const bool shown = !caption.isEmpty();

    // A page of a tab widget is captioned and hidden through its tab.
    if (auto *stack = qobject_cast<QStackedWidget *>(element->parentWidget())) {
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) {
            const int index = tabs->indexOf(element);
            if (index >= 0) {
                if (shown)
                    tabs->setTabText(index, caption);
                else
                    tabs->setTabVisible(index, false);
                return shown;
            }
        }
    }
    // An input in a form layout: the caption is its row label, hiding hides the row.
    if (QWidget *parent = element->parentWidget()) {
        // Looks only at the parent's own top-level layout; an input in a form layout nested inside
        // another layout is handled as a plain widget below.
        if (auto *form = qobject_cast<QFormLayout *>(parent->layout())) {
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(element, &row, &role);
            // Row stays -1 when the form does not manage the element. A widget in the label column
            // is skipped too, as it carries its own text.
            if (row >= 0 && role == QFormLayout::FieldRole) {
                if (!shown) {
                    // Hides label and input together; hiding only the input would leave its label
                    // behind.
                    form->setRowVisible(row, false);
                    return false;
                }
                // A row may have no label or one of another class; the input still counts as
                // shown.
                if (auto *label = qobject_cast<QLabel *>(form->labelForField(element)))
                    label->setText(caption);
                return true;
            }
        }
    }
    if (!shown) {
        element->setVisible(false);
        return false;
    }
    if (auto *label = qobject_cast<QLabel *>(element))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(element))
        button->setText(caption);
    else if (auto *box = qobject_cast<QGroupBox *>(element))
        box->setTitle(caption);
    else
        element->setWindowTitle(caption);
    return true;
}

// Tabs come in the order the relation query returned the rows; nothing is sorted here. An unknown
// master gives an empty list.
QList<DetailTab> TCatalogue::DetailTabs(const QString &master) const
{
    QList<DetailTab> out;
    const auto it = m_relationsByMaster.constFind(asciiFold(master));
    if (it == m_relationsByMaster.cend())
        return out;
    for (int at : *it) {
        const RelationInfoRow &r = m_relations[size_t(at)];
        if (r.tab)
            out.append({r.detailText, r.detail});
    }
    return out;
}

// Shared filter behind the column lists below. It returns copies in catalogue order, so a result
// stays usable after the catalogue is reloaded.
template <typename Pred>
QList<FieldInfoRow> TCatalogue::select(const QString &table, Pred pred) const
{
    QList<FieldInfoRow> out;
    const auto it = m_fieldsByTable.constFind(asciiFold(table));
    if (it == m_fieldsByTable.cend())
        return out;
    for (int at : *it) {
        const FieldInfoRow &f = m_fields[size_t(at)];
        if (pred(f))
            out.append(f);
    }
    return out;
}

QList<FieldInfoRow> TCatalogue::QueryableFields(const QString &table) const
{
    return select(table, [](const FieldInfoRow &f) { return f.isQueryable(); });
}

// Includes hidden columns: a field with list 100 is returned here, yet fails the list > 100 test
// of QueryableFields.
QList<FieldInfoRow> TCatalogue::ListColumns(const QString &table) const
{
    return select(table, [](const FieldInfoRow &f) { return f.hasListColumn(); });
}

// Keeps only list columns that a query really returned. The order is still that of the catalogue,
// not of resultColumns.
QList<FieldInfoRow> TCatalogue::ListColumns(const QString &table, const QStringList &resultColumns) const
{
    // Folded once into a set, so each field costs one lookup and a name such as "SALEID" still
    // matches "SaleID".
    QSet<QString> present;
    for (const QString &c : resultColumns)
        present.insert(asciiFold(c));
    return select(table, [&present](const FieldInfoRow &f) {
        return f.hasListColumn() && present.contains(asciiFold(f.fieldName));
    });
}

QList<FieldInfoRow> TCatalogue::CustomisableFields(const QString &table) const
{
    return select(table, [](const FieldInfoRow &f) { return f.isCustomisable(); });
}

// Goes by field type alone, so a field is included even if it is hidden from lists or has no
// display name.
QList<FieldInfoRow> TCatalogue::DataListFields(const QString &table) const
{
    return select(table, [](const FieldInfoRow &f) { return f.isDataListField(); });
}

} // namespace tyke
