#include "engine/ShapedTranslation.h"

namespace tyke::jet {

// Everything of the statement except the literal values (and of those, what
// decides how they translate).
QString shapeKey(const std::vector<Token> &tokens)
{
    QString key;
    key.reserve(qsizetype(tokens.size()) * 8);
    const Token *previous = nullptr;
    // The interval of DATEDIFF, DATEADD and DATEPART and the mask of FORMAT decide
    // what an engine may write in their place: their values belong to the shape.
    struct Call {
        int kind;   // 0 other, 1 interval first, 2 mask second
        int arg;
    };
    std::vector<Call> calls;
    for (const Token &t : tokens) {
        key += QChar(u'a' + int(t.kind));
        if (t.kind == TokenKind::Op) {
            if (t.text == QLatin1String("(")) {
                int kind = 0;
                if (previous && previous->kind == TokenKind::Name) {
                    if (previous->isKeyword("DATEDIFF") || previous->isKeyword("DATEADD") || previous->isKeyword("DATEPART"))
                        kind = 1;
                    else if (previous->isKeyword("FORMAT"))
                        kind = 2;
                }
                calls.push_back({kind, 0});
            } else if (t.text == QLatin1String(")") && !calls.empty()) {
                calls.pop_back();
            } else if (t.text == QLatin1String(",") && !calls.empty()) {
                ++calls.back().arg;
            }
        }
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Date:
            appendLiteralClass(t, previous, key);
            if (t.kind == TokenKind::String && !calls.empty()
                && ((calls.back().kind == 1 && calls.back().arg == 0) || (calls.back().kind == 2 && calls.back().arg == 1)))
                key += QLatin1Char('=') + QString::number(t.text.size()) + QLatin1Char(':') + t.text;
            break;
        default:
            key += QChar(char16_t(t.text.size() & 0xFFFF));   // length first: no two token lists read alike
            key += t.text;
            break;
        }
        previous = &t;
    }
    return key;
}

bool splitTemplate(const QString &text, const std::vector<LiteralSlot> &marks, std::vector<QString> &parts,
                   std::vector<LiteralSlot> &gaps)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QChar(kMarkOpen), from);
        if (open < 0) {
            parts.push_back(text.mid(from));
            return true;
        }
        const qsizetype close = text.indexOf(QChar(kMarkClose), open);
        if (close < 0)
            return false;
        bool ok = false;
        const int slot = text.mid(open + 1, close - open - 1).toInt(&ok);
        if (!ok || slot < 0 || size_t(slot) >= marks.size())
            return false;
        parts.push_back(text.mid(from, open - from));
        gaps.push_back(marks[size_t(slot)]);
        from = close + 1;
    }
}

bool render(const std::vector<QString> &parts, const std::vector<LiteralSlot> &gaps, const std::vector<Token> &tokens,
            QString *out)
{
    QString sql;
    qsizetype size = 0;
    for (const QString &p : parts)
        size += p.size();
    sql.reserve(size + qsizetype(gaps.size()) * 16);
    for (size_t i = 0; i < gaps.size(); ++i) {
        sql += parts[i];
        const int t = gaps[i].token;
        if (t < 0 || size_t(t) >= tokens.size() || !renderLiteral(gaps[i].form, tokens[size_t(t)], sql))
            return false;
    }
    sql += parts.back();
    *out = sql;
    return true;
}

bool boundValues(const std::vector<LiteralSlot> &gaps, const std::vector<Token> &tokens, std::vector<QVariant> *values)
{
    values->clear();
    values->reserve(gaps.size());
    for (const LiteralSlot &g : gaps) {
        QVariant v;
        if (g.token < 0 || size_t(g.token) >= tokens.size() || !literalBinding(g.form, tokens[size_t(g.token)], &v))
            return false;
        values->push_back(std::move(v));
    }
    return true;
}

// Writes whose values may become parameters: a number in ORDER BY or GROUP BY
// names a column, so statements with those keep their values in the text.
QString boundTemplate(const Statement &st, const std::vector<QString> &parts, const std::vector<LiteralSlot> &gaps,
                      const std::vector<Token> &tokens, QChar paramMark, bool typedParams)
{
    const bool write = st.kind == Statement::Update || st.kind == Statement::Delete
                       || (st.kind == Statement::Insert && !st.query);
    if (!write || parts.size() < 2)
        return QString();
    QString sql;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive)
            || parts[i].contains(QLatin1String("GROUP BY"), Qt::CaseInsensitive))
            return QString();
        if (i > 0) {
            const QString param = paramMark + QString::number(i);
            if (!typedParams) {
                sql += param;
            } else {
                const LiteralSlot &g = gaps[i - 1];
                const QString written = g.token >= 0 && size_t(g.token) < tokens.size() ? tokens[size_t(g.token)].text : QString();
                const char *type = "text";
                switch (g.form) {
                case LiteralForm::Quote:
                case LiteralForm::NumberAsText:
                case LiteralForm::LikePattern: type = "text"; break;
                case LiteralForm::DateLiteral:
                case LiteralForm::DateText: type = "timestamp(0)"; break;
                case LiteralForm::Money:
                case LiteralForm::NumericString: type = "numeric"; break;
                case LiteralForm::Verbatim:
                    type = written.contains(QLatin1Char('.')) || written.contains(QLatin1Char('e'))
                                   || written.contains(QLatin1Char('E'))
                               ? "numeric"
                               : "bigint";
                    break;
                }
                sql += QStringLiteral("CAST(") + param + QStringLiteral(" AS ") + QLatin1String(type) + QLatin1Char(')');
            }
        }
        sql += parts[i];
    }
    return sql;
}


} // namespace tyke::jet
