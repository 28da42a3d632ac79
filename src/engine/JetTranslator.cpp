#include "engine/JetTranslator.h"

#include "engine/JetLiteral.h"
#include "engine/JetParser.h"
#include "engine/ShapedTranslation.h"
#include "engine/SqliteEmitter.h"

namespace tyke {

using namespace jet;

// A translation with its literal values left out: the text between them, and
// for each gap the token whose value fills it and how it is written.
struct JetTranslator::Shape {
    std::vector<QString> parts;        // parts.size() == gaps.size() + 1
    std::vector<LiteralSlot> gaps;
    std::vector<ColumnKind> columnKinds;
    QString boundSql;   // the parts joined by ?1…?n; empty when values cannot be bound
};

JetTranslator::~JetTranslator() = default;

Translation JetTranslator::translate(const QString &jetSql, bool bindValues) const
{
    return translate(jetSql, bindValues, nullptr);
}

Translation JetTranslator::translate(const QString &jetSql, bool bindValues, std::vector<LiteralSlot> *literalSlots) const
{
    return translateShaped<Shape, SqliteEmitter>(m_shapes, m_types, jetSql, bindValues, literalSlots, QLatin1Char('?'), false);
}

} // namespace tyke
