// Expressions of JetParser, from OR down to literals and names.
#include "engine/JetParser.h"

#include "engine/JetDate.h"

namespace tyke::jet {

namespace {
ExprPtr make(Expr::Kind k)
{
    auto e = std::make_unique<Expr>();
    e->kind = k;
    return e;
}
// The left operand becomes args[0] and the right one args[1]. The nesting of these nodes is the
// only record of grouping, since parentheses leave no node of their own.
ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
{
    auto e = make(Expr::Binary);
    e->op = op;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}
} // namespace

// ---- expressions ----

ExprPtr JetParser::expr() { return orExpr(); }

// Each level reads its operands from the next tighter level and folds them while its own operators
// follow. OR and XOR share this level, so a OR b XOR c becomes (a OR b) XOR c. A null from below
// means failure and goes straight up; nothing is retried.
ExprPtr JetParser::orExpr()
{
    auto a = andExpr();
    while (a) {
        QString op;
        if (acceptKeyword("OR"))
            op = QStringLiteral("OR");
        else if (acceptKeyword("XOR"))
            op = QStringLiteral("XOR");
        else
            break;
        auto b = andExpr();
        if (!b)
            return nullptr;
        a = binary(op, std::move(a), std::move(b));
    }
    return a;
}

// AND binds tighter than OR: for a OR b AND c, orExpr() calls this once for a and once for b AND
// c. Testing a before acceptKeyword() keeps a failed operand from consuming further tokens.
ExprPtr JetParser::andExpr()
{
    auto a = notExpr();
    while (a && acceptKeyword("AND")) {
        auto b = notExpr();
        if (!b)
            return nullptr;
        a = binary(QStringLiteral("AND"), std::move(a), std::move(b));
    }
    return a;
}

// NOT sits above the comparisons, so NOT a = 1 negates the whole of a = 1, while NOT a AND b
// negates only a. The recursion lets NOT be repeated.
ExprPtr JetParser::notExpr()
{
    if (acceptKeyword("NOT")) {
        auto a = notExpr();
        if (!a)
            return nullptr;
        auto e = make(Expr::Unary);
        e->op = QStringLiteral("NOT");
        e->args.push_back(std::move(a));
        return e;
    }
    return comparison();
}

// Each turn of the loop wraps the tree so far in a new node, which is the left operand of the next
// turn, so a = b = c groups as (a = b) = c. Operands come from arithmetic(1), which stops at the
// signs and words handled here.
ExprPtr JetParser::comparison()
{
    auto a = arithmetic(1);
    while (a) {
        const Token &t = peek();
        if (t.kind == TokenKind::Op
            && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("!=")
                || t.text == QLatin1String("<") || t.text == QLatin1String(">") || t.text == QLatin1String("<=")
                || t.text == QLatin1String(">="))) {
            QString op = next().text;
            // Both spellings of inequality leave here as <>, so readers of the tree have one to
            // handle.
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            auto b = arithmetic(1);
            if (!b)
                return nullptr;
            a = binary(op, std::move(a), std::move(b));
            continue;
        }
        if (t.isKeyword("IS")) {
            next();
            auto e = make(Expr::IsNull);
            // IS NULL and IS NOT NULL share one node kind; the optional NOT only sets the flag.
            e->negated = acceptKeyword("NOT");
            if (!expectKeyword("NULL"))
                return nullptr;
            e->args.push_back(std::move(a));
            a = std::move(e);
            continue;
        }
        bool negated = false;
        // NOT is taken only when the token after it is LIKE, BETWEEN or IN. Before anything else
        // it stays unread and ends the loop.
        if (t.isKeyword("NOT") && (peek(1).isKeyword("LIKE") || peek(1).isKeyword("BETWEEN") || peek(1).isKeyword("IN"))) {
            next();
            negated = true;
        }
        if (acceptKeyword("LIKE")) {
            auto e = make(Expr::Like);
            e->negated = negated;
            auto b = arithmetic(1);
            if (!b)
                return nullptr;
            e->args.push_back(std::move(a));
            e->args.push_back(std::move(b));
            a = std::move(e);
        } else if (acceptKeyword("BETWEEN")) {
            auto e = make(Expr::Between);
            e->negated = negated;
            // The bounds are read below the AND level, so the first AND is left for
            // expectKeyword(). In x BETWEEN 1 AND 5 AND y the bounds are 1 and 5, and andExpr()
            // takes the second AND.
            auto lo = arithmetic(1);
            if (!lo || !expectKeyword("AND"))
                return nullptr;
            auto hi = arithmetic(1);
            if (!hi)
                return nullptr;
            e->args.push_back(std::move(a));
            e->args.push_back(std::move(lo));
            e->args.push_back(std::move(hi));
            a = std::move(e);
        } else if (acceptKeyword("IN")) {
            auto e = make(Expr::In);
            e->negated = negated;
            // The tested value is args[0] in both forms. A list follows from args[1] on, while a
            // subquery goes into sub and adds nothing to args.
            e->args.push_back(std::move(a));
            if (!expectOp("("))
                return nullptr;
            if (peek().isKeyword("SELECT")) {
                if (!(e->sub = query()))
                    return nullptr;
            } else {
                // At least one entry is needed: for IN () expr() meets the closing parenthesis and
                // fails.
                do {
                    auto v = expr();
                    if (!v)
                        return nullptr;
                    e->args.push_back(std::move(v));
                } while (acceptOp(","));
            }
            if (!expectOp(")"))
                return nullptr;
            a = std::move(e);
        } else {
            if (negated) {
                fail(QStringLiteral("expected LIKE, BETWEEN or IN"));
                return nullptr;
            }
            break;
        }
    }
    return a;
}

// The binary operators between comparison and unary minus, by precedence
// (& below + - below Mod below \ below * /), all left-associative.
ExprPtr JetParser::arithmetic(int minPrecedence)
{
    // minPrecedence is the loosest operator this call may take; looser ones are left to the
    // caller. In 1 - 2 - 3 the right side of the first minus is read with 3, so it takes just the
    // 2 and the loop then builds (1 - 2) - 3. In 2 + 3 * 4 the same limit lets * (5) through,
    // giving 2 + (3 * 4).
    auto a = unary();
    while (a) {
        const Token &t = peek();
        int precedence = 0;
        if (t.kind == TokenKind::Op && t.text.size() == 1) {
            switch (t.text[0].unicode()) {
            case '&': precedence = 1; break;
            case '+': case '-': precedence = 2; break;
            case '\\': precedence = 4; break;
            case '*': case '/': precedence = 5; break;
            default: break;
            }
        } else if (t.isKeyword("MOD")) {
            precedence = 3;
        }
        // Zero means the token is no operator of this group, such as a comparison sign or a comma,
        // and it stays unread.
        if (precedence == 0 || precedence < minPrecedence)
            break;
        // MOD is matched as a keyword, so the node gets a fixed spelling and the token is consumed
        // separately below. A sign is consumed here, as its text is taken.
        const QString op = precedence == 3 ? QStringLiteral("MOD") : next().text;
        if (precedence == 3)
            next();
        auto b = arithmetic(precedence + 1);
        if (!b)
            return nullptr;
        a = binary(op, std::move(a), std::move(b));
    }
    return a;
}

// Negation binds looser than ^ (-2^2 = -4), as in Access.
ExprPtr JetParser::unary()
{
    if (peek().isOp("-") || peek().isOp("+")) {
        const QString op = next().text;
        // The sign covers one unary operand and no more, so -a * b is (-a) * b.
        auto a = unary();
        if (!a)
            return nullptr;
        // A plus sign leaves no node; the operand is returned as it is.
        if (op == QLatin1String("+"))
            return a;
        auto e = make(Expr::Unary);
        e->op = op;
        e->args.push_back(std::move(a));
        return e;
    }
    return power();
}

// Chains group to the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512.
ExprPtr JetParser::power()
{
    auto a = primary();
    while (a && acceptOp("^")) {
        ExprPtr b;
        // primary() accepts no sign, so one in front of the exponent is handled here, as in 2^-1.
        // It covers only the next primary: 2^-3^2 is (2^(-3))^2.
        if (peek().isOp("-") || peek().isOp("+")) {
            const QString op = next().text;
            b = primary();
            if (b && op == QLatin1String("-")) {
                auto e = make(Expr::Unary);
                e->op = op;
                e->args.push_back(std::move(b));
                b = std::move(e);
            }
        } else {
            b = primary();
        }
        if (!b)
            return nullptr;
        a = binary(QStringLiteral("^"), std::move(a), std::move(b));
    }
    return a;
}

ExprPtr JetParser::primary()
{
    const Token &t = peek();
    switch (t.kind) {
    case TokenKind::Number: {
        auto e = make(Expr::Number);
        // The index is taken before next() moves on. It ties the literal to its place in the token
        // list, as in the string and date cases; NULL, TRUE and FALSE set none.
        e->token = int(m_i);
        e->text = next().text;
        return e;
    }
    case TokenKind::String: {
        auto e = make(Expr::String);
        e->token = int(m_i);
        e->text = next().text;
        return e;
    }
    case TokenKind::Date: {
        // The date is checked while its token is still current, and the node keeps the canonical
        // text, not what was typed.
        auto c = jetdate::canonicalize(t.text);
        if (!c) {
            fail(QStringLiteral("not a date: #") + t.text + QLatin1Char('#'));
            return nullptr;
        }
        auto e = make(Expr::DateLit);
        e->token = int(m_i);
        next();
        e->text = *c;
        return e;
    }
    case TokenKind::Op:
        if (t.isOp("(")) {
            next();
            // A SELECT behind one or two opening parentheses makes this a subquery, and the second
            // parenthesis is left for query() to read. Otherwise the parentheses only group, and
            // the inner expression is returned itself.
            if (peek().isKeyword("SELECT") || (peek().isOp("(") && peek(1).isKeyword("SELECT"))) {
                auto e = make(Expr::Subquery);
                if (!(e->sub = query()) || !expectOp(")"))
                    return nullptr;
                return e;
            }
            auto e = expr();
            if (!e || !expectOp(")"))
                return nullptr;
            return e;
        }
        fail(QStringLiteral("unexpected"));
        return nullptr;
    case TokenKind::End:
        fail(QStringLiteral("unexpected end"));
        return nullptr;
    case TokenKind::Name:
        // The order of these tests matters: the constants and EXISTS come first, then a name
        // before a parenthesis, then a bare NOW. What remains is tried as a column.
        if (t.isKeyword("NULL")) {
            next();
            return make(Expr::Null);
        }
        if (t.isKeyword("TRUE") || t.isKeyword("FALSE")) {
            auto e = make(Expr::Bool);
            // True is the number -1 in Jet, not 1.
            e->number = next().isKeyword("TRUE") ? -1 : 0;
            return e;
        }
        if (t.isKeyword("EXISTS")) {
            next();
            auto e = make(Expr::Exists);
            if (!expectOp("(") || !(e->sub = query()) || !expectOp(")"))
                return nullptr;
            return e;
        }
        // A name directly before a parenthesis is a call whatever the name is. isName() is not
        // asked, so a reserved word can name a function.
        if (peek(1).isOp("(")) {
            // a function call
            auto e = make(Expr::Call);
            e->text = next().text;
            next();
            // An empty list must be caught here, because the loop below demands an argument.
            if (acceptOp(")"))
                return e;
            if (acceptKeyword("DISTINCT"))
                e->distinct = true;
            do {
                // In a do-while, continue jumps to the condition, so after the star of Count(*)
                // the comma test still runs and ends the list.
                if (acceptOp("*")) {
                    e->args.push_back(make(Expr::Star));
                    continue;
                }
                auto a = expr();
                if (!a)
                    return nullptr;
                e->args.push_back(std::move(a));
            } while (acceptOp(","));
            if (!expectOp(")"))
                return nullptr;
            return e;
        }
        // Jet takes a bare NOW, unbracketed and unqualified, as the function.
        if (t.isKeyword("NOW") && !peek(1).isOp(".")) {
            auto e = make(Expr::Call);
            e->text = next().text;
            return e;
        }
        [[fallthrough]];
    case TokenKind::QuotedName: {
        // Words that matched nothing above arrive here by the fallthrough, and isName() turns away
        // those that cannot be identifiers.
        if (!isName(t)) {
            fail(QStringLiteral("unexpected"));
            return nullptr;
        }
        QString first = next().text;
        if (acceptOp(".")) {
            // One dot is read at most: a star after it stands for the qualifier's columns,
            // anything else must be a name. A second dot stays unread for the caller.
            if (acceptOp("*")) {
                auto e = make(Expr::Star);
                e->qualifier = first;
                return e;
            }
            auto e = make(Expr::Column);
            e->qualifier = first;
            if (!takeName(&e->text))
                return nullptr;
            return e;
        }
        auto e = make(Expr::Column);
        e->text = first;
        return e;
    }
    }
    return nullptr;
}

} // namespace tyke::jet
