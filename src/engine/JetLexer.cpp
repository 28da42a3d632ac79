/*
 * Cuts a query's text into a flat list of tokens closed by an end token, and offers two tests for
 * matching them. The scan runs once from left to right: the first character of a token picks the
 * branch, which sets kind and text and moves i past what it read. Delimiters are stripped from the
 * text, so kind alone tells a bracketed name from a string or date. Keywords get no kind of their
 * own; they are names that isKeyword compares on demand. The first error ends the scan with a
 * message and offset, leaving the earlier tokens in out.
 */
#include "engine/JetLexer.h"

namespace tyke {

// The word passed in must be in ASCII capitals, because only the token's side is folded. A
// bracketed name has another kind, so [Select] never counts as a keyword.
bool Token::isKeyword(const char *upper) const
{
    if (kind != TokenKind::Name)
        return false;
    // Called for every token against many words: stop at the first differing letter.
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; upper[i]; ++i) {
        if (i >= n)
            return false;
        ushort c = p[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = ushort(c - 32);
        if (c != ushort(static_cast<unsigned char>(upper[i])))
            return false;
    }
    // The lengths must agree too, or the name INTO would pass for IN.
    return i == n;
}

bool Token::isOp(const char *op) const
{
    if (kind != TokenKind::Op)
        return false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; op[i]; ++i)
        if (i >= n || text[i].unicode() != ushort(op[i]))
            return false;
    return i == n;
}

namespace {
bool isNameStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || (u > 127 && (c.isLetter() || c.isMark()));
}
bool isNamePart(QChar c)
{
    // Digits are allowed only after the first character, so "a1" is one name while "1a" reaches
    // the number branch.
    const ushort u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || (u > 127 && c.isNumber());
}
// Only ASCII digits count, unlike QChar::isDigit, which accepts those of other scripts.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Operator texts share static storage: no allocation per operator token.
const QString &opText(ushort a, ushort b)
{
    static const QString kOps[] = {
        QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="),
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","), QStringLiteral("."), QStringLiteral(";"),
        QStringLiteral("*"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("\\"),
        QStringLiteral("^"), QStringLiteral("&"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
    };
    // A b of 0 asks for a one-character operator, so '<' with 0 finds "<" and not "<=".
    for (const QString &op : kOps)
        if (op[0].unicode() == a && (op.size() == 1 ? b == 0 : op[1].unicode() == b))
            return op;
    // The empty text tells tokenize that the character is no operator.
    static const QString none;
    return none;
}
} // namespace

bool JetLexer::tokenize(const QString &sql, std::vector<Token> &out, QString *error)
{
    out.clear();
    // A guess of one token per three characters, to spare regrowth: 300 characters reserve 104
    // places.
    out.reserve(size_t(sql.size() / 3 + 4));
    const int n = int(sql.size());
    const QChar *s = sql.constData();
    auto fail = [&](const QString &why, int at) {
        if (error)
            *error = why + QStringLiteral(" at ") + QString::number(at);
        return false;
    };
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const ushort u = c.unicode();
        if (c.isSpace() || u < 0x20) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNamePart(s[j]))
                ++j;
            t.kind = TokenKind::Name;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (u == '[') {
            // The name runs to the first closing bracket, so it cannot contain one.
            const int j = int(sql.indexOf(QLatin1Char(']'), i + 1));
            if (j < 0)
                return fail(QStringLiteral("unclosed ["), i);
            t.kind = TokenKind::QuotedName;
            t.text = sql.mid(i + 1, j - i - 1);
            if (t.text.isEmpty())
                return fail(QStringLiteral("empty []"), i);
            i = j + 1;
        } else if (u == '\'' || u == '"') {
            // Whole runs between quotes at a time; a doubled quote is one quote.
            QString text;
            int j = i + 1;
            for (;;) {
                // Only the quote that opened the string is searched for, so the other kind is
                // ordinary text inside it.
                const int q = int(sql.indexOf(c, j));
                if (q < 0)
                    return fail(QStringLiteral("unclosed string"), i);
                // A string without doubled quotes is taken in a single cut. Otherwise pieces are
                // joined: 'it''s' adds "it" and one quote, then "s". In both cases j ends on the
                // closing quote.
                if (text.isEmpty() && !(q + 1 < n && s[q + 1] == c)) {
                    text = sql.mid(j, q - j);
                    j = q;
                    break;
                }
                text += QStringView(s + j, q - j);
                if (q + 1 < n && s[q + 1] == c) {
                    text += c;
                    j = q + 2;
                    continue;
                }
                j = q;
                break;
            }
            t.kind = TokenKind::String;
            t.text = text;
            i = j + 1;
        } else if (u == '#') {
            const int j = int(sql.indexOf(QLatin1Char('#'), i + 1));
            if (j < 0)
                return fail(QStringLiteral("unclosed #"), i);
            t.kind = TokenKind::Date;
            t.text = sql.mid(i + 1, j - i - 1);
            // This test has to come before the operators, or ".5" would be split into a point and
            // a 5.
            i = j + 1;
        } else if (isDigit(c) || (u == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i;
            while (j < n && isDigit(s[j]))
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && isDigit(s[j]))
                    ++j;
            }
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                // The exponent is taken only when a digit follows. For "1e" j stays on the letter,
                // and the check for a name start below rejects it as a bad number.
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k]))
                        ++k;
                    j = k;
                }
            }
            if (j < n && isNameStart(s[j]))
                return fail(QStringLiteral("bad number"), i);
            t.kind = TokenKind::Number;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (u == '&' && i + 1 < n && (s[i + 1] == QLatin1Char('H') || s[i + 1] == QLatin1Char('h'))
                   && i + 2 < n && isxdigit(s[i + 2].unicode() < 128 ? char(s[i + 2].unicode()) : 'x')) {
            // &H1F: a hexadecimal integer
            int j = i + 2;
            // isxdigit is defined only for unsigned char values, so wider characters are ruled out
            // first.
            while (j < n && s[j].unicode() < 128 && isxdigit(char(s[j].unicode())))
                ++j;
            bool ok = false;
            // The value is stored again in decimal, so &H1F yields the same token text as 31. One
            // too large for a signed 64-bit integer fails.
            const qlonglong v = sql.mid(i + 2, j - i - 2).toLongLong(&ok, 16);
            if (!ok)
                return fail(QStringLiteral("bad number"), i);
            t.kind = TokenKind::Number;
            t.text = QString::number(v);
            i = j;
        } else {
            static const char *const two[] = {"<>", "<=", ">=", "!=", nullptr};
            t.kind = TokenKind::Op;
            bool matched = false;
            // Pairs are tried before single characters, or "<=" would come out as "<" and "=".
            if (i + 1 < n) {
                for (int k = 0; two[k]; ++k) {
                    if (u == ushort(two[k][0]) && s[i + 1].unicode() == ushort(two[k][1])) {
                        t.text = opText(ushort(two[k][0]), ushort(two[k][1]));
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            if (!matched) {
                // An ampersand without H and a hexadecimal digit after it arrives here as the
                // plain operator.
                t.text = opText(u, 0);
                if (t.text.isEmpty())
                    return fail(QStringLiteral("unexpected character '") + c + QLatin1Char('\''), i);
                ++i;
            }
        }
        out.push_back(std::move(t));
    }
    // The end token keeps Token's default kind and is added even for empty input, so a successful
    // scan never leaves out empty.
    Token end;
    end.pos = n;
    out.push_back(end);
    return true;
}

} // namespace tyke
