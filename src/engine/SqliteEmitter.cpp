#include "engine/SqliteEmitter.h"

#include "engine/ChineseCollation.h"

#include "engine/JetDate.h"
#include "engine/JetTranslator.h"
#include "engine/Money.h"

namespace tyke::jet {

namespace {
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

ColumnKind kindOfTy(Ty t)
{
    switch (t) {
    case Ty::Text: return ColumnKind::Text;
    case Ty::Int: return ColumnKind::Integer;
    case Ty::Real: return ColumnKind::Double;
    case Ty::Money: return ColumnKind::Money;
    case Ty::Date: return ColumnKind::Date;
    case Ty::Cond: return ColumnKind::Integer;
    default: return ColumnKind::Unknown;
    }
}
} // namespace

bool SqliteEmitter::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

QString SqliteEmitter::ident(const QString &name) const
{
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    if (name.contains(QLatin1Char('"'))) {
        QString n = name;
        n.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += n;
    } else {
        out += name;
    }
    out += QLatin1Char('"');
    return out;
}

QString SqliteEmitter::orderCollation()
{
    static const QString c = QStringLiteral(" COLLATE ") + QLatin1String(collation::kName);
    return c;
}

QString SqliteEmitter::paren(const Val &v)
{
    return v.atomic ? v.sql : QLatin1Char('(') + v.sql + QLatin1Char(')');
}

QString SqliteEmitter::asText(const Val &v) const
{
    // Integers and text print alike in both engines; reals and unknowns go through
    // Jet's number-to-text rule (12.0 is "12", not SQLite's "12.0").
    if (v.ty == Ty::Text || v.ty == Ty::Int || v.ty == Ty::Date || v.ty == Ty::Null)
        return paren(v);
    if (v.ty == Ty::Cond)
        return condValue(v.sql);
    return QStringLiteral("jet_cstr(") + v.sql + QLatin1Char(')');
}

Ty SqliteEmitter::kindType(ColumnKind k) const
{
    switch (k) {
    case ColumnKind::Text: return Ty::Text;
    case ColumnKind::Integer: return Ty::Int;
    case ColumnKind::Flag: return Ty::Int;
    case ColumnKind::Double: return Ty::Real;
    case ColumnKind::Money: return Ty::Money;
    case ColumnKind::Date: return Ty::Date;
    default: return Ty::Unknown;
    }
}

QString SqliteEmitter::mark(const Expr &literal, LiteralForm form)
{
    const int slot = int(m_slots.size());
    m_slots.push_back(LiteralSlot{literal.token, form});
    QString s;
    s += QChar(kMarkOpen);
    s += QString::number(slot);
    s += QChar(kMarkClose);
    return s;
}

bool SqliteEmitter::write(const Statement &st, QString *sql, std::vector<ColumnKind> *resultKinds,
                          std::vector<LiteralSlot> *marks, QString *error)
{
    m_error.clear();
    m_slots.clear();
    QString out;
    bool ok = false;
    switch (st.kind) {
    case Statement::Select: {
        QueryOut q;
        ok = query(*st.query, nullptr, q);
        if (ok) {
            out = q.sql;
            if (resultKinds) {
                resultKinds->clear();
                for (const auto &c : q.columns)
                    resultKinds->push_back(kindOfTy(c.second));
            }
        }
        break;
    }
    case Statement::Insert:
        ok = insert(st, out);
        break;
    case Statement::Update:
        ok = update(st, out);
        break;
    case Statement::Delete: {
        Scope s;
        s.sources.push_back({st.alias.isEmpty() ? st.table : st.alias, st.table, {}, {}});
        out = QStringLiteral("DELETE FROM ") + ident(st.table);
        if (!st.alias.isEmpty())
            out += QStringLiteral(" AS ") + ident(st.alias);
        ok = true;
        if (st.where) {
            Val w;
            ok = expr(*st.where, s, w);
            out += QStringLiteral(" WHERE ") + truth(w);
        }
        break;
    }
    default:
        ok = ddl(st, out);
        break;
    }
    if (!ok) {
        if (error)
            *error = m_error.isEmpty() ? QStringLiteral("cannot translate the statement") : m_error;
        return false;
    }
    *sql = out;
    if (marks)
        *marks = m_slots;
    return true;
}

// ---- queries ----

bool SqliteEmitter::query(const Query &q, const Scope *outer, QueryOut &out)
{
    if (q.core)
        return core(*q.core, &q.orderBy, outer, out);
    // A compound: SQLite refuses ORDER BY/LIMIT inside members, so such members
    // become SELECT * FROM (member).
    QString sql;
    for (size_t i = 0; i < q.members.size(); ++i) {
        QueryOut m;
        if (!query(*q.members[i], outer, m))
            return false;
        if (i > 0)
            sql += q.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        if (m.simple && q.members.size() > 1)
            sql += m.sql;
        else
            sql += QStringLiteral("SELECT * FROM (") + m.sql + QStringLiteral(") AS u_") + QString::number(i);
        if (i == 0) {
            out.columns = m.columns;
        } else if (m.columns.size() == out.columns.size()) {
            for (size_t k = 0; k < m.columns.size(); ++k)
                if (out.columns[k].second != m.columns[k].second)
                    out.columns[k].second = Ty::Unknown;
        }
        out.tables.insert(out.tables.end(), m.tables.begin(), m.tables.end());
    }
    if (!q.orderBy.empty()) {
        sql += QStringLiteral(" ORDER BY ");
        for (size_t i = 0; i < q.orderBy.size(); ++i) {
            const Expr &e = *q.orderBy[i].expr;
            if (i)
                sql += QStringLiteral(", ");
            if (e.kind == Expr::Column) {
                sql += ident(e.text);   // result columns go by name only
                for (const auto &[name, ty] : out.columns)
                    if (ty == Ty::Text && name.compare(e.text, Qt::CaseInsensitive) == 0) {
                        sql += orderCollation();
                        break;
                    }
            } else if (e.kind == Expr::Number)
                sql += mark(e, LiteralForm::Verbatim);
            else
                return fail(QStringLiteral("ORDER BY of a UNION takes result column names"));
            if (q.orderBy[i].descending)
                sql += QStringLiteral(" DESC");
        }
    }
    out.sql = sql;
    out.simple = false;
    return true;
}

bool SqliteEmitter::collectSources(const TableRef &r, Scope &scope, std::vector<QString> &tables)
{
    switch (r.kind) {
    case TableRef::Table:
        scope.sources.push_back({r.alias.isEmpty() ? r.name : r.alias, r.name, {}, {}});
        tables.push_back(r.name);
        return true;
    case TableRef::Derived: {
        QueryOut q;
        if (!query(*r.sub, scope.outer, q))
            return false;
        scope.sources.push_back({r.alias, QString(), q.columns, q.tables});
        return true;
    }
    case TableRef::Join:
        return collectSources(*r.left, scope, tables) && collectSources(*r.right, scope, tables);
    }
    return false;
}

bool SqliteEmitter::tableRef(const TableRef &r, const Scope &scope, QString &out, bool keepRight)
{
    switch (r.kind) {
    case TableRef::Table:
        out += ident(r.name);
        if (!r.alias.isEmpty())
            out += QStringLiteral(" AS ") + ident(r.alias);
        return true;
    case TableRef::Derived: {
        QueryOut q;
        if (!query(*r.sub, scope.outer, q))
            return false;
        out += QLatin1Char('(') + q.sql + QLatin1Char(')');
        // Every derived table gets a name: some engines insist on one.
        out += QStringLiteral(" AS ") + ident(r.alias.isEmpty() ? QStringLiteral("d_") + QString::number(m_derived++) : r.alias);
        return true;
    }
    case TableRef::Join: {
        if (r.parenthesised)
            out += QLatin1Char('(');
        // SQLite scans the preserved side of a RIGHT JOIN once per row of the other
        // without an index (minutes for a join of two large derived tables); the
        // same join written as a LEFT JOIN is planned with indexes.
        const bool swap = !keepRight && r.joinType.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0;
        const TableRef &first = swap ? *r.right : *r.left;
        const TableRef &second = swap ? *r.left : *r.right;
        if (!tableRef(first, scope, out, keepRight))
            return false;
        out += QLatin1Char(' ') + (swap ? QStringLiteral("LEFT") : r.joinType) + QStringLiteral(" JOIN ");
        // A join moved to the right of another needs its own parentheses.
        const bool wrap = swap && second.kind == TableRef::Join && !second.parenthesised;
        if (wrap)
            out += QLatin1Char('(');
        if (!tableRef(second, scope, out, keepRight))
            return false;
        if (wrap)
            out += QLatin1Char(')');
        Val on;
        if (!expr(*r.on, scope, on))
            return false;
        out += QStringLiteral(" ON ") + truth(on);
        if (r.parenthesised)
            out += QLatin1Char(')');
        return true;
    }
    }
    return false;
}

bool SqliteEmitter::core(const SelectCore &c, const std::vector<OrderItem> *order, const Scope *outer, QueryOut &out)
{
    Scope scope;
    scope.outer = outer;
    for (const auto &f : c.from)
        if (!collectSources(*f, scope, out.tables))
            return false;

    QString sql = QStringLiteral("SELECT ");
    // DISTINCTROW drops repeated source rows; over one table there are none.
    if (c.distinct || (c.distinctRow && (c.from.size() > 1 || (c.from.size() == 1 && c.from[0]->kind == TableRef::Join))))
        sql += QStringLiteral("DISTINCT ");
    int unnamed = 0;
    for (size_t i = 0; i < c.items.size(); ++i) {
        const SelectItem &item = c.items[i];
        if (i)
            sql += QStringLiteral(", ");
        if (item.expr->kind == Expr::Star) {
            if (item.expr->qualifier.isEmpty()) {
                sql += QLatin1Char('*');
                for (const Source &src : scope.sources) {
                    if (!src.table.isEmpty()) {
                        for (const QString &col : m_types.columnsOf(src.table))
                            out.columns.emplace_back(col, kindType(m_types.kindOf(src.table, col)));
                    } else {
                        out.columns.insert(out.columns.end(), src.columns.begin(), src.columns.end());
                    }
                }
            } else {
                sql += ident(item.expr->qualifier) + QStringLiteral(".*");
                for (const Source &src : scope.sources) {
                    if (!sameName(src.alias, item.expr->qualifier))
                        continue;
                    if (!src.table.isEmpty()) {
                        for (const QString &col : m_types.columnsOf(src.table))
                            out.columns.emplace_back(col, kindType(m_types.kindOf(src.table, col)));
                    } else {
                        out.columns.insert(out.columns.end(), src.columns.begin(), src.columns.end());
                    }
                }
            }
            continue;
        }
        Val v;
        if (!value(*item.expr, scope, v))
            return false;
        sql += v.sql;
        QString name = item.alias;
        if (name.isEmpty() && item.expr->kind != Expr::Column)
            name = QStringLiteral("Expr%1").arg(1000 + unnamed++);   // Jet's names for unnamed expressions
        if (!name.isEmpty()) {
            sql += QStringLiteral(" AS ") + ident(name);
            scope.aliases.emplace_back(name, v.ty);
        }
        out.columns.emplace_back(name.isEmpty() ? item.expr->text : name, v.ty);
    }
    if (!c.from.empty()) {
        bool bareStar = false;
        for (const SelectItem &item : c.items)
            bareStar = bareStar || (item.expr->kind == Expr::Star && item.expr->qualifier.isEmpty());
        sql += QStringLiteral(" FROM ");
        for (size_t i = 0; i < c.from.size(); ++i) {
            if (i)
                sql += QStringLiteral(", ");
            if (!tableRef(*c.from[i], scope, sql, bareStar))
                return false;
        }
    }
    if (c.where) {
        Val w;
        if (!expr(*c.where, scope, w))
            return false;
        sql += QStringLiteral(" WHERE ") + truth(w);
    }
    if (!c.groupBy.empty()) {
        sql += QStringLiteral(" GROUP BY ");
        for (size_t i = 0; i < c.groupBy.size(); ++i) {
            Val g;
            if (!value(*c.groupBy[i], scope, g))
                return false;
            if (i)
                sql += QStringLiteral(", ");
            sql += g.sql;
            // Groups of text ignore case as Jet's do; columns carry NOCASE already.
            if (g.ty == Ty::Text && !g.textColumn)
                sql += groupCollation();
        }
    }
    if (c.having) {
        Val h;
        if (!expr(*c.having, scope, h))
            return false;
        sql += QStringLiteral(" HAVING ") + truth(h);
    }
    if (order && !order->empty()) {
        sql += QStringLiteral(" ORDER BY ");
        for (size_t i = 0; i < order->size(); ++i) {
            Val o;
            if (!value(*(*order)[i].expr, scope, o))
                return false;
            if (i)
                sql += QStringLiteral(", ");
            // Text in the order people read it (pinyin, case ignored), which is
            // also the order of the indexes of sorted lists.
            if (o.ty == Ty::Text && !o.literal)
                sql += paren(o) + orderCollation();
            else
                sql += o.sql;
            if ((*order)[i].descending)
                sql += QStringLiteral(" DESC");
        }
    }
    if (c.top >= 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(c.top);
    out.sql = sql;
    out.simple = (!order || order->empty()) && c.top < 0;
    return true;
}

// ---- writes ----

bool SqliteEmitter::toColumnKind(Val v, ColumnKind kind, QString &out)
{
    if (v.ty == Ty::Null) {
        out = QStringLiteral("NULL");
        return true;
    }
    if (v.ty == Ty::Cond) {
        out = condValue(v.sql);
        return true;
    }
    switch (kind) {
    case ColumnKind::Date:
        if (v.ty == Ty::Date) {
            out = v.sql;
        } else if (v.literal && v.literal->kind == Expr::String) {
            if (!jetdate::canonicalize(v.literal->text))
                return fail(QStringLiteral("not a date: '") + v.literal->text + QLatin1Char('\''));
            out = mark(*v.literal, LiteralForm::DateText);
        } else {
            out = QStringLiteral("jet_todate(") + v.sql + QLatin1Char(')');
        }
        return true;
    case ColumnKind::Money:
        if (v.literal && v.literal->kind == Expr::Number) {
            Money m;
            if (!Money::parse(v.literal->text, &m))
                return fail(QStringLiteral("not a currency amount: ") + v.literal->text);
            out = mark(*v.literal, LiteralForm::Money);
        } else if (v.column && v.ty == Ty::Money) {
            out = v.sql;
        } else {
            // Every currency value is stored rounded to four decimals, so that
            // relative updates never drift.
            out = QStringLiteral("jet_money(") + (v.ty == Ty::Text ? numberFromText(v.sql, kind) : v.sql) + QLatin1Char(')');
        }
        return true;
    case ColumnKind::Integer:
        if (v.literal && v.literal->kind == Expr::Number && v.literal->text.contains(QLatin1Char('.'))) {
            out = QStringLiteral("jet_cint(") + v.sql + QLatin1Char(')');
        } else if (v.ty == Ty::Real || v.ty == Ty::Money) {
            out = QStringLiteral("jet_cint(") + v.sql + QLatin1Char(')');
        } else {
            out = v.ty == Ty::Text ? numberFromText(v.sql, kind) : v.sql;
        }
        return true;
    case ColumnKind::Flag:
    case ColumnKind::Double:
        out = v.ty == Ty::Text ? numberFromText(v.sql, kind) : v.sql;
        return true;
    case ColumnKind::Text:
        if (v.literal && v.literal->kind == Expr::Number)
            out = mark(*v.literal, LiteralForm::NumberAsText);
        else if (v.ty == Ty::Real || v.ty == Ty::Money)
            out = asText(v);
        else
            out = v.sql;
        return true;
    default:
        out = v.sql;
        return true;
    }
}

bool SqliteEmitter::insert(const Statement &st, QString &out)
{
    std::vector<QString> cols = st.columns;
    if (cols.empty())
        cols = m_types.columnsOf(st.table);
    out = QStringLiteral("INSERT INTO ") + ident(st.table);
    if (!st.columns.empty()) {
        out += QStringLiteral(" (");
        for (size_t i = 0; i < st.columns.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            out += ident(st.columns[i]);
        }
        out += QLatin1Char(')');
    }
    auto kindAt = [&](size_t i) {
        return i < cols.size() ? m_types.kindOf(st.table, cols[i]) : ColumnKind::Unknown;
    };
    Scope empty;
    if (!st.values.empty()) {
        out += QStringLiteral(" VALUES (");
        for (size_t i = 0; i < st.values.size(); ++i) {
            Val v;
            QString piece;
            if (!value(*st.values[i], empty, v) || !toColumnKind(v, kindAt(i), piece))
                return false;
            if (i)
                out += QStringLiteral(", ");
            out += piece;
        }
        out += QLatin1Char(')');
        return true;
    }
    QueryOut q;
    if (!query(*st.query, nullptr, q))
        return false;
    // Convert the selected values to the kinds of the target columns.
    bool needs = false;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        const ColumnKind k = kindAt(i);
        const Ty t = q.columns[i].second;
        if ((k == ColumnKind::Date && t != Ty::Date) || (k == ColumnKind::Money && t != Ty::Money)
            || (k == ColumnKind::Integer && (t == Ty::Real || t == Ty::Money)) || t == Ty::Cond)
            needs = true;
    }
    if (!needs || q.columns.empty()) {
        out += QLatin1Char(' ') + q.sql;
        return true;
    }
    QString select = QStringLiteral("SELECT ");
    for (size_t i = 0; i < q.columns.size(); ++i) {
        Val v;
        v.sql = QStringLiteral("q_.") + ident(q.columns[i].first);
        v.ty = q.columns[i].second == Ty::Cond ? Ty::Int : q.columns[i].second;
        v.atomic = true;
        QString piece;
        if (!toColumnKind(v, kindAt(i), piece))
            return false;
        if (i)
            select += QStringLiteral(", ");
        select += piece;
    }
    out += QLatin1Char(' ') + select + QStringLiteral(" FROM (") + q.sql + QStringLiteral(") AS q_");
    return true;
}

bool SqliteEmitter::update(const Statement &st, QString &out)
{
    Scope s;
    s.sources.push_back({st.alias.isEmpty() ? st.table : st.alias, st.table, {}, {}});
    std::vector<QString> tables;
    if (st.joined && !collectSources(*st.joined, s, tables))
        return false;
    out = QStringLiteral("UPDATE ") + ident(st.table);
    if (!st.alias.isEmpty())
        out += QStringLiteral(" AS ") + ident(st.alias);
    out += QStringLiteral(" SET ");
    for (size_t i = 0; i < st.assignments.size(); ++i) {
        Val v;
        QString piece;
        if (!value(*st.assignments[i].second, s, v)
            || !toColumnKind(v, m_types.kindOf(st.table, st.assignments[i].first), piece))
            return false;
        if (i)
            out += QStringLiteral(", ");
        out += ident(st.assignments[i].first) + QStringLiteral(" = ") + piece;
    }
    QString where;
    if (st.joined) {
        out += QStringLiteral(" FROM ");
        if (!tableRef(*st.joined, s, out))
            return false;
        Val on;
        if (!expr(*st.joinOn, s, on))
            return false;
        where = QLatin1Char('(') + truth(on) + QLatin1Char(')');
    }
    if (st.where) {
        Val w;
        if (!expr(*st.where, s, w))
            return false;
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + QLatin1Char('(') + truth(w) + QLatin1Char(')');
    }
    if (!where.isEmpty())
        out += QStringLiteral(" WHERE ") + where;
    return true;
}

bool SqliteEmitter::columnType(const ColumnDef &d, QString &out)
{
    const QString &t = d.type;
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (t == QLatin1String(n))
                return true;
        return false;
    };
    // The declared names are those ColumnKind reads back, so typing keeps working.
    if (is({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "STRING", "ALPHANUMERIC", "CHARACTER", "GUID"}))
        out = d.size > 0 || t == QLatin1String("GUID")
                  ? QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(t == QLatin1String("GUID") ? 38 : d.size)
                  : QStringLiteral("VARCHAR(255) COLLATE NOCASE");
    else if (is({"MEMO", "LONGTEXT", "NOTE", "NTEXT", "LONGCHAR"}))
        out = QStringLiteral("LONGTEXT COLLATE NOCASE");
    else if (is({"LONG", "INTEGER", "INT", "SHORT", "SMALLINT", "BYTE", "TINYINT", "INTEGER1", "INTEGER2", "INTEGER4",
                 "INT4", "INT2", "BIGINT"}))
        out = QStringLiteral("INTEGER");
    else if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"}))
        out = QStringLiteral("INTEGER");
    else if (is({"DOUBLE", "FLOAT", "SINGLE", "REAL", "FLOAT4", "FLOAT8", "NUMBER", "NUMERIC", "DECIMAL", "IEEEDOUBLE", "IEEESINGLE"}))
        out = QStringLiteral("DOUBLE");
    else if (is({"CURRENCY", "MONEY"}))
        out = QStringLiteral("CURRENCY");
    else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
        out = QStringLiteral("DATETIME");
    else if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"}))
        out = QStringLiteral("YESNO");
    else if (is({"LONGBINARY", "OLEOBJECT", "IMAGE", "BINARY", "VARBINARY", "GENERAL"}))
        out = QStringLiteral("LONGBLOB");
    else
        return fail(QStringLiteral("unknown column type ") + t);
    const bool counter = is({"COUNTER", "AUTOINCREMENT", "IDENTITY"});
    if (d.primaryKey || counter)
        out += counter ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
    if (d.notNull)
        out += QStringLiteral(" NOT NULL");
    if (d.unique)
        out += QStringLiteral(" UNIQUE");
    if (d.defaultValue) {
        Scope empty;
        Val v;
        m_inDefault = true;
        const bool ok = value(*d.defaultValue, empty, v);
        m_inDefault = false;
        if (!ok)
            return false;
        if (!v.literal && v.ty != Ty::Null && v.ty != Ty::Date)
            return fail(QStringLiteral("DEFAULT takes a constant"));
        out += QStringLiteral(" DEFAULT ") + (v.atomic ? v.sql : QLatin1Char('(') + v.sql + QLatin1Char(')'));
    } else if (out.startsWith(QLatin1String("YESNO"))) {
        out += QStringLiteral(" DEFAULT 0");   // a Yes/No column starts as No
    }
    return true;
}

bool SqliteEmitter::ddl(const Statement &st, QString &out)
{
    switch (st.kind) {
    case Statement::CreateTable: {
        out = QStringLiteral("CREATE TABLE ") + ident(st.table) + QStringLiteral(" (");
        for (size_t i = 0; i < st.columnDefs.size(); ++i) {
            QString type;
            if (!columnType(st.columnDefs[i], type))
                return false;
            if (i)
                out += QStringLiteral(", ");
            out += ident(st.columnDefs[i].name) + QLatin1Char(' ') + type;
        }
        if (!st.primaryKey.empty()) {
            out += QStringLiteral(", PRIMARY KEY (");
            for (size_t i = 0; i < st.primaryKey.size(); ++i)
                out += (i ? QStringLiteral(", ") : QString()) + ident(st.primaryKey[i]);
            out += QLatin1Char(')');
        }
        out += QLatin1Char(')');
        return true;
    }
    case Statement::AlterAddColumn: {
        ColumnDef d;
        QString type;
        const ColumnDef &c = st.columnDefs.front();
        if (c.primaryKey)
            return fail(QStringLiteral("cannot add a key column"));
        if (!columnType(c, type))
            return false;
        out = QStringLiteral("ALTER TABLE ") + ident(st.table) + QStringLiteral(" ADD COLUMN ") + ident(c.name)
              + QLatin1Char(' ') + type;
        return true;
    }
    case Statement::AlterDropColumn:
        out = QStringLiteral("ALTER TABLE ") + ident(st.table) + QStringLiteral(" DROP COLUMN ") + ident(st.columns.front());
        return true;
    case Statement::DropTable:
        out = QStringLiteral("DROP TABLE ") + ident(st.table);
        return true;
    case Statement::CreateIndex:
        out = QStringLiteral("CREATE ") + (st.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ")
              + ident(st.indexName) + QStringLiteral(" ON ") + ident(st.table) + QStringLiteral(" (");
        for (size_t i = 0; i < st.columns.size(); ++i)
            out += (i ? QStringLiteral(", ") : QString()) + ident(st.columns[i])
                   + (st.descending[i] ? QStringLiteral(" DESC") : QString());
        out += QLatin1Char(')');
        return true;
    case Statement::DropIndex:
        out = QStringLiteral("DROP INDEX ") + ident(st.indexName);
        return true;
    default:
        return fail(QStringLiteral("unexpected statement"));
    }
}

} // namespace tyke::jet
