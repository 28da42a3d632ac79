// Writes a parsed Jet statement as PostgreSQL text with Jet's meaning, from the
// same typed tree as the SQLite text: truth values are booleans there, dates are
// timestamps, currency is numeric(19,4), LIKE needs a deterministic collation and
// the jet_* functions come from PgFunctions.
#pragma once
#include "engine/SqliteEmitter.h"

namespace tyke::jet {

class PgEmitter : public SqliteEmitter {
public:
    explicit PgEmitter(const TypeCatalog &types) : SqliteEmitter(types) {}

protected:
    // Names are folded to lower case: Jet matches them without regard to case.
    QString ident(const QString &name) const override;
    QString condValue(const QString &cond) const override;
    QString truth(const Val &v) const override;
    QString xorOf(const Val &a, const Val &b) const override;
    QString realDivide(const Val &a, const Val &b) const override;
    QString typedDate(const QString &text) const override;
    QString catOf(const Val &a, const Val &b) const override;
    QString choose(const Val &c, const Val &a, const Val &b) const override;
    QString functionName(const char *name) const override;
    QString asText(const Val &v) const override;
    bool like(const Expr &e, const Scope &s, Val &out) override;
    bool columnType(const ColumnDef &d, QString &out) override;
};

} // namespace tyke::jet
