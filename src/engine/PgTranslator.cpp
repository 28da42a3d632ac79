#include "engine/PgTranslator.h"

#include "engine/PgEmitter.h"
#include "engine/ShapedTranslation.h"

namespace tyke {

struct PgTranslator::Shape {
    std::vector<QString> parts;
    std::vector<jet::LiteralSlot> gaps;
    std::vector<ColumnKind> columnKinds;
    QString boundSql;   // the parts joined by $1…$n
};

PgTranslator::~PgTranslator() = default;

Translation PgTranslator::translate(const QString &jetSql, bool bindValues) const
{
    return jet::translateShaped<Shape, jet::PgEmitter>(m_shapes, m_types, jetSql, bindValues, nullptr, QLatin1Char('$'), true);
}

} // namespace tyke
