// How the values of statements with ? marks are bound (Connection::execute with
// values). A statement text and the classes of its values (kind, sign, and what
// of a literal's value the translation depends on) decide its translation, so
// that is made once, from the text with the values written in as literals; later
// runs bind each value as its literal would have been read, without building or
// reading the text again.
#pragma once
#include "engine/JetLiteral.h"
#include "engine/JetTranslator.h"
#include "engine/SqlParam.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace tyke {

class ParamStatements {
public:
    // One ?n of the bound statement: a value given (param >= 0), written in a
    // form, or a literal of the statement's own text.
    struct Gap {
        int param = -1;
        jet::LiteralForm form = jet::LiteralForm::Verbatim;
        QVariant fixed;
    };
    struct Shape {
        QString classes;
        // False when the values cannot simply be bound (a schema change, a value
        // that the translation writes into its text): such runs take the text path.
        bool reusable = false;
        QString boundSql;
        std::vector<Gap> gaps;
    };
    // Where each value's literal went in the written text: [first, second).
    using Ranges = std::vector<std::pair<int, int>>;

    // The classes of the values, one entry each; false (with why) for a number
    // that is not written as one.
    static bool classesOf(const std::vector<SqlParam> &params, QString *classes, QString *error);
    // The text with each ? outside quotes, brackets and #dates# replaced by its
    // value's literal; false when marks and values do not pair up.
    static bool substitute(const QString &jetSql, const std::vector<SqlParam> &params, QString *text, Ranges *ranges,
                           QString *error);
    // The shape of a translation of the written text (t with its values bound and
    // literalSlots from JetTranslator::translate).
    static Shape shapeOf(const QString &classes, const QString &text, const Ranges &ranges,
                         const std::vector<SqlParam> &params, const Translation &t,
                         const std::vector<jet::LiteralSlot> &literalSlots);
    // The values to bind to a reusable shape's ?1…?n.
    static bool values(const Shape &shape, const std::vector<SqlParam> &params, std::vector<QVariant> *out);

    const Shape *find(const QString &jetSql, const QString &classes) const;
    const Shape *add(const QString &jetSql, Shape shape);
    void clear() { m_shapes.clear(); }

private:
    QHash<QString, std::vector<Shape>> m_shapes;
};

} // namespace tyke
