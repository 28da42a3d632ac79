/*
 * Runs statements with ? marks by writing the values in once and reusing the translation for later
 * values of the same classes. classesOf() checks the values and builds the key that find() looks
 * up together with the statement text. For a new key, substitute() writes the values into the
 * text, shapeOf() compares that text with its translation, and add() stores the outcome. With a
 * reusable shape, values() alone supplies what is bound to ?1…?n. The cache m_shapes is the state
 * that find() and add() share.
 */
#include "engine/ParamStatements.h"

#include "engine/JetLexer.h"

namespace tyke {

using namespace jet;

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A number as the lexer reads one literal: digits with an optional fraction and
// exponent (after an optional sign, which is an operator of its own).
bool plainNumber(QStringView n)
{
    // substitute() writes a number into the statement unquoted, so its text must be exactly one
    // literal. .5, 5. and 1e-3 pass; 1e, a lone point and text with blanks do not.
    qsizetype i = 0;
    const qsizetype size = n.size();
    qsizetype digits = 0;
    while (i < size && isAsciiDigit(n[i]))
        ++i, ++digits;
    if (i < size && n[i] == QLatin1Char('.')) {
        ++i;
        while (i < size && isAsciiDigit(n[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < size && (n[i] == QLatin1Char('e') || n[i] == QLatin1Char('E'))) {
        ++i;
        if (i < size && (n[i] == QLatin1Char('+') || n[i] == QLatin1Char('-')))
            ++i;
        const qsizetype from = i;
        while (i < size && isAsciiDigit(n[i]))
            ++i;
        // An exponent mark needs at least one digit after it.
        if (i == from)
            return false;
    }
    return i == size;
}

// The sign of a written number, if any, and the number after it.
QChar signOf(const QString &written) { return written.isEmpty() ? QChar() : written[0]; }
bool isSign(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('+'); }

// The literal token a value stands for (without a number's sign).
Token tokenOf(const SqlParam &p)
{
    Token t;
    if (p.kind() == SqlParam::Kind::Text) {
        t.kind = TokenKind::String;
        t.text = p.value();
    } else {
        t.kind = TokenKind::Number;
        // The value -12.5 gives the token 12.5, because the lexer reads the minus as a separate
        // token.
        t.text = isSign(signOf(p.value())) ? p.value().mid(1) : p.value();
    }
    return t;
}

void appendQuotedLiteral(QString &out, const QString &s)
{
    out += QLatin1Char('\'');
    for (const QChar c : s) {
        out += c;
        // A quote inside the text is doubled, so O'Brien is written as 'O''Brien'.
        if (c == QLatin1Char('\''))
            out += c;
    }
    out += QLatin1Char('\'');
}

} // namespace

// Two value lists may share a shape only when this string is equal for both. Each value adds its
// part and a closing bar, so neighbouring parts cannot run together. On failure classes is left
// partly filled.
bool ParamStatements::classesOf(const std::vector<SqlParam> &params, QString *classes, QString *error)
{
    classes->clear();
    for (size_t i = 0; i < params.size(); ++i) {
        const SqlParam &p = params[i];
        switch (p.kind()) {
        // NULL is written as a word and not as a literal, so it has a class of its own and a
        // statement with it never shares a shape with one holding a value there.
        case SqlParam::Kind::Null:
            *classes += QLatin1Char('N');
            break;
        case SqlParam::Kind::Text:
            *classes += QLatin1Char('T');
            appendLiteralClass(tokenOf(p), nullptr, *classes);
            break;
        case SqlParam::Kind::Number: {
            // The sign belongs to the key because tokenOf() drops it: values() passes on only the
            // digits, so 5 and -5 need different shapes.
            const QChar sign = signOf(p.value());
            const QStringView digits = isSign(sign) ? QStringView(p.value()).mid(1) : QStringView(p.value());
            if (!plainNumber(digits)) {
                *error = QStringLiteral("value %1 is not a number: %2").arg(i + 1).arg(p.value());
                return false;
            }
            *classes += isSign(sign) ? sign : QLatin1Char('0');
            appendLiteralClass(tokenOf(p), nullptr, *classes);
            break;
        }
        }
        *classes += QLatin1Char('|');
    }
    return true;
}

// Numbers are written as they stand, so classesOf() must have accepted the list first. For a = ?
// AND b = ? with 5 and O'Brien the text becomes a = 5 AND b = 'O''Brien' and the ranges are (4, 5)
// and (14, 24), each end exclusive. On failure text and ranges are left partly filled.
bool ParamStatements::substitute(const QString &jetSql, const std::vector<SqlParam> &params, QString *text,
                                 Ranges *ranges, QString *error)
{
    text->clear();
    ranges->clear();
    text->reserve(jetSql.size() + qsizetype(params.size()) * 16);
    QChar closing;   // the character that ends the quoted part we are in, if any
    for (qsizetype i = 0; i < jetSql.size(); ++i) {
        const QChar c = jetSql[i];
        // Inside quotes, brackets or a date, only the closing character counts, so a ? there is
        // copied as text and takes no value.
        if (!closing.isNull()) {
            *text += c;
            if (c == closing)
                closing = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('#')) {
            closing = c;   // a doubled quote closes and opens again: the same text
        } else if (c == QLatin1Char('[')) {
            closing = QLatin1Char(']');
        } else if (c == QLatin1Char('?')) {
            if (ranges->size() >= params.size()) {
                *error = QStringLiteral("more ? marks than values");
                return false;
            }
            // The number of ranges so far is also the index of the next value.
            const SqlParam &p = params[ranges->size()];
            const int from = int(text->size());
            switch (p.kind()) {
            case SqlParam::Kind::Null: *text += QStringLiteral("NULL"); break;
            case SqlParam::Kind::Text: appendQuotedLiteral(*text, p.value()); break;
            case SqlParam::Kind::Number: *text += p.value(); break;
            }
            ranges->emplace_back(from, int(text->size()));
            continue;
        }
        *text += c;
    }
    // Only a shortage of marks can get here, since a surplus returns inside the loop.
    if (ranges->size() != params.size()) {
        *error = QStringLiteral("%1 values for %2 ? marks").arg(params.size()).arg(ranges->size());
        return false;
    }
    return true;
}

// Decides whether the translation can serve other values of the same classes. Each early return
// gives a shape that has its classes but is not marked reusable.
ParamStatements::Shape ParamStatements::shapeOf(const QString &classes, const QString &text, const Ranges &ranges,
                                                const std::vector<SqlParam> &params, const Translation &t,
                                                const std::vector<LiteralSlot> &literalSlots)
{
    Shape shape;
    shape.classes = classes;
    // Gap i takes its form from literalSlots[i] and its value from values[i], so both lists must
    // have the same length.
    if (!t.ok() || t.isDdl || literalSlots.size() != t.values.size())
        return shape;
    std::vector<Token> tokens;
    // The slots name tokens by index, so the substituted text is split again to get their
    // positions and contents.
    if (!JetLexer::tokenize(text, tokens, nullptr))
        return shape;
    auto paramAt = [&ranges](int pos) {
        // A token counts as the value's when it starts anywhere in its range, not only at the
        // front: in -5 the digit token starts one character after the minus.
        for (size_t p = 0; p < ranges.size(); ++p)
            if (pos >= ranges[p].first && pos < ranges[p].second)
                return int(p);
        return -1;
    };
    std::vector<bool> covered(params.size(), false);
    for (size_t i = 0; i < literalSlots.size(); ++i) {
        const int token = literalSlots[i].token;
        if (token < 0 || size_t(token) >= tokens.size())
            return shape;
        Gap g;
        g.form = literalSlots[i].form;
        g.param = paramAt(tokens[size_t(token)].pos);
        // A literal written in the statement itself belongs to no ? mark and keeps the same value
        // for each run.
        if (g.param < 0) {
            g.fixed = t.values[i];
        } else {
            // The token must be just what tokenOf() will produce in values(); otherwise later
            // values would be bound differently from this one.
            const Token expected = tokenOf(params[size_t(g.param)]);
            if (tokens[size_t(token)].kind != expected.kind || tokens[size_t(token)].text != expected.text)
                return shape;
            covered[size_t(g.param)] = true;
        }
        shape.gaps.push_back(std::move(g));
    }
    // Every value must reach the statement only through a ?n: one written into
    // the translated text (TOP n, AS 'name', a statement not bound) would be the
    // first run's value for good.
    for (size_t p = 0; p < params.size(); ++p) {
        // NULL needs no gap: it is part of the text, and its class keeps other values away from
        // this shape.
        if (!params[p].isNull() && !covered[p])
            return shape;
        // A value right after TOP or AS rules the shape out even when it has a gap. The loop
        // starts at 1 because it looks at the token before.
        for (size_t k = 1; k < tokens.size(); ++k)
            if (tokens[k].pos >= ranges[p].first && tokens[k].pos < ranges[p].second
                && (tokens[k - 1].isKeyword("TOP") || tokens[k - 1].isKeyword("AS")))
                return shape;
    }
    shape.boundSql = t.sql;
    shape.reusable = true;
    return shape;
}

// Fills out in the order of ?1…?n, so gaps must keep the order shapeOf() gave them. On false out
// may be partly filled and must not be bound.
bool ParamStatements::values(const Shape &shape, const std::vector<SqlParam> &params, std::vector<QVariant> *out)
{
    out->clear();
    out->reserve(shape.gaps.size());
    for (const Gap &g : shape.gaps) {
        if (g.param < 0) {
            out->push_back(g.fixed);
            continue;
        }
        if (size_t(g.param) >= params.size())
            return false;
        QVariant v;
        if (!literalBinding(g.form, tokenOf(params[size_t(g.param)]), &v))
            return false;
        out->push_back(std::move(v));
    }
    return true;
}

// The pointer leads into the cache and holds only until the next add(), which may move or clear
// the shapes. Shapes that are not reusable are returned too, so the caller has to check the flag.
const ParamStatements::Shape *ParamStatements::find(const QString &jetSql, const QString &classes) const
{
    auto it = m_shapes.constFind(jetSql);
    if (it == m_shapes.constEnd())
        return nullptr;
    for (const Shape &s : *it)
        if (s.classes == classes)
            return &s;
    return nullptr;
}

const ParamStatements::Shape *ParamStatements::add(const QString &jetSql, Shape shape)
{
    // At 1024 statement texts the whole cache is emptied, which bounds its size without tracking
    // use; pointers from find() and add() end with it.
    if (m_shapes.size() >= 1024)
        m_shapes.clear();
    std::vector<Shape> &list = m_shapes[jetSql];
    // Duplicates are not looked for, and find() returns the first match, so a second shape with
    // the same classes would stay hidden.
    list.push_back(std::move(shape));
    return &list.back();
}

} // namespace tyke
