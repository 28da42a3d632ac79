// Turns Jet (Access) SQL text into PostgreSQL text with Jet's meaning; values of
// writes can come back as $1…$n parameters. Shares parser, typing and shape cache
// with JetTranslator; only the emitter differs.
#pragma once
#include "engine/JetTranslator.h"

#include <QHash>
#include <memory>

namespace tyke {

class PgTranslator {
public:
    explicit PgTranslator(const TypeCatalog &types) : m_types(types) {}
    ~PgTranslator();
    Translation translate(const QString &jetSql, bool bindValues = false) const;
    void clearCache() const { m_shapes.clear(); }

private:
    struct Shape;
    const TypeCatalog &m_types;
    mutable QHash<QString, std::shared_ptr<const Shape>> m_shapes;
};

} // namespace tyke
