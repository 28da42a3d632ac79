// Writes a parsed Jet statement as SQLite text with Jet's meaning: types every
// expression from the schema's column kinds and picks operators, collations and
// the jet_* functions (JetFunctions.cpp) from those types.
#pragma once
#include "engine/ColumnKind.h"
#include "engine/JetAst.h"
#include "engine/JetLiteral.h"

#include <QString>
#include <vector>

namespace tyke {

class TypeCatalog;

namespace jet {

// Static type of an emitted expression. Cond is a truth value (a comparison),
// which becomes Jet's -1/0 when used as a value.
enum class Ty { Unknown, Null, Text, Int, Real, Money, Date, Cond };

struct Val {
    QString sql;
    Ty ty = Ty::Unknown;
    bool atomic = false;      // needs no parentheses as an operand
    bool textColumn = false;  // a plain column of a text kind (carries NOCASE)
    bool column = false;      // a plain column reference
    const Expr *literal = nullptr;  // String/Number literal, for folding
};

class SqliteEmitter {
public:
    explicit SqliteEmitter(const TypeCatalog &types) : m_types(types) {}
    virtual ~SqliteEmitter() = default;
    // False with a reason when the statement uses something that cannot be given its Jet meaning.
    // Literal values are left as markers (JetLiteral.h) listed in marks.
    bool write(const Statement &st, QString *sql, std::vector<ColumnKind> *resultKinds,
               std::vector<LiteralSlot> *marks, QString *error);

protected:
    struct Scope;
    // Where another engine writes the same meaning differently (see PgEmitter).
    // A truth value as Jet's -1/0 (NULL stays NULL).
    virtual QString condValue(const QString &cond) const { return QStringLiteral("(-(") + cond + QStringLiteral("))"); }
    // A value used where a truth value is needed (WHERE, AND, NOT, IIF).
    virtual QString truth(const Val &v) const { return paren(v); }
    virtual QString xorOf(const Val &a, const Val &b) const
    {
        return QStringLiteral("((") + a.sql + QStringLiteral(") <> 0) <> ((") + b.sql + QStringLiteral(") <> 0)");
    }
    virtual QString realDivide(const Val &a, const Val &b) const
    {
        return QStringLiteral("CAST(") + a.sql + QStringLiteral(" AS REAL) / ") + paren(b);
    }
    // A canonical date text (a marked literal) as a date value.
    virtual QString typedDate(const QString &text) const { return text; }
    // Text stored into a number column: SQLite's column affinity converts it
    // (and keeps text that is no number, as Jet would refuse it).
    virtual QString numberFromText(const QString &sql, ColumnKind) const { return sql; }
    virtual QString catOf(const Val &a, const Val &b) const
    {
        return QStringLiteral("jet_cat(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    }
    virtual QString choose(const Val &c, const Val &a, const Val &b) const
    {
        // SQLite's own iif evaluates only the chosen branch, as Jet does.
        return QStringLiteral("iif(") + c.sql + QStringLiteral(", ") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    }
    // The engine's name of a function the table below maps a Jet function to.
    virtual QString functionName(const char *name) const { return QLatin1String(name); }
    // A call the engine writes in a form of its own (name upper case, args
    // evaluated); false leaves it to the function table.
    virtual bool inlineCall(const QString &, const Expr &, const Scope &, std::vector<Val> &, Val &) { return false; }
    // Appended to a GROUP BY expression of text that is not a plain column.
    // SUM over currency, exact to the fourth decimal.
    virtual QString moneySum(const QString &distinct, const Val &arg) const
    {
        // Added up as whole ten-thousandths: a sum of doubles drifts by more than
        // that over a few hundred thousand amounts.
        return QStringLiteral("(sum(") + distinct + QStringLiteral("CAST(round(") + paren(arg)
            + QStringLiteral(" * 10000) AS INTEGER)) / 10000.0)");
    }
    virtual QString groupCollation() const { return QStringLiteral(" COLLATE NOCASE"); }
    // A number compared with text is compared as text (SQLite's text affinity does
    // that by itself; a server without it is told).
    virtual void numberAsText(Val &) const {}
    virtual bool like(const Expr &e, const Scope &s, Val &out);
    virtual bool columnType(const ColumnDef &d, QString &out);

    struct Source {
        QString alias;   // name the statement uses for it (alias or table name)
        QString table;   // base table, empty for a derived table
        std::vector<std::pair<QString, Ty>> columns;  // derived table columns
        std::vector<QString> innerTables;             // derived table's own tables (for *)
    };
    struct Scope {
        std::vector<Source> sources;
        std::vector<std::pair<QString, Ty>> aliases;  // select-list aliases (ORDER BY)
        const Scope *outer = nullptr;
    };
    struct QueryOut {
        QString sql;
        std::vector<std::pair<QString, Ty>> columns;  // result names and types
        std::vector<QString> tables;
        bool simple = false;  // one SELECT without ORDER BY/LIMIT
    };

    bool fail(const QString &why);
    bool query(const Query &q, const Scope *outer, QueryOut &out);
    bool core(const SelectCore &c, const std::vector<OrderItem> *order, const Scope *outer, QueryOut &out);
    bool collectSources(const TableRef &r, Scope &scope, std::vector<QString> &tables);
    // keepRight: emit a RIGHT JOIN as it stands (a bare * depends on the order of the sources).
    bool tableRef(const TableRef &r, const Scope &scope, QString &out, bool keepRight = false);
    bool insert(const Statement &st, QString &out);
    bool update(const Statement &st, QString &out);
    bool ddl(const Statement &st, QString &out);

    // Expressions
    bool expr(const Expr &e, const Scope &s, Val &out);
    bool value(const Expr &e, const Scope &s, Val &out);      // Cond turned into -1/0
    bool column(const Expr &e, const Scope &s, Val &out);
    bool binaryOp(const Expr &e, const Scope &s, Val &out);
    bool comparison(const QString &op, Val a, Val b, Val &out);
    bool call(const Expr &e, const Scope &s, Val &out);
    // Makes b comparable with a date-typed a (literal canonicalised, others converted).
    bool dateOperand(Val &b);
    bool toColumnKind(Val v, ColumnKind kind, QString &out);
    Ty kindType(ColumnKind k) const;
    Ty lookup(const Scope &s, const QString &qualifier, const QString &name, bool *found) const;

    QString mark(const Expr &literal, LiteralForm form);
    virtual QString ident(const QString &name) const;
    static QString paren(const Val &v);
    // " COLLATE CHINESE": what ordering text uses (equality keeps NOCASE).
    static QString orderCollation();
    virtual QString asText(const Val &v) const;   // text form of a value, numbers the Jet way
    static bool isNumeric(Ty t) { return t == Ty::Int || t == Ty::Real || t == Ty::Money || t == Ty::Cond; }

    const TypeCatalog &m_types;
    QString m_error;
    std::vector<LiteralSlot> m_slots;
    int m_derived = 0;   // names of unnamed derived tables
    bool m_inDefault = false;   // writing a column's DEFAULT (no subqueries there)
};

} // namespace jet
} // namespace tyke
