// Writes a parsed Jet statement as PostgreSQL text with Jet's meaning, from the
// same typed tree as the SQLite text: truth values are booleans there, dates are
// timestamps, currency is numeric(19,4), LIKE needs a deterministic collation and
// the jet_* functions come from PgFunctions.
#pragma once
#include "engine/JetTranslator.h"
#include "engine/SqliteEmitter.h"

namespace tyke::jet {

// A catalogue that also knows how the server spells each table and column name
// (names are matched without regard to case, as Jet does, and kept as created).
class PgNameCatalog : public TypeCatalog {
public:
    virtual QString canonicalName(const QString &name) const = 0;
};

class PgEmitter : public SqliteEmitter {
public:
    explicit PgEmitter(const TypeCatalog &types) : SqliteEmitter(types) {}

protected:
    // Names take the spelling the server has for them.
    QString ident(const QString &name) const override;
    QString condValue(const QString &cond) const override;
    QString truth(const Val &v) const override;
    QString xorOf(const Val &a, const Val &b) const override;
    QString realDivide(const Val &a, const Val &b) const override;
    QString typedDate(const QString &text) const override;
    // The server keeps text out of number columns: the text is read as the number it spells.
    QString numberFromText(const QString &sql, ColumnKind kind) const override;
    QString catOf(const Val &a, const Val &b) const override;
    QString choose(const Val &c, const Val &a, const Val &b) const override;
    QString functionName(const char *name) const override;
    // The expression keeps the case-insensitive collation of the columns it is
    // made of; an explicit one would make it differ from the same expression in
    // the select list, which PostgreSQL then refuses.
    QString groupCollation() const override { return QString(); }
    // numeric adds exactly; a cast to integer would overflow past 214,748.
    QString moneySum(const QString &distinct, const Val &arg) const override
    {
        return QStringLiteral("jet_money(sum(") + distinct + arg.sql + QStringLiteral("))");
    }
    QString asText(const Val &v) const override;
    void numberAsText(Val &v) const override;
    bool like(const Expr &e, const Scope &s, Val &out) override;
    // DATEDIFF with a day, month or year interval and FORMAT with a date mask are
    // written as plain date arithmetic and to_char, which the planner can see through.
    // CDATE of a year and FORMAT(date, '-mm-dd') (anniversaries) is built from the date's parts.
    // NOW, DATE and TIME, and parts that read no column, are computed once per statement.
    bool inlineCall(const QString &name, const Expr &e, const Scope &s, std::vector<Val> &args, Val &out) override;
    bool columnType(const ColumnDef &d, QString &out) override;
};

} // namespace tyke::jet
