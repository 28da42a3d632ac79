#include "engine/PgEmitter.h"

#include "engine/JetTranslator.h"

namespace tyke::jet {

QString PgEmitter::ident(const QString &name) const
{
    if (const auto *names = dynamic_cast<const PgNameCatalog *>(&m_types))
        return SqliteEmitter::ident(names->canonicalName(name));
    return SqliteEmitter::ident(name);
}

QString PgEmitter::condValue(const QString &cond) const
{
    return QStringLiteral("(-((") + cond + QStringLiteral(")::int))");
}

QString PgEmitter::truth(const Val &v) const
{
    if (v.ty == Ty::Cond)
        return QLatin1Char('(') + v.sql + QLatin1Char(')');
    // Jet takes any non-zero number as true; PostgreSQL wants a boolean.
    return QLatin1Char('(') + paren(v) + QStringLiteral(" <> 0)");
}

QString PgEmitter::xorOf(const Val &a, const Val &b) const
{
    return QLatin1Char('(') + truth(a) + QStringLiteral(" <> ") + truth(b) + QLatin1Char(')');
}

QString PgEmitter::realDivide(const Val &a, const Val &b) const
{
    return QStringLiteral("CAST(") + a.sql + QStringLiteral(" AS double precision) / ") + paren(b);
}

QString PgEmitter::typedDate(const QString &text) const
{
    return QStringLiteral("CAST(") + text + QStringLiteral(" AS timestamp(0))");
}

QString PgEmitter::numberFromText(const QString &sql, ColumnKind kind) const
{
    const char *type = kind == ColumnKind::Integer ? " AS integer)"
                       : kind == ColumnKind::Flag  ? " AS smallint)"
                       : kind == ColumnKind::Money ? " AS numeric)"
                                                   : " AS double precision)";
    return QStringLiteral("CAST(trim(") + sql + QLatin1Char(')') + QLatin1String(type);
}

QString PgEmitter::asText(const Val &v) const
{
    switch (v.ty) {
    case Ty::Text:
        return paren(v);
    case Ty::Null:
        return QStringLiteral("CAST(NULL AS text)");
    case Ty::Int:
        return QStringLiteral("CAST(") + v.sql + QStringLiteral(" AS text)");
    case Ty::Cond:
        return QStringLiteral("CAST(") + condValue(v.sql) + QStringLiteral(" AS text)");
    default:
        return QStringLiteral("jet_cstr(") + v.sql + QLatin1Char(')');
    }
}

void PgEmitter::numberAsText(Val &v) const
{
    v.sql = asText(v);
    v.ty = Ty::Text;
    v.atomic = true;
    v.literal = nullptr;
}

QString PgEmitter::catOf(const Val &a, const Val &b) const
{
    return QStringLiteral("jet_cat(") + asText(a) + QStringLiteral(", ") + asText(b) + QLatin1Char(')');
}

QString PgEmitter::choose(const Val &c, const Val &a, const Val &b) const
{
    // CASE evaluates only the chosen branch, as Jet's IIF does.
    return QStringLiteral("(CASE WHEN ") + truth(c) + QStringLiteral(" THEN ") + a.sql + QStringLiteral(" ELSE ") + b.sql
           + QStringLiteral(" END)");
}

QString PgEmitter::functionName(const char *name) const
{
    const QLatin1String n(name);
    if (n == QLatin1String("char"))
        return QStringLiteral("chr");
    if (n == QLatin1String("unicode"))
        return QStringLiteral("ascii");
    // The built-in refuses the case-insensitive collation of text columns.
    if (n == QLatin1String("replace"))
        return QStringLiteral("jet_replace");
    if (n == QLatin1String("length"))
        return QStringLiteral("char_length");
    return QString(n);
}

bool PgEmitter::like(const Expr &e, const Scope &s, Val &out)
{
    Val a, p;
    if (!value(*e.args[0], s, a) || !value(*e.args[1], s, p))
        return false;
    // LIKE cannot run under a case-insensitive (nondeterministic) collation:
    // ILIKE under "C" folds ASCII case as SQLite's LIKE does.
    const QString left = QLatin1Char('(') + asText(a) + QStringLiteral(" COLLATE \"C\")");
    QString op = e.negated ? QStringLiteral(" NOT ILIKE ") : QStringLiteral(" ILIKE ");
    out.ty = Ty::Cond;
    if (p.literal && p.literal->kind == Expr::String) {
        const QString &pat = p.literal->text;
        // Digits and Han characters need no case folding, which costs ILIKE a lower-cased
        // copy of every row's text (whether a pattern has letters is part of its shape).
        if (!hasCasedLetter(pat))
            op = e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ");
        if (!pat.contains(QLatin1Char('['))) {
            // A backslash is an ordinary character in Jet's patterns.
            out.sql = left + op + p.sql + QStringLiteral(" ESCAPE ''");
            return true;
        }
        QString conv;
        if (!likePattern(pat, &conv))
            return fail(QStringLiteral("LIKE character lists are not supported: ") + pat);
        out.sql = left + op + mark(*p.literal, LiteralForm::LikePattern) + QStringLiteral(" ESCAPE '\\'");
        return true;
    }
    out.sql = left + op + QStringLiteral("jet_likepat(") + asText(p) + QStringLiteral(") ESCAPE '\\'");
    return true;
}

bool PgEmitter::columnType(const ColumnDef &d, QString &out)
{
    QString sqlite;
    if (!SqliteEmitter::columnType(d, sqlite))
        return false;
    // The SQLite declaration names the kind; PostgreSQL gets its own type for it.
    // Text keeps COLLATE NOCASE (a collation of that name exists on the server).
    struct Map {
        const char *from;
        const char *to;
    };
    static const Map kinds[] = {
        {"LONGTEXT", "text"},
        {"INTEGER PRIMARY KEY AUTOINCREMENT", "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {"INTEGER", "integer"},
        {"DOUBLE", "double precision"},
        {"CURRENCY", "numeric(19,4)"},
        {"DATETIME", "timestamp(0)"},
        {"YESNO", "smallint"},
        {"LONGBLOB", "bytea"},
    };
    for (const Map &m : kinds) {
        const QLatin1String from(m.from);
        if (sqlite.startsWith(from)) {
            out = QLatin1String(m.to) + sqlite.mid(from.size());
            return true;
        }
    }
    out = sqlite;   // VARCHAR(n) COLLATE NOCASE
    return true;
}

} // namespace tyke::jet

namespace tyke::jet {

namespace {

// A Jet date mask as a to_char pattern; empty when it holds anything else.
QString toCharPattern(const QString &mask)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == lc)
            ++run;
        QString piece;
        if (lc == QLatin1Char('y') && (run == 4 || run == 2))
            piece = run == 4 ? QStringLiteral("YYYY") : QStringLiteral("YY");
        else if (lc == QLatin1Char('m') && run <= 2)
            piece = afterHour ? (run == 2 ? QStringLiteral("MI") : QStringLiteral("FMMI"))
                              : (run == 2 ? QStringLiteral("MM") : QStringLiteral("FMMM"));
        else if (lc == QLatin1Char('d') && run <= 2)
            piece = run == 2 ? QStringLiteral("DD") : QStringLiteral("FMDD");
        else if (lc == QLatin1Char('h') && run <= 2)
            piece = run == 2 ? QStringLiteral("HH24") : QStringLiteral("FMHH24");
        else if (lc == QLatin1Char('n') && run <= 2)
            piece = run == 2 ? QStringLiteral("MI") : QStringLiteral("FMMI");
        else if (lc == QLatin1Char('s') && run <= 2)
            piece = run == 2 ? QStringLiteral("SS") : QStringLiteral("FMSS");
        else if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char(' ')
                 || c == QLatin1Char('.'))
            piece = QString(run, c);
        else
            return QString();
        // Minutes follow an hour even across separators (hh:mm).
        if (lc.isLetter())
            afterHour = lc == QLatin1Char('h');
        out += piece;
        i += run;
    }
    return out;
}

// Whether the expression reads a column (of this row or an outer one); a
// subquery counts as reading one.
bool readsColumns(const Expr &e)
{
    if (e.kind == Expr::Column || e.kind == Expr::Star || e.sub)
        return true;
    for (const ExprPtr &a : e.args)
        if (a && readsColumns(*a))
            return true;
    return false;
}

// Whether the text is a single parenthesised subquery already.
bool oneSubquery(const QString &sql)
{
    if (!sql.startsWith(QLatin1String("(SELECT ")))
        return false;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')') && --depth == 0)
            return i == sql.size() - 1;
    }
    return false;
}

// A part that is the same for every row (NOW() - 7, a date built from it) is
// computed once per statement: as an uncorrelated subquery it becomes an
// InitPlan instead of a call per row.
void once(const Expr &e, Val &v)
{
    if (!readsColumns(e) && !v.literal && v.ty != Ty::Null && e.kind != Expr::DateLit && e.kind != Expr::Number
        && e.kind != Expr::String && !oneSubquery(v.sql)) {
        v.sql = QStringLiteral("(SELECT ") + v.sql + QLatin1Char(')');
        v.atomic = true;
    }
}

} // namespace

bool PgEmitter::inlineCall(const QString &name, const Expr &e, const Scope &s, std::vector<Val> &args, Val &out)
{
    // The clock is read once per statement: inline, the setting behind it would be
    // read and parsed again for every row. A column default cannot hold a subquery.
    if (args.empty() && !m_inDefault
        && (name == QLatin1String("NOW") || name == QLatin1String("DATE") || name == QLatin1String("TIME"))) {
        out.sql = QStringLiteral("(SELECT jet_") + name.toLower() + QStringLiteral("())");
        out.ty = Ty::Date;
        out.atomic = true;
        return true;
    }
    if ((name == QLatin1String("CDATE") || name == QLatin1String("CVDATE")) && e.args.size() == 1) {
        const Expr &cat = *e.args[0];
        if (cat.kind == Expr::Binary && (cat.op == QLatin1String("+") || cat.op == QLatin1String("&"))
            && cat.args[0]->kind == Expr::String && cat.args[1]->kind == Expr::Call
            && cat.args[1]->text.compare(QLatin1String("FORMAT"), Qt::CaseInsensitive) == 0 && cat.args[1]->args.size() == 2
            && cat.args[1]->args[1]->kind == Expr::String && cat.args[1]->args[1]->text.toLower() == QLatin1String("-mm-dd")) {
            QString year;
            Val date;
            if (numericText(cat.args[0]->text, &year) && !year.contains(QLatin1Char('.')) && value(*cat.args[1]->args[0], s, date)
                && date.ty == Ty::Date) {
                // Written out rather than through a function: it runs for every row.
                // The day exists in that year unless it is 29 February of a common year;
                // with the year written in, the server folds that test away.
                const QString y = QStringLiteral("CAST(") + mark(*cat.args[0], LiteralForm::NumericString) + QStringLiteral(" AS integer)");
                const QString mo = QStringLiteral("CAST(date_part('month', ") + date.sql + QStringLiteral(") AS integer)");
                const QString d = QStringLiteral("CAST(date_part('day', ") + date.sql + QStringLiteral(") AS integer)");
                out.sql = QStringLiteral("(CASE WHEN ") + y + QStringLiteral(" NOT BETWEEN 100 AND 9999 OR (") + mo
                          + QStringLiteral(" = 2 AND ") + d + QStringLiteral(" = 29 AND NOT (") + y + QStringLiteral(" % 4 = 0 AND (")
                          + y + QStringLiteral(" % 100 <> 0 OR ") + y + QStringLiteral(" % 400 = 0))) THEN NULL ELSE make_timestamp(")
                          + y + QStringLiteral(", ") + mo + QStringLiteral(", ") + d + QStringLiteral(", 0, 0, 0) END)");
                out.ty = Ty::Date;
                out.atomic = true;
                if (!m_inDefault)
                    once(e, out);
                return true;
            }
        }
    }
    if (name == QLatin1String("DATEDIFF") && args.size() == 3 && e.args[0]->kind == Expr::String) {
        const QString interval = e.args[0]->text.toLower();
        Val a = args[1], b = args[2];
        if (!dateOperand(a) || !dateOperand(b) || a.ty != Ty::Date || b.ty != Ty::Date)
            return false;
        if (!m_inDefault) {
            once(*e.args[1], a);
            once(*e.args[2], b);
        }
        // A side that reads no column (NOW()) is counted once per statement, not per row.
        auto side = [&](const Expr &x, const QString &count) {
            Val v;
            v.sql = count;
            v.ty = Ty::Int;
            if (!m_inDefault)
                once(x, v);
            return v.sql;
        };
        auto part = [](const char *what, const Val &v) {
            return QStringLiteral("CAST(date_part('") + QLatin1String(what) + QStringLiteral("', ") + v.sql + QStringLiteral(") AS bigint)");
        };
        // Sunday-based weeks: day numbers from a Sunday, shifted so that integer
        // division rounds down for dates before it too.
        auto week = [](const Val &v) {
            return QStringLiteral("((CAST(") + v.sql + QStringLiteral(" AS date) - DATE '1899-12-31' + 7000000) / 7)");
        };
        auto months = [&](const Val &v) { return QLatin1Char('(') + part("year", v) + QStringLiteral(" * 12 + ") + part("month", v) + QLatin1Char(')'); };
        auto quarters = [&](const Val &v) {
            return QLatin1Char('(') + part("year", v) + QStringLiteral(" * 4 + (") + part("month", v) + QStringLiteral(" - 1) / 3)");
        };
        auto between = [&](const QString &to, const QString &from) {
            return QLatin1Char('(') + side(*e.args[2], to) + QStringLiteral(" - ") + side(*e.args[1], from) + QLatin1Char(')');
        };
        if (interval == QLatin1String("d") || interval == QLatin1String("y"))
            out.sql = QStringLiteral("CAST(CAST(") + b.sql + QStringLiteral(" AS date) - CAST(") + a.sql + QStringLiteral(" AS date) AS bigint)");
        else if (interval == QLatin1String("m"))
            out.sql = between(months(b), months(a));
        else if (interval == QLatin1String("q"))
            out.sql = between(quarters(b), quarters(a));
        else if (interval == QLatin1String("yyyy"))
            out.sql = between(part("year", b), part("year", a));
        else if (interval == QLatin1String("ww"))
            out.sql = between(week(b), week(a));
        else
            return false;
        out.ty = Ty::Int;
        out.atomic = true;
        return true;
    }
    if (name == QLatin1String("FORMAT") && args.size() == 2 && args[0].ty == Ty::Date && e.args[1]->kind == Expr::String) {
        const QString pattern = toCharPattern(e.args[1]->text);
        if (pattern.isEmpty())
            return false;
        out.sql = QStringLiteral("to_char(") + args[0].sql + QStringLiteral(", '") + pattern + QStringLiteral("')");
        out.ty = Ty::Text;
        out.atomic = true;
        return true;
    }
    return false;
}

} // namespace tyke::jet
