/*
 * Loads one person's rights and answers from them: which operations and table actions are allowed,
 * which rows a list may show, and how detail rows are tied to a master. LoadRights must run first;
 * it reads the group texts, and expandScope turns a department scope into person ids. The scope
 * methods then build SQL fragments from string-table templates, which ComposeListQuery puts into a
 * full query. With m_useRight false, the table checks and scope filters set no limit. The
 * choice-list methods at the end do not depend on the loaded rights.
 */
#include "rights/TRightControl.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "catalogue/AsciiFold.h"
#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"
#include "rights/RightGroupText.h"

#include <QComboBox>
#include <QTabBar>
#include <algorithm>

namespace tyke {

namespace {

// Scope texts with a meaning of their own, compared whole; other text is taken as a framed list of
// person ids.
const QString kScopeAll = QStringLiteral("0");
const QString kScopeDepartmentTree = QStringLiteral("-1");
const QString kScopeDepartment = QStringLiteral("-2");
const QString kScopeOwn = QStringLiteral("-3");

QString S(const char *key) { return Str(QLatin1String(key)); }

// Ids of the first column of a statement; false after a read failure.
bool readIds(Database &db, const QString &sql, QList<qint64> &out)
{
    ResultSet rs;
    if (!db.OpenQuery(sql, rs))
        return false;
    out.clear();
    out.reserve(rs.rowCount());
    for (const ResultSet::Row &row : rs.rows())
        if (!row.isEmpty() && !row[0].isNull())
            out.append(qint64(row[0].toDouble()));
    return true;
}

// "7" or "7,9" -> ids; anything else (blank, letters, SQL) -> empty, so it selects nothing.
QList<qint64> parseIdText(const QString &text)
{
    QList<qint64> out;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        bool ok = false;
        const qint64 v = piece.trimmed().toLongLong(&ok);
        // One bad piece rejects the whole text, so "7,x" and "7," both give no ids instead of just
        // 7.
        if (!ok)
            return {};
        out.append(v);
    }
    return out;
}

} // namespace

TRightControl::TRightControl(Database &db, const TCatalogue &catalogue) : m_db(db), m_catalogue(catalogue) {}

// Runs before each load so that nothing of the previous person survives a failed one. m_useRight
// and m_personnelId are left alone because LoadRights sets them right after.
void TRightControl::reset()
{
    m_departmentId = 0;
    m_departmentName.clear();
    m_operations.clear();
    m_tableIds.clear();
    m_tableWorks.clear();
    m_tableWorkById.clear();
    m_relationIds.clear();
    m_scope.clear();
    m_scopePersonnel.clear();
}

// False means a read failed; a person without a row still returns true. With useRight off, loading
// stops after the department, so the operation, table and scope members stay empty.
bool TRightControl::LoadRights(qint64 personnelId, bool useRight)
{
    reset();
    m_useRight = useRight;
    m_personnelId = personnelId;
    ResultSet rs;
    if (!m_db.OpenQuery(S("Rights/LoadSql").arg(sql::number(personnelId)), rs))
        return false;
    // No row (a group that no longer exists): department 0, nothing granted, a scope matching nobody.
    if (rs.isEmpty())
        return true;
    m_departmentId = rs.integer(0, QStringLiteral("DepartmentID"));
    m_departmentName = rs.text(0, QStringLiteral("DepartmentName"));
    if (!m_useRight)
        return true;

    m_scope = rs.text(0, QStringLiteral("QueryGroup"));
    m_operations = RightGroupText::ParseOperations(rs.text(0, QStringLiteral("WorkGroup")));
    m_tableIds = RightGroupText::ParseIdList(rs.text(0, QStringLiteral("Tables")));
    m_tableWorks = RightGroupText::ParseIdList(rs.text(0, QStringLiteral("TableWorks")));
    m_relationIds = RightGroupText::ParseIdList(rs.text(0, QStringLiteral("TableRelations")));
    // Pairs ids and values by position. With Tables ",7,13," and TableWorks ",1,", table 7 gets 1
    // and 13 gets 0, so HasTableRight refuses 13 although it stays in m_tableIds. For a repeated
    // id the first value counts.
    for (int i = 0; i < m_tableIds.size(); ++i)
        if (!m_tableWorkById.contains(m_tableIds[i]))
            m_tableWorkById.insert(m_tableIds[i], i < m_tableWorks.size() ? m_tableWorks[i] : 0);
    return expandScope();
}

// Needs m_scope and m_departmentId already set. Only the two department scopes fill
// m_scopePersonnel: people 4 and 9 become ",4,9,". All and own need no list, and an explicit list
// stays in m_scope, emptied if malformed.
bool TRightControl::expandScope()
{
    if (m_scope == kScopeAll || m_scope == kScopeOwn)
        return true;
    QList<qint64> people;
    if (m_scope == kScopeDepartment) {
        if (!readIds(m_db, S("Rights/DepartmentPersonnelSql").arg(sql::number(m_departmentId)), people))
            return false;
    } else if (m_scope == kScopeDepartmentTree) {
        QList<qint64> departments;
        if (!readIds(m_db, S("Rights/SubDepartmentsSql").arg(sql::number(m_departmentId)), departments))
            return false;
        // Without departments the second query would get no ids, so it is skipped and nobody is in
        // scope.
        if (!departments.isEmpty() &&
            !readIds(m_db, S("Rights/SubDepartmentPersonnelSql").arg(RightGroupText::JoinIds(departments)), people))
            return false;
    } else {
        // An explicit list is used as it stands, once it is known to hold only ids.
        if (!sql::isCommaFramedIdList(m_scope))
            m_scope.clear();
        return true;
    }
    m_scopePersonnel = RightGroupText::FrameIds(people);
    return true;
}

// restricted is set even if both id lists are empty, which tells a person who may see no table
// from one without limits.
CatalogueRestriction TRightControl::catalogueRestriction() const
{
    CatalogueRestriction r;
    r.restricted = m_useRight;
    if (m_useRight) {
        r.tableIds = m_tableIds;
        r.relationIds = m_relationIds;
    }
    return r;
}

// Relies on ParseOperations returning a sorted list. m_useRight is not consulted: with rights off
// the list is empty and the answer is false, so the switch has to be tested first, as
// mayAssignGroups does.
bool TRightControl::HasOperation(int operation) const
{
    return std::binary_search(m_operations.cbegin(), m_operations.cend(), operation);
}

bool TRightControl::HasTableRight(const QString &table, TableRight kind) const
{
    if (!m_useRight)
        return true;
    // The values are those of TableRightBit. A stored 5 is read plus edit, so Edit gives 5 & 4 = 4
    // and passes, while Delete gives 5 & 8 = 0 and is refused. A kind without a case leaves 0 and
    // is refused below.
    qint64 bit = 0;
    switch (kind) {
    case TableRight::New: bit = 2; break;
    case TableRight::Edit: bit = 4; break;
    case TableRight::Delete: bit = 8; break;
    case TableRight::Export: bit = 16; break;
    }
    const TableInfoRow *t = m_catalogue.FindTable(table);
    if (!t || bit == 0)
        return false;
    const auto it = m_tableWorkById.constFind(t->id);
    return it != m_tableWorkById.cend() && (*it & bit) != 0;
}

// Names the column holding the person a row belongs to; empty for tables not limited by person.
// Keys are lower case because the lookup folds the name. ScopedTables lists the same tables, so
// change both together.
QString TRightControl::ScopeField(const QString &table)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("u_cashin"), QStringLiteral("U_CashIn.SalesID")},
        {QStringLiteral("u_exchange"), QStringLiteral("U_Exchange.SalesID")},
        {QStringLiteral("u_member"), QStringLiteral("U_Member.PersonnelID")},
        {QStringLiteral("u_personnel"), QStringLiteral("U_Personnel.ID")},
        {QStringLiteral("u_point"), QStringLiteral("U_Point.SalesID")},
        {QStringLiteral("u_sale"), QStringLiteral("U_Sale.SalesID")},
        {QStringLiteral("u_touch"), QStringLiteral("U_Touch.PersonnelID")},
    };
    return fields.value(asciiFold(table));
}

QStringList TRightControl::ScopedTables()
{
    return {QStringLiteral("U_CashIn"), QStringLiteral("U_Exchange"), QStringLiteral("U_Member"), QStringLiteral("U_Personnel"),
            QStringLiteral("U_Point"), QStringLiteral("U_Sale"), QStringLiteral("U_Touch")};
}

// nullopt means no limit, while an empty list means nobody; callers must keep the two apart.
std::optional<QList<qint64>> TRightControl::ScopePersonnelIds() const
{
    if (!m_useRight || m_scope == kScopeAll)
        return std::nullopt;
    if (m_scope == kScopeOwn)
        return QList<qint64>{m_personnelId};
    const QString &list =
        (m_scope == kScopeDepartmentTree || m_scope == kScopeDepartment) ? m_scopePersonnel : m_scope;
    QList<qint64> ids;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// A single blank stands for no limit. Otherwise the template receives the column and either the
// own id or the whole framed list as one quoted text.
QString TRightControl::FieldScopeFilter(const QString &field) const
{
    if (!m_useRight || m_scope == kScopeAll)
        return QStringLiteral(" ");
    if (m_scope == kScopeOwn)
        return S("Rights/OwnScope").arg(field, sql::number(m_personnelId));
    const QString &list =
        (m_scope == kScopeDepartmentTree || m_scope == kScopeDepartment) ? m_scopePersonnel : m_scope;
    return S("Rights/ListScope").arg(sql::quote(list), field);
}

// A table without a scope column gets no filter whatever the mode, since that test comes before
// the switch. OwnOnly uses the own id even if the group's scope is wider.
QString TRightControl::ScopeFilter(const QString &table, ScopeMode mode) const
{
    if (!m_useRight)
        return QString();
    const QString field = ScopeField(table);
    if (field.isEmpty())
        return QString();
    switch (mode) {
    case ScopeMode::Person: return FieldScopeFilter(field);
    case ScopeMode::OwnOnly: return S("Rights/OwnOnlyScope").arg(field, sql::number(m_personnelId));
    case ScopeMode::Nothing: return S("Rights/NoScope");
    }
    return S("Rights/NoScope");
}

// The arguments are inserted as SQL text without quoting, so callers pass finished names and
// conditions. A blank order adds no order clause.
QString TRightControl::ComposeListQuery(const QString &table, const QString &columns, ScopeMode mode,
                                        const QString &order, const QString &extraCondition) const
{
    QString out = S("Rights/ListQuery").arg(columns, table, extraCondition, ScopeFilter(table, mode));
    if (!order.trimmed().isEmpty())
        out += S("Rights/OrderBy").arg(order);
    return out;
}

QString TRightControl::DefaultOrder(const QString &table)
{
    return asciiFold(table) == QLatin1String("u_sale") ? QStringLiteral("CreateDate DESC") : QStringLiteral("ID");
}

QString TRightControl::DefaultColumns(const QString &) { return QStringLiteral("*"); }

// Builds the condition that picks detail rows for the given master ids. The catalogue entry
// decides the form: a script of its own, a link table whose name starts with R_, a separate key
// table, or a key in the detail table itself. Each result ends in a blank so more SQL can follow.
QString TRightControl::RelationFilter(const QString &master, const QString &detail,
                                      const QList<qint64> &masterIds) const
{
    const QString blank = QStringLiteral(" ");
    const RelationInfoRow *r = m_catalogue.FindRelation(master, detail);
    // Without master rows the key test would be left without a value: select nothing instead.
    if (!r || masterIds.isEmpty())
        return S("Rights/NoRelation") + blank;
    // The single id 7 gives " = 7"; ids 7 and 9 give " IN (7,9)".
    const QString c = masterIds.size() > 1 ? QStringLiteral(" IN (") + RightGroupText::JoinIds(masterIds) + QLatin1Char(')')
                                           : QStringLiteral(" = ") + sql::number(masterIds.first());
    if (r->relation.isEmpty()) {
        QString script = r->fromScript;
        // Only the first %s is replaced; a script without one is used unchanged.
        const int at = script.indexOf(QLatin1String("%s"));
        if (at >= 0)
            script.replace(at, 2, c);
        return script + blank;
    }
    if (r->relation.startsWith(QLatin1String("R_"), Qt::CaseInsensitive))
        return S("Rights/LinkTableRelation").arg(r->relationDetail, r->relation, r->relationMaster, c) + blank;
    // detail may carry a suffix after a dot, so only the part before it is compared with the
    // relation's table.
    const QString detailTable = detail.section(QLatin1Char('.'), 0, 0);
    if (asciiFold(r->relation) != asciiFold(detailTable))
        return S("Rights/KeyTableRelation").arg(r->relationDetail, r->relationMaster, r->relation, c) + blank;
    return S("Rights/DirectRelation").arg(r->relation, r->relationDetail, c) + blank;
}

// Text that does not parse becomes an empty list and so gives the no-relation condition.
QString TRightControl::RelationFilter(const QString &master, const QString &detail, const QString &masterIds) const
{
    return RelationFilter(master, detail, parseIdText(masterIds));
}

QList<DetailTab> TRightControl::DetailTabs(const QString &master) const { return m_catalogue.DetailTabs(master); }

// Tab i and details[i] belong together, since both are filled from the same list. Either pointer
// may be null; the count is returned regardless.
int TRightControl::DetailTabs(const QString &master, QTabBar *tabs, QStringList *details) const
{
    const QList<DetailTab> found = DetailTabs(master);
    if (tabs) {
        while (tabs->count() > 0)
            tabs->removeTab(tabs->count() - 1);
        for (const DetailTab &t : found)
            tabs->addTab(t.caption);
    }
    if (details) {
        details->clear();
        for (const DetailTab &t : found)
            details->append(t.detail);
    }
    return int(found.size());
}

// ok separates a failed read from an empty table. After a failure the result is empty, without
// even the leading entry.
QList<ChoiceItem> TRightControl::fillChoices(const QString &sql, ChoiceStyle style, bool *ok)
{
    QList<ChoiceItem> out;
    ResultSet rs;
    const bool read = m_db.OpenQuery(sql, rs);
    if (ok)
        *ok = read;
    if (!read)
        return out;
    out.reserve(rs.rowCount() + 1);
    if (style == ChoiceStyle::EmptyFirst)
        out.append({QString(), 0});
    else if (style == ChoiceStyle::AllFirst)
        out.append({S("Rights/AllChoice"), 0});
    const QString including = S("Rights/IncludingChoice");
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString name = rs.text(r, QStringLiteral("Name"));
        out.append({style == ChoiceStyle::Including ? including.arg(name) : name, rs.integer(r, QStringLiteral("ID"))});
    }
    return out;
}

QList<ChoiceItem> TRightControl::FillDepartments(ChoiceStyle style, bool *ok)
{
    return fillChoices(S("Rights/DepartmentChoices"), style, ok);
}

QList<ChoiceItem> TRightControl::FillPersonnel(ChoiceStyle style, bool *ok)
{
    return fillChoices(S("Rights/PersonnelChoices"), style, ok);
}

namespace {
// Box index i matches ids[i], so both are cleared and refilled from one list; a failed read, which
// yields no items, leaves both empty.
void bindChoices(const QList<ChoiceItem> &items, QComboBox *box, QStringList *ids)
{
    if (box) {
        box->clear();
        for (const ChoiceItem &c : items)
            box->addItem(c.name);
    }
    if (ids) {
        ids->clear();
        for (const ChoiceItem &c : items)
            ids->append(QString::number(c.id));
    }
}
} // namespace

bool TRightControl::FillDepartments(QComboBox *box, QStringList *ids, ChoiceStyle style)
{
    bool ok = false;
    bindChoices(FillDepartments(style, &ok), box, ids);
    return ok;
}

bool TRightControl::FillPersonnel(QComboBox *box, QStringList *ids, ChoiceStyle style)
{
    bool ok = false;
    bindChoices(FillPersonnel(style, &ok), box, ids);
    return ok;
}

} // namespace tyke
