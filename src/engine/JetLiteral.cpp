/*
 * Turns literal tokens into SQL text, into values to bind, and into the part of a statement's key
 * that depends on them. renderLiteral() is the centre: it checks the value for the requested form
 * and appends its text. literalBinding() sends the non-string forms through that same text and
 * reads it back, so a bound value gets the same canonical dates and rounding as a written one.
 * appendLiteralClass() uses numericText() too, so the key and the rendering agree on which strings
 * count as numbers.
 */
#include "engine/JetLiteral.h"

#include "engine/JetDate.h"
#include "engine/Money.h"

namespace tyke::jet {

namespace {
// Doubles inner quotes, so O'Brien becomes 'O''Brien'; literalValue() undoes exactly this. The
// copy is made only when there is a quote to double.
void appendQuoted(QString &out, const QString &s)
{
    out += QLatin1Char('\'');
    if (s.contains(QLatin1Char('\''))) {
        QString d = s;
        d.replace(QLatin1Char('\''), QLatin1String("''"));
        out += d;
    } else {
        out += s;
    }
    out += QLatin1Char('\'');
}
// A literal as written in SQL text, back into the value SQLite reads from it.
bool literalValue(const QString &sqlLiteral, QVariant *out)
{
    if (sqlLiteral.startsWith(QLatin1Char('\''))) {
        // The size test refuses a lone quote, which would pass as both the opening and the closing
        // one.
        if (sqlLiteral.size() < 2 || !sqlLiteral.endsWith(QLatin1Char('\'')))
            return false;
        QString v = sqlLiteral.mid(1, sqlLiteral.size() - 2);
        v.replace(QLatin1String("''"), QLatin1String("'"));
        *out = QVariant(std::move(v));
        return true;
    }
    QString n = sqlLiteral;
    // NumericString values arrive in parentheses: (25) is stripped to 25 and then bound as an
    // integer.
    if (n.startsWith(QLatin1Char('(')) && n.endsWith(QLatin1Char(')')))
        n = n.mid(1, n.size() - 2);
    bool integral = !n.isEmpty();
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        if (!(c.isDigit() || (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))) {
            integral = false;
            break;
        }
    }
    bool ok = false;
    if (integral) {
        const qlonglong v = n.toLongLong(&ok);
        if (ok) {
            *out = QVariant(v);
            return true;
        }
    }
    // Beyond 64 bits, or with a point or exponent: SQLite reads a real.
    const double d = n.toDouble(&ok);
    if (!ok)
        return false;
    *out = QVariant(d);
    return true;
}

} // namespace

bool literalBinding(LiteralForm form, const Token &t, QVariant *out)
{
    // A quoted string is bound as the text itself: no need to write and read it back.
    if (form == LiteralForm::Quote || form == LiteralForm::NumberAsText) {
        *out = QVariant(t.text);
        return true;
    }
    // Rendered first, then read back: the string '25' as NumericString becomes (25) and binds as
    // the integer 25. A value the form refuses stops here and *out is left alone.
    QString literal;
    return renderLiteral(form, t, literal) && literalValue(literal, out);
}

bool numericText(const QString &s, QString *number)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    bool digitsOnly = true;
    for (QChar c : t) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')))
            return false;
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    // Plain ASCII digits are a number as they stand (ids and counts, most of every write).
    if (digitsOnly) {
        *number = t;
        return true;
    }
    // The character test alone would let '1-2' or '.' pass; the conversion settles it. Its result
    // is dropped because the text is kept as written, so '1.50' stays 1.50.
    bool ok = false;
    t.toDouble(&ok);
    if (!ok)
        return false;
    *number = t;
    return true;
}

bool likePattern(const QString &pat, QString *out)
{
    QString conv;
    for (int i = 0; i < pat.size(); ++i) {
        const QChar c = pat[i];
        if (c == QLatin1Char('[')) {
            const int close = int(pat.indexOf(QLatin1Char(']'), i + 1));
            // Exactly one character may stand between the brackets. In a[%]b the bracket is at 1
            // and the close at 3, giving a\%b; [abc], [] and an unclosed bracket are refused.
            if (close != i + 2)
                return false;
            const QChar lit = pat[i + 1];
            // Only characters special to LIKE or to ESCAPE take a backslash; [*] becomes a plain
            // *.
            if (lit == QLatin1Char('%') || lit == QLatin1Char('_') || lit == QLatin1Char('\\'))
                conv += QLatin1Char('\\');
            conv += lit;
            i = close;
        } else if (c == QLatin1Char('\\')) {
            conv += QStringLiteral("\\\\");
        } else {
            conv += c;
        }
    }
    *out = conv;
    return true;
}

// Each form checks the value before appending, so on false sql is unchanged.
bool renderLiteral(LiteralForm form, const Token &t, QString &sql)
{
    switch (form) {
    case LiteralForm::Verbatim:
        if (t.kind != TokenKind::Number)
            return false;
        sql += t.text;
        return true;
    case LiteralForm::Quote:
    case LiteralForm::NumberAsText:
        appendQuoted(sql, t.text);
        return true;
    case LiteralForm::DateLiteral:
    case LiteralForm::DateText: {
        auto c = jetdate::canonicalize(t.text);
        if (!c)
            return false;
        appendQuoted(sql, *c);
        return true;
    }
    case LiteralForm::Money: {
        Money m;
        if (t.kind != TokenKind::Number || !Money::parse(t.text, &m))
            return false;
        sql += m.toSqlText();
        return true;
    }
    case LiteralForm::NumericString: {
        QString n;
        if (!numericText(t.text, &n))
            return false;
        // The parentheses keep a sign apart from an operator before it: a minus followed by '-5'
        // gives -(-5), whereas --5 would start an SQL comment.
        sql += QLatin1Char('(') + n + QLatin1Char(')');
        return true;
    }
    case LiteralForm::LikePattern: {
        QString p;
        if (!likePattern(t.text, &p))
            return false;
        appendQuoted(sql, p);
        return true;
    }
    }
    return false;
}

void appendLiteralClass(const Token &t, const Token *previous, QString &key)
{
    // Values the parser keeps as they are (TOP n, AS 'alias') are part of the shape.
    if (previous && (previous->isKeyword("TOP") || previous->isKeyword("AS"))) {
        // The length prefix marks where the text ends in the key: TOP 10 adds 2:10.
        key += QString::number(t.text.size()) + QLatin1Char(':') + t.text;
        return;
    }
    // Marks add up: 25 gives i, 2.5 gives a point, 1E3 gives ie. Date tokens add nothing.
    if (t.kind == TokenKind::Number) {
        key += t.text.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char('i');
        if (t.text.contains(QLatin1Char('e')) || t.text.contains(QLatin1Char('E')))
            key += QLatin1Char('e');
    } else if (t.kind == TokenKind::String) {
        QString n;
        if (numericText(t.text, &n))
            key += n.contains(QLatin1Char('.')) ? QLatin1Char('.') : QLatin1Char('n');
        // Only text starting with a digit and holding a separator can be a date;
        // skip the parser otherwise.
        const QString trimmed = t.text.trimmed();
        const bool maybeDate = !trimmed.isEmpty() && trimmed[0].isDigit()
                               && (trimmed.contains(QLatin1Char('-')) || trimmed.contains(QLatin1Char('/'))
                                   || trimmed.contains(QLatin1Char('.')) || trimmed.contains(QLatin1Char(':')));
        if (maybeDate && jetdate::parse(trimmed))
            key += QLatin1Char('d');
        if (t.text.contains(QLatin1Char('[')))
            key += QLatin1Char('[');
        // A pattern without letters that have a case needs no case folding.
        if (previous && previous->isKeyword("LIKE") && hasCasedLetter(t.text))
            key += QLatin1Char('A');
    }
}

bool hasCasedLetter(const QString &text)
{
    for (const QChar c : text)
        if (c.toLower() != c.toUpper())
            return true;
    return false;
}

} // namespace tyke::jet
