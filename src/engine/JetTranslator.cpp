#include "engine/JetTranslator.h"

#include "engine/JetParser.h"
#include "engine/SqliteEmitter.h"

namespace tyke {

Translation JetTranslator::translate(const QString &jetSql) const
{
    Translation out;
    QString error;
    auto st = jet::JetParser::parse(jetSql, &error);
    if (!st) {
        out.error = error;
        return out;
    }
    out.isDdl = st->kind >= jet::Statement::CreateTable;
    jet::SqliteEmitter emitter(m_types);
    if (!emitter.write(*st, &out.sql, &out.columnKinds, &error)) {
        out.sql.clear();
        out.error = error;
    }
    return out;
}

} // namespace tyke
