// Function calls of SqliteEmitter: Jet's functions as SQLite built-ins or jet_* functions.
#include "engine/SqliteEmitter.h"

#include <QHash>

namespace tyke::jet {

namespace {
// One row of the table that call() falls back on once inlineCall() and the specially handled names
// have passed. The arguments are written in the order the statement gives them, so a function
// whose target takes them in another order can't be a row here.
struct FunctionMapping {
    const char *jet;     // Jet name, upper case
    const char *target;  // SQLite function emitted
    int minArgs, maxArgs;
    Ty result;           // Ty::Unknown: the first value argument's type
    // Only the first argument goes through asText(). The later ones, such as the count given to
    // RIGHT, are written as they are.
    bool textArgs;       // arguments are strings: numbers converted the Jet way
};

// Plain mappings; the ones needing more thought are handled in call().
const FunctionMapping kFunctions[] = {
    {"STR", "jet_str", 1, 1, Ty::Text, false},
    {"CSTR", "jet_cstr", 1, 1, Ty::Text, false},
    {"FORMAT", "jet_format", 1, 2, Ty::Text, false},
    {"CDATE", "jet_cdate", 1, 1, Ty::Date, false},
    {"CVDATE", "jet_cdate", 1, 1, Ty::Date, false},
    {"DATEVALUE", "jet_datevalue", 1, 1, Ty::Date, false},
    {"DATESERIAL", "jet_dateserial", 3, 3, Ty::Date, false},
    {"DATEDIFF", "jet_datediff", 3, 5, Ty::Int, false},
    {"DATEADD", "jet_dateadd", 3, 3, Ty::Date, false},
    {"DATEPART", "jet_datepart", 2, 4, Ty::Int, false},
    {"WEEKDAY", "jet_weekday", 1, 2, Ty::Int, false},
    {"YEAR", "jet_year", 1, 1, Ty::Int, false},
    {"MONTH", "jet_month", 1, 1, Ty::Int, false},
    {"DAY", "jet_day", 1, 1, Ty::Int, false},
    {"HOUR", "jet_hour", 1, 1, Ty::Int, false},
    {"MINUTE", "jet_minute", 1, 1, Ty::Int, false},
    {"SECOND", "jet_second", 1, 1, Ty::Int, false},
    {"NOW", "jet_now", 0, 0, Ty::Date, false},
    {"DATE", "jet_date", 0, 0, Ty::Date, false},
    {"TIME", "jet_time", 0, 0, Ty::Date, false},
    {"INSTR", "jet_instr", 2, 4, Ty::Int, false},
    {"TRIM", "trim", 1, 1, Ty::Text, true},
    {"LTRIM", "ltrim", 1, 1, Ty::Text, true},
    {"RTRIM", "rtrim", 1, 1, Ty::Text, true},
    {"LEN", "length", 1, 1, Ty::Int, true},
    {"UCASE", "upper", 1, 1, Ty::Text, true},
    {"LCASE", "lower", 1, 1, Ty::Text, true},
    {"RIGHT", "jet_right", 2, 2, Ty::Text, true},
    {"REPLACE", "replace", 3, 3, Ty::Text, true},
    {"SPACE", "jet_space", 1, 1, Ty::Text, false},
    {"CHR", "char", 1, 1, Ty::Text, false},
    {"ASC", "unicode", 1, 1, Ty::Int, true},
    {"VAL", "jet_val", 1, 1, Ty::Real, false},
    {"ABS", "abs", 1, 1, Ty::Unknown, false},
    {"SGN", "sign", 1, 1, Ty::Int, false},
    {"INT", "jet_int", 1, 1, Ty::Unknown, false},
    {"FIX", "jet_fix", 1, 1, Ty::Unknown, false},
    {"ROUND", "jet_round", 1, 2, Ty::Real, false},
    {"CINT", "jet_cint", 1, 1, Ty::Int, false},
    {"CLNG", "jet_cint", 1, 1, Ty::Int, false},
    {"CDBL", "jet_cdbl", 1, 1, Ty::Real, false},
    {"CSNG", "jet_cdbl", 1, 1, Ty::Real, false},
    {"CCUR", "jet_money", 1, 1, Ty::Money, false},
    {"COUNT", "count", 1, 1, Ty::Int, false},
    {"AVG", "avg", 1, 1, Ty::Real, false},
    {"FIRST", "jet_first", 1, 1, Ty::Unknown, false},
    {"LAST", "jet_last", 1, 1, Ty::Unknown, false},
};

// Static type of an expression that may yield either a or b, used for IIF and two-argument NZ.
// Null gives way to the other side, so IIF(c, 1, Null) is Int. Two different types otherwise give
// Unknown, even Int with Money; only Int and Cond combine, as Int.
Ty merged(Ty a, Ty b)
{
    if (a == b)
        return a;
    if (a == Ty::Null)
        return b;
    if (b == Ty::Null)
        return a;
    if ((a == Ty::Int || a == Ty::Cond) && (b == Ty::Int || b == Ty::Cond))
        return Ty::Int;
    return Ty::Unknown;
}
} // namespace

// Arguments are written first, so an error inside one is reported ahead of a wrong argument count.
// Then inlineCall() gets its chance, then the names handled here, and last the kFunctions table.
// False means the reason has been recorded through fail().
bool SqliteEmitter::call(const Expr &e, const Scope &s, Val &out)
{
    const QString name = e.text.toUpper();
    const size_t n = e.args.size();
    auto arity = [&](size_t lo, size_t hi) {
        if (n < lo || n > hi)
            return fail(QStringLiteral("wrong number of arguments to ") + e.text);
        return true;
    };
    std::vector<Val> args(n);
    const bool isIif = name == QLatin1String("IIF");
    for (size_t i = 0; i < n; ++i) {
        // The star has no value to evaluate, so it skips value() and keeps type Unknown. COUNT(*)
        // then passes through the table as a one-argument call.
        if (e.args[i]->kind == Expr::Star) {
            if (name != QLatin1String("COUNT"))
                return fail(QStringLiteral("* is not a value"));
            args[i].sql = QStringLiteral("*");
            args[i].atomic = true;
            continue;
        }
        // The condition of IIF is written with expr() so that a comparison stays a truth value for
        // choose(). Everything else goes through value(), which turns comparisons into -1/0.
        const bool ok = (isIif && i == 0) ? expr(*e.args[i], s, args[i]) : value(*e.args[i], s, args[i]);
        if (!ok)
            return false;
    }
    out = Val();
    out.atomic = true;
    if (inlineCall(name, e, s, args, out))
        return true;
    // inlineCall() receives out by reference and may have written to it before declining, so it is
    // reset.
    out = Val();
    out.atomic = true;

    if (isIif) {
        if (!arity(3, 3))
            return false;
        out.sql = choose(args[0], args[1], args[2]);
        out.ty = merged(args[1].ty, args[2].ty);
        return true;
    }
    if (name == QLatin1String("ISNULL")) {
        if (!arity(1, 1))
            return false;
        // The result ends in an operator, unlike the function calls, so atomic is cleared and
        // paren() will bracket it inside a larger expression.
        out.sql = paren(args[0]) + QStringLiteral(" IS NULL");
        out.ty = Ty::Cond;
        out.atomic = false;
        return true;
    }
    if (name == QLatin1String("NZ")) {
        if (!arity(1, 2))
            return false;
        QString fallback;
        // Without a second argument the replacement follows the static type: 0 for numbers and
        // truth values, an empty string for everything else, including Unknown and Date.
        if (n == 2)
            fallback = args[1].sql;
        else
            fallback = isNumeric(args[0].ty) ? QStringLiteral("0") : QStringLiteral("''");
        out.sql = QStringLiteral("coalesce(") + args[0].sql + QStringLiteral(", ") + fallback + QLatin1Char(')');
        out.ty = n == 2 ? merged(args[0].ty, args[1].ty) : args[0].ty;
        return true;
    }
    if (name == QLatin1String("LEFT") || name == QLatin1String("MID")) {
        if (name == QLatin1String("LEFT") ? !arity(2, 2) : !arity(2, 3))
            return false;
        // Both become substr, which counts from 1: LEFT(s, 3) gives substr(s, 1, 3), and MID(s, 2)
        // gives substr(s, 2), which runs to the end of the text.
        out.sql = QStringLiteral("substr(") + asText(args[0]);
        if (name == QLatin1String("LEFT"))
            out.sql += QStringLiteral(", 1, ") + args[1].sql;
        else
            out.sql += QStringLiteral(", ") + args[1].sql + (n == 3 ? QStringLiteral(", ") + args[2].sql : QString());
        out.sql += QLatin1Char(')');
        out.ty = Ty::Text;
        return true;
    }
    if (name == QLatin1String("CBOOL")) {
        if (!arity(1, 1))
            return false;
        // Any nonzero number becomes -1 and zero stays 0, so 5 gives -1; NULL stays NULL. The type
        // is Int because condValue() has already made a number of the comparison.
        out.sql = condValue(paren(args[0]) + QStringLiteral(" <> 0"));
        out.ty = Ty::Int;
        return true;
    }
    if (name == QLatin1String("SUM")) {
        if (!arity(1, 1))
            return false;
        const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        out.sql = args[0].ty == Ty::Money
            ? moneySum(distinct, args[0])
            : QStringLiteral("sum(") + distinct + args[0].sql + QLatin1Char(')');
        // Int and Money keep their type, so an outer expression still treats a currency total as
        // currency. Any other argument, Unknown included, makes the sum Real.
        out.ty = args[0].ty == Ty::Int || args[0].ty == Ty::Money ? args[0].ty : Ty::Real;
        return true;
    }
    if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
        if (!arity(1, 1))
            return false;
        // The smallest and largest text in the order lists show (SQLite's min and
        // max take the collation of their argument).
        const bool text = args[0].ty == Ty::Text && !args[0].literal;
        // COLLATE binds tighter than the other operators, so without paren() it would apply only
        // to the last operand of a compound expression.
        out.sql = (name == QLatin1String("MIN") ? QStringLiteral("min(") : QStringLiteral("max("))
                  + (e.distinct ? QStringLiteral("DISTINCT ") : QString())
                  + (text ? paren(args[0]) + orderCollation() : args[0].sql) + QLatin1Char(')');
        out.ty = args[0].ty == Ty::Cond ? Ty::Int : args[0].ty;
        return true;
    }
    // Built once, on the first call that gets this far. The stored pointers stay valid because
    // kFunctions is static; of two rows with the same Jet name the later would win.
    static const QHash<QString, const FunctionMapping *> byName = [] {
        QHash<QString, const FunctionMapping *> h;
        for (const FunctionMapping &f : kFunctions)
            h.insert(QString::fromLatin1(f.jet), &f);
        return h;
    }();
    if (const FunctionMapping *found = byName.value(name)) {
        const FunctionMapping &f = *found;
        if (!arity(size_t(f.minArgs), size_t(f.maxArgs)))
            return false;
        out.sql = functionName(f.target) + QLatin1Char('(');
        if (e.distinct)
            out.sql += QStringLiteral("DISTINCT ");
        for (size_t i = 0; i < n; ++i) {
            if (i)
                out.sql += QStringLiteral(", ");
            out.sql += (f.textArgs && i == 0) ? asText(args[i]) : args[i].sql;
        }
        out.sql += QLatin1Char(')');
        out.ty = f.result;
        // An Unknown result means the type follows the first argument: ABS of a Money value stays
        // Money, so a SUM around it still goes through moneySum().
        if (f.result == Ty::Unknown && n > 0)
            out.ty = args[0].ty == Ty::Cond ? Ty::Int : args[0].ty;
        return true;
    }
    return fail(QStringLiteral("unknown function ") + e.text);
}

} // namespace tyke::jet
