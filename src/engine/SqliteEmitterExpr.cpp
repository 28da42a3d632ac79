// Expressions of SqliteEmitter: operators, comparisons, LIKE and column typing.
#include "engine/SqliteEmitter.h"

#include "engine/JetDate.h"
#include "engine/JetTranslator.h"

namespace tyke::jet {

namespace {
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Ranks the result type for -, * and numeric +: Real beats Money, and Money beats Int. Money times
// Int stays Money, Money times Real gives Real, and a condition counts as Int. One Real or Money
// operand settles the type whatever the other one is; without such an operand, a pair that is not
// all Int or Cond comes out Unknown.
Ty arithmeticType(Ty a, Ty b)
{
    if (a == Ty::Real || b == Ty::Real)
        return Ty::Real;
    if (a == Ty::Money || b == Ty::Money)
        return Ty::Money;
    if ((a == Ty::Int || a == Ty::Cond) && (b == Ty::Int || b == Ty::Cond))
        return Ty::Int;
    return Ty::Unknown;
}
} // namespace

// Walks from the innermost scope outwards and stops at the first match, so a column of a subquery
// hides one of the same name in the query around it. Within a scope the sources are tried in
// order, and the aliases only after them.
Ty SqliteEmitter::lookup(const Scope &s, const QString &qualifier, const QString &name, bool *found) const
{
    for (const Scope *sc = &s; sc; sc = sc->outer) {
        for (const Source &src : sc->sources) {
            if (!qualifier.isEmpty() && !sameName(src.alias, qualifier))
                continue;
            if (!src.table.isEmpty()) {
                const ColumnKind k = m_types.kindOf(src.table, name);
                if (k != ColumnKind::Unknown) {
                    *found = true;
                    return kindType(k);
                }
            } else {
                // A source without a table name brings its own column list, which is tried before
                // the tables inside it. A listed column counts as found even when its type is
                // Unknown.
                for (const auto &c : src.columns) {
                    if (sameName(c.first, name)) {
                        *found = true;
                        return c.second;
                    }
                }
                for (const QString &t : src.innerTables) {
                    const ColumnKind k = m_types.kindOf(t, name);
                    if (k != ColumnKind::Unknown) {
                        *found = true;
                        return kindType(k);
                    }
                }
            }
            // Once the qualifier has matched a source, the search must end here. Going on could
            // take the type from a source with the same alias in an outer scope, which the SQL
            // would not refer to.
            if (!qualifier.isEmpty()) {
                *found = true;   // the source is known, the column kind is not
                return Ty::Unknown;
            }
        }
        // A qualified name can't mean an output alias, so aliases are tried for bare names only. A
        // source column of known kind with the same name has already won by now.
        if (qualifier.isEmpty()) {
            for (const auto &a : sc->aliases) {
                if (sameName(a.first, name)) {
                    *found = true;
                    // Reported as Int because column() emits just the name; with Cond, value()
                    // would put that name through condValue().
                    return a.second == Ty::Cond ? Ty::Int : a.second;
                }
            }
        }
    }
    *found = false;
    return Ty::Unknown;
}

// Does not fail on a name that lookup() can't resolve: found is ignored, the type stays Unknown
// and the name goes into the SQL as written. textColumn is what later lets comparison() and IN
// leave out COLLATE NOCASE.
bool SqliteEmitter::column(const Expr &e, const Scope &s, Val &out)
{
    bool found = false;
    out.ty = lookup(s, e.qualifier, e.text, &found);
    out.sql = e.qualifier.isEmpty() ? ident(e.text) : ident(e.qualifier) + QLatin1Char('.') + ident(e.text);
    out.atomic = true;
    out.column = true;
    out.textColumn = out.ty == Ty::Text;
    return true;
}

// Used wherever an operand must be a plain value. expr() may hand back a bare condition (Cond),
// which suits NOT, AND and OR; here it is turned into an Int value first, so callers of value() do
// not meet Cond.
bool SqliteEmitter::value(const Expr &e, const Scope &s, Val &out)
{
    if (!expr(e, s, out))
        return false;
    if (out.ty == Ty::Cond) {
        out.sql = condValue(out.sql);
        out.ty = Ty::Int;
        out.atomic = true;
    }
    return true;
}

bool SqliteEmitter::expr(const Expr &e, const Scope &s, Val &out)
{
    // Callers may pass a used Val; the reset keeps old flags such as atomic or literal out of
    // branches that do not set them.
    out = Val();
    switch (e.kind) {
    case Expr::Number:
        out.sql = mark(e, LiteralForm::Verbatim);
        // The spelling decides the type: 5 is Int, while 5.0 and 5e0 are Real.
        out.ty = (e.text.contains(QLatin1Char('.')) || e.text.contains(QLatin1Char('e')) || e.text.contains(QLatin1Char('E')))
                     ? Ty::Real
                     : Ty::Int;
        out.atomic = true;
        out.literal = &e;
        return true;
    case Expr::String:
        out.sql = mark(e, LiteralForm::Quote);
        out.ty = Ty::Text;
        out.atomic = true;
        // Keeps the way back to the literal, so that a later operator can mark it again in another
        // form, as a date, a number or a LIKE pattern. The pointer refers into the expression
        // tree, so the Val must not outlive it.
        out.literal = &e;
        return true;
    case Expr::DateLit:
        out.sql = typedDate(mark(e, LiteralForm::DateLiteral));
        out.ty = Ty::Date;
        out.atomic = true;
        return true;
    case Expr::Null:
        out.sql = QStringLiteral("NULL");
        out.ty = Ty::Null;
        out.atomic = true;
        return true;
    case Expr::Bool:
        // True is -1, with its own parentheses because the result is passed on as atomic: x - True
        // must become "x - (-1)", not "x --1", which SQL reads as a comment.
        out.sql = e.number ? QStringLiteral("(-1)") : QStringLiteral("0");
        out.ty = Ty::Int;
        out.atomic = true;
        return true;
    case Expr::Column:
        return column(e, s, out);
    case Expr::Star:
        return fail(QStringLiteral("* is not a value"));
    case Expr::Unary: {
        Val a;
        if (e.op == QLatin1String("NOT")) {
            // Takes expr() and not value(), so that a condition under NOT reaches truth() as a
            // condition and not as a converted number.
            if (!expr(*e.args[0], s, a))
                return false;
            out.sql = QStringLiteral("NOT ") + truth(a);
            out.ty = Ty::Cond;
            return true;
        }
        if (!value(*e.args[0], s, a))
            return false;
        // Always parenthesised: "30 - (-7)" must never read as a comment.
        out.sql = QStringLiteral("(-") + paren(a) + QLatin1Char(')');
        // Negating text, a date or something of unknown type yields a number, typed Real. Int,
        // Money and Null keep their type.
        out.ty = a.ty == Ty::Text || a.ty == Ty::Unknown || a.ty == Ty::Date ? Ty::Real : a.ty;
        out.atomic = true;
        return true;
    }
    case Expr::Binary:
        return binaryOp(e, s, out);
    case Expr::Call:
        return call(e, s, out);
    case Expr::IsNull: {
        Val a;
        if (!value(*e.args[0], s, a))
            return false;
        out.sql = paren(a) + (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        out.ty = Ty::Cond;
        return true;
    }
    case Expr::Like:
        return like(e, s, out);
    case Expr::Between: {
        Val a, lo, hi;
        if (!value(*e.args[0], s, a) || !value(*e.args[1], s, lo) || !value(*e.args[2], s, hi))
            return false;
        // Only a date on the left turns the bounds into dates. A bound that is a string constant
        // but no date ends the translation here.
        if (a.ty == Ty::Date && (!dateOperand(lo) || !dateOperand(hi)))
            return false;
        // The collation goes on the left operand because SQLite treats BETWEEN as two comparisons
        // that share it, so it governs both bounds.
        QString left = paren(a);
        // A range of text is a stretch of the order lists show.
        if (a.ty == Ty::Text)
            left += orderCollation();
        out.sql = left + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + paren(lo)
                  + QStringLiteral(" AND ") + paren(hi);
        out.ty = Ty::Cond;
        return true;
    }
    case Expr::In: {
        Val a;
        if (!value(*e.args[0], s, a))
            return false;
        QString left = paren(a);
        // For IN, SQLite takes the collation from the left side, so NOCASE has to be attached
        // there. An operand of unknown type gets it only if the list holds a string constant: with
        // the list (1, 2) it is left alone, with ('a', 2) it is not. A text column and a subquery
        // list get nothing added.
        if ((a.ty == Ty::Text || a.ty == Ty::Unknown) && !a.textColumn && !e.sub) {
            bool anyText = false;
            for (size_t i = 1; i < e.args.size(); ++i)
                anyText |= e.args[i]->kind == Expr::String;
            if (a.ty == Ty::Text || anyText)
                left += QStringLiteral(" COLLATE NOCASE");
        }
        out.sql = left + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("));
        if (e.sub) {
            // Passing this scope as the outer one lets lookup() resolve names in the subquery that
            // belong to the surrounding query.
            QueryOut q;
            if (!query(*e.sub, &s, q))
                return false;
            out.sql += q.sql;
        } else {
            // args[0] is the tested value, so the list starts at 1.
            for (size_t i = 1; i < e.args.size(); ++i) {
                Val v;
                if (!value(*e.args[i], s, v))
                    return false;
                if (a.ty == Ty::Date && !dateOperand(v))
                    return false;
                // Follows the rule of comparison(): against text, a number is handled as text
                // unless it is a column.
                if (a.ty == Ty::Text && isNumeric(v.ty) && !v.column)
                    numberAsText(v);
                if (i > 1)
                    out.sql += QStringLiteral(", ");
                out.sql += v.sql;
            }
        }
        out.sql += QLatin1Char(')');
        out.ty = Ty::Cond;
        return true;
    }
    case Expr::Exists: {
        QueryOut q;
        if (!query(*e.sub, &s, q))
            return false;
        out.sql = QStringLiteral("EXISTS (") + q.sql + QLatin1Char(')');
        out.ty = Ty::Cond;
        return true;
    }
    case Expr::Subquery: {
        QueryOut q;
        if (!query(*e.sub, &s, q))
            return false;
        out.sql = QLatin1Char('(') + q.sql + QLatin1Char(')');
        // Only a subquery with exactly one column has a type to pass on.
        out.ty = q.columns.size() == 1 ? q.columns[0].second : Ty::Unknown;
        out.atomic = true;
        return true;
    }
    }
    return fail(QStringLiteral("unknown expression"));
}

// Rewrites b in place so that it can stand next to a date. Dates and Null pass unchanged, string
// constants become date literals, columns of unknown kind stay as they are, and the rest, numbers
// and text columns included, is wrapped in jet_cdate(). False means that fail() has been called
// and the caller must stop.
bool SqliteEmitter::dateOperand(Val &b)
{
    if (b.ty == Ty::Date || b.ty == Ty::Null)
        return true;
    if (b.literal && b.literal->kind == Expr::String) {
        // The constant is checked during translation, so a bad date is reported with its text
        // before the query runs.
        if (!jetdate::canonicalize(b.literal->text))
            return fail(QStringLiteral("not a date: '") + b.literal->text + QLatin1Char('\''));
        b.sql = typedDate(mark(*b.literal, LiteralForm::DateText));
    } else if (b.ty == Ty::Unknown && b.column) {
        return true;   // a column of unknown kind: compare as stored
    } else {
        b.sql = QStringLiteral("jet_cdate(") + b.sql + QLatin1Char(')');
    }
    b.ty = Ty::Date;
    b.atomic = true;
    // The operand is a date now; with the pointer left in place, later checks would still take it
    // for a string constant.
    b.literal = nullptr;
    return true;
}

// Takes a and b by value because it rewrites them. Dates come first: an operand converted to a
// date no longer counts as text, so the number and collation steps below pass it by.
bool SqliteEmitter::comparison(const QString &op, Val a, Val b, Val &out)
{
    if (a.ty == Ty::Date && b.ty != Ty::Date) {
        if (!dateOperand(b))
            return false;
    } else if (b.ty == Ty::Date && a.ty != Ty::Date) {
        if (!dateOperand(a))
            return false;
    }
    // Text against a number that is not a column compares as text, so in Code = 5 it is the 5 that
    // changes. A numeric column is left alone.
    if (a.ty == Ty::Text && isNumeric(b.ty) && !b.column)
        numberAsText(b);
    else if (b.ty == Ty::Text && isNumeric(a.ty) && !a.column)
        numberAsText(a);
    // b goes through paren() before a collation is appended, since COLLATE binds tighter than ||
    // and would otherwise apply to the last part of a concatenation only.
    QString right = paren(b);
    const bool textish = (a.ty == Ty::Text && (b.ty == Ty::Text || b.ty == Ty::Unknown))
                         || (b.ty == Ty::Text && a.ty == Ty::Unknown);
    const bool equality = op == QLatin1String("=") || op == QLatin1String("<>");
    if (textish && !equality) {
        // Less and greater follow the order lists show; an explicit collation
        // on the right wins over the column's own.
        right += orderCollation();
    } else if (textish && !a.textColumn && !b.textColumn) {
        // Equality ignores ASCII case; text columns carry NOCASE themselves,
        // so only comparisons without such a column get it spelled out.
        right += QStringLiteral(" COLLATE NOCASE");
    }
    out.sql = paren(a) + QLatin1Char(' ') + op + QLatin1Char(' ') + right;
    out.ty = Ty::Cond;
    return true;
}

bool SqliteEmitter::binaryOp(const Expr &e, const Scope &s, Val &out)
{
    const QString &op = e.op;
    Val a, b;
    if (op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR")) {
        // Both sides come from expr(), so nested conditions stay conditions and truth() shapes
        // them.
        if (!expr(*e.args[0], s, a) || !expr(*e.args[1], s, b))
            return false;
        // SQLite has no XOR operator, so the expression has to be built from others.
        if (op == QLatin1String("XOR"))
            out.sql = xorOf(a, b);
        else
            out.sql = truth(a) + QLatin1Char(' ') + op + QLatin1Char(' ') + truth(b);
        out.ty = Ty::Cond;
        return true;
    }
    if (!value(*e.args[0], s, a) || !value(*e.args[1], s, b))
        return false;
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">")
        || op == QLatin1String("<=") || op == QLatin1String(">="))
        return comparison(op, a, b, out);

    // The default for the infix forms below: an operator around "a + b" must know that it needs
    // parentheses. Branches that emit a function call set atomic back to true.
    out.atomic = false;
    if (op == QLatin1String("&")) {
        // Must come before the general Null test below: & gives NULL only if both sides are Null,
        // while one Null operand still yields text through catOf().
        if (a.ty == Ty::Null && b.ty == Ty::Null) {
            out.sql = QStringLiteral("NULL");
            out.ty = Ty::Null;
            out.atomic = true;
            return true;
        }
        out.sql = catOf(a, b);
        out.ty = Ty::Text;
        out.atomic = true;
        return true;
    }
    // Catches operands typed Null, such as the constant NULL. A column that happens to be NULL in
    // some row is left to SQLite.
    if (a.ty == Ty::Null || b.ty == Ty::Null) {
        out.sql = QStringLiteral("NULL");
        out.ty = Ty::Null;
        out.atomic = true;
        return true;
    }
    if (op == QLatin1String("+")) {
        // A string literal that reads as a number adds ('25' + 12 = 37); any other text concatenates.
        QString num;
        // Needs a number on the other side: '25' + '12' has none, so both stay text and join to
        // '2512'. The changed type then steers the operand into the numeric or date branches
        // below.
        if (a.literal && a.literal->kind == Expr::String && isNumeric(b.ty) && numericText(a.literal->text, &num)) {
            a.sql = mark(*a.literal, LiteralForm::NumericString);
            a.ty = num.contains(QLatin1Char('.')) ? Ty::Real : Ty::Int;
        }
        if (b.literal && b.literal->kind == Expr::String && isNumeric(a.ty) && numericText(b.literal->text, &num)) {
            b.sql = mark(*b.literal, LiteralForm::NumericString);
            b.ty = num.contains(QLatin1Char('.')) ? Ty::Real : Ty::Int;
        }
        if (a.ty == Ty::Text && b.ty == Ty::Text) {
            out.sql = paren(a) + QStringLiteral(" || ") + paren(b);
            out.ty = Ty::Text;
        } else if ((a.ty == Ty::Text && a.literal && isNumeric(b.ty)) || (b.ty == Ty::Text && b.literal && isNumeric(a.ty))) {
            // Reached by a constant that is not a number, as in 'A' + 5, which joins to 'A5'.
            out.sql = asText(a) + QStringLiteral(" || ") + asText(b);
            out.ty = Ty::Text;
        } else if (a.ty == Ty::Date && isNumeric(b.ty)) {
            out.sql = QStringLiteral("jet_dadd(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
            out.ty = Ty::Date;
            out.atomic = true;
        } else if (b.ty == Ty::Date && isNumeric(a.ty)) {
            // The operands are swapped because jet_dadd() takes the date first: 2 + d becomes
            // jet_dadd(d, 2).
            out.sql = QStringLiteral("jet_dadd(") + b.sql + QStringLiteral(", ") + a.sql + QLatin1Char(')');
            out.ty = Ty::Date;
            out.atomic = true;
        } else if (isNumeric(a.ty) && isNumeric(b.ty)) {
            out.sql = paren(a) + QStringLiteral(" + ") + paren(b);
            out.ty = arithmeticType(a.ty, b.ty);
        } else {
            // Types only known at run time: let the value decide.
            out.sql = QStringLiteral("jet_add(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
            out.ty = (a.ty == Ty::Text && b.ty == Ty::Text) ? Ty::Text : Ty::Unknown;
            out.atomic = true;
        }
        return true;
    }
    if (op == QLatin1String("-")) {
        if (a.ty == Ty::Date && b.ty == Ty::Date) {
            out.sql = QStringLiteral("jet_ddiff(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
            out.ty = Ty::Real;
            out.atomic = true;
        } else if (a.ty == Ty::Date) {
            // Subtracting is adding the negated amount. paren() keeps the sign apart from a
            // compound operand: d - (x + 1) becomes jet_dadd(d, -(x + 1)).
            out.sql = QStringLiteral("jet_dadd(") + a.sql + QStringLiteral(", -") + paren(b) + QLatin1Char(')');
            out.ty = Ty::Date;
            out.atomic = true;
        } else {
            out.sql = paren(a) + QStringLiteral(" - ") + paren(b);
            out.ty = arithmeticType(a.ty, b.ty);
            // Minus always gives a number, so an unknown result is narrowed to Real, which lets
            // operators further out treat it as numeric.
            if (out.ty == Ty::Unknown)
                out.ty = Ty::Real;
        }
        return true;
    }
    if (op == QLatin1String("*")) {
        out.sql = paren(a) + QStringLiteral(" * ") + paren(b);
        out.ty = arithmeticType(a.ty, b.ty);
        if (out.ty == Ty::Unknown)
            out.ty = Ty::Real;
        return true;
    }
    if (op == QLatin1String("/")) {
        // Jet's / is never integer division.
        out.sql = realDivide(a, b);
        out.ty = Ty::Real;
        return true;
    }
    // The remaining operators become function calls. Commas separate the arguments, so neither
    // needs paren().
    QString fn;
    Ty ty = Ty::Int;
    if (op == QLatin1String("\\"))
        fn = QStringLiteral("jet_intdiv");
    else if (op == QLatin1String("MOD"))
        fn = QStringLiteral("jet_mod");
    else if (op == QLatin1String("^")) {
        fn = QStringLiteral("jet_pow");
        ty = Ty::Real;
    } else
        return fail(QStringLiteral("unknown operator ") + op);
    out.sql = fn + QLatin1Char('(') + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    out.ty = ty;
    out.atomic = true;
    return true;
}

bool SqliteEmitter::like(const Expr &e, const Scope &s, Val &out)
{
    Val a, p;
    if (!value(*e.args[0], s, a) || !value(*e.args[1], s, p))
        return false;
    const QString notLike = e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ");
    out.ty = Ty::Cond;
    if (p.literal && p.literal->kind == Expr::String) {
        // [x] takes x literally; SQLite's LIKE gets the same through an escape character.
        const QString &pat = p.literal->text;
        // Without a bracket the pattern is used as it stands and gets no ESCAPE clause, so a
        // backslash in it remains an ordinary character; SQLite has no default escape.
        if (!pat.contains(QLatin1Char('['))) {
            out.sql = paren(a) + notLike + p.sql;
            return true;
        }
        QString conv;
        if (!likePattern(pat, &conv))
            return fail(QStringLiteral("LIKE character lists are not supported: ") + pat);
        out.sql = paren(a) + notLike + mark(*p.literal, LiteralForm::LikePattern) + QStringLiteral(" ESCAPE '\\'");
        return true;
    }
    // The pattern is known only at run time, so jet_likepat() converts it there. The ESCAPE clause
    // is fixed in the SQL and so applies whatever the pattern holds.
    out.sql = paren(a) + notLike + QStringLiteral("jet_likepat(") + p.sql + QStringLiteral(") ESCAPE '\\'");
    return true;
}

} // namespace tyke::jet
