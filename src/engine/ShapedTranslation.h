// The shared part of turning Jet text into an engine's text: statements that
// differ only in their literal values share one translation (a shape), with the
// values written in afresh or bound as parameters. Each engine brings its emitter.
#pragma once
#include "engine/JetLexer.h"
#include "engine/JetLiteral.h"
#include "engine/JetParser.h"
#include "engine/JetTranslator.h"

#include <QHash>
#include <memory>

namespace tyke::jet {

// Everything of the statement except the literal values (and of those, what
// decides how they translate).
QString shapeKey(const std::vector<Token> &tokens);
bool splitTemplate(const QString &text, const std::vector<LiteralSlot> &marks, std::vector<QString> &parts,
                   std::vector<LiteralSlot> &gaps);
bool render(const std::vector<QString> &parts, const std::vector<LiteralSlot> &gaps, const std::vector<Token> &tokens,
            QString *out);
bool boundValues(const std::vector<LiteralSlot> &gaps, const std::vector<Token> &tokens, std::vector<QVariant> *values);
// Writes whose values may become parameters, written with paramMark and the
// parameter's number (?1 for SQLite, $1 for PostgreSQL); empty when they may not.
// With typedParams each parameter is cast to the type its literal has (a server
// that infers parameter types cannot tell "-$1" apart otherwise).
QString boundTemplate(const Statement &st, const std::vector<QString> &parts, const std::vector<LiteralSlot> &gaps,
                      const std::vector<Token> &tokens, QChar paramMark, bool typedParams);

// Shape: parts, gaps, columnKinds, boundSql (see JetTranslator::Shape).
template <class Shape, class Emitter>
Translation translateShaped(QHash<QString, std::shared_ptr<const Shape>> &shapes, const TypeCatalog &types,
                            const QString &jetSql, bool bindValues, std::vector<LiteralSlot> *literalSlots,
                            QChar paramMark, bool typedParams = false)
{
    if (literalSlots)
        literalSlots->clear();
    Translation out;
    QString error;
    std::vector<Token> tokens;
    if (!JetLexer::tokenize(jetSql, tokens, &error)) {
        out.error = error;
        return out;
    }
    // Text that holds the marker characters itself never shares a translation.
    const bool shareable = !jetSql.contains(QChar(kMarkOpen)) && !jetSql.contains(QChar(kMarkClose));
    QString key;
    if (shareable) {
        key = shapeKey(tokens);
        if (const auto shape = shapes.value(key)) {
            if (bindValues && !shape->boundSql.isEmpty() && boundValues(shape->gaps, tokens, &out.values)) {
                out.sql = shape->boundSql;
                out.columnKinds = shape->columnKinds;
                if (literalSlots)
                    *literalSlots = shape->gaps;
                return out;
            }
            out.values.clear();
            if (render(shape->parts, shape->gaps, tokens, &out.sql)) {
                out.columnKinds = shape->columnKinds;
                return out;
            }
            out.sql.clear();   // a value that does not fit: translate it in full
        }
    }
    auto st = JetParser::parse(tokens, &error);
    if (!st) {
        out.error = error;
        return out;
    }
    out.isDdl = st->kind >= Statement::CreateTable;
    Emitter emitter(types);
    QString text;
    std::vector<LiteralSlot> marks;
    if (!emitter.write(*st, &text, &out.columnKinds, &marks, &error)) {
        out.error = error;
        return out;
    }
    auto shape = std::make_shared<Shape>();
    if (!splitTemplate(text, marks, shape->parts, shape->gaps) || !render(shape->parts, shape->gaps, tokens, &out.sql)) {
        out.sql.clear();
        out.error = QStringLiteral("cannot write the statement's values");
        return out;
    }
    if (!out.isDdl)
        shape->boundSql = boundTemplate(*st, shape->parts, shape->gaps, tokens, paramMark, typedParams);
    if (bindValues && !shape->boundSql.isEmpty()) {
        if (boundValues(shape->gaps, tokens, &out.values)) {
            out.sql = shape->boundSql;
            if (literalSlots)
                *literalSlots = shape->gaps;
        } else {
            out.values.clear();
        }
    }
    if (shareable && !out.isDdl) {
        if (shapes.size() >= 2048)
            shapes.clear();
        shape->columnKinds = out.columnKinds;
        shapes.insert(key, std::move(shape));
    }
    return out;
}

} // namespace tyke::jet
