/*
 * Reads the tokens of one Jet statement by recursive descent into a Statement tree, or into a
 * single error message. statement() chooses a branch by the first keyword and hands parts to
 * query(), fromItem(), columnDef() and the expression readers, which share one position, m_i,
 * moved on by next(). Failure travels up as null or false, while fail() records where it first
 * happened. fromPrimary() also sets the position back, since an opening parenthesis can begin two
 * different things. Nodes are held by unique_ptr, so an early return frees a half-built tree.
 */
#include "engine/JetParser.h"

#include <array>

namespace tyke::jet {

namespace {
// Words that end an expression or a source list; never read as a bare name.
const char *const kReserved[] = {
    "SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INNER", "LEFT", "RIGHT", "FULL", "OUTER",
    "JOIN", "ON", "AND", "OR", "XOR", "NOT", "AS", "BY", "IN", "IS", "LIKE", "BETWEEN", "NULL", "SET", "VALUES",
    "INTO", "DESC", "ASC", "MOD", "DISTINCT", "DISTINCTROW", "TOP", "EXISTS", "INSERT", "UPDATE", "DELETE",
    "CREATE", "ALTER", "DROP", "TABLE", "ALL", "WITH", "TRUE", "FALSE", nullptr};

ExprPtr make(Expr::Kind k)
{
    auto e = std::make_unique<Expr>();
    e->kind = k;
    return e;
}
} // namespace

// The token list lives only for this call; the other overload works on a list the caller keeps and
// can parse again.
std::unique_ptr<Statement> JetParser::parse(const QString &sql, QString *error)
{
    std::vector<Token> tokens;
    if (!JetLexer::tokenize(sql, tokens, error))
        return nullptr;
    return parse(tokens, error);
}

// The list must end with an End token: peek() and next() stop at the last element, and the check
// for leftover text looks for that kind.
std::unique_ptr<Statement> JetParser::parse(const std::vector<Token> &tokens, QString *error)
{
    JetParser p(tokens);
    auto st = p.statement();
    if (st) {
        // One closing semicolon is optional. Whatever follows it, a second semicolon included,
        // makes the whole statement fail even though a tree was already built.
        p.acceptOp(";");
        if (p.peek().kind != TokenKind::End) {
            p.fail(QStringLiteral("unexpected text after the statement"));
            st.reset();
        }
    }
    // The fallback text covers a failure that recorded no message of its own, so a caller that
    // passed error gets a reason either way.
    if (!st && error)
        *error = p.m_error.isEmpty() ? QStringLiteral("cannot read the statement") : p.m_error;
    return st;
}

// Looking past the end yields the last token instead of running off the list: with 5 tokens and
// m_i at 4, peek(1) still reads index 4. An empty list is not allowed, because size() - 1 would
// wrap around.
const Token &JetParser::peek(int ahead) const
{
    const size_t k = std::min(m_i + size_t(ahead), m_t.size() - 1);
    return m_t[k];
}

// Returns the current token and then moves on, but stays put on the last one, so End can be read
// repeatedly.
const Token &JetParser::next()
{
    const Token &t = m_t[m_i];
    if (m_i + 1 < m_t.size())
        ++m_i;
    return t;
}

bool JetParser::acceptKeyword(const char *kw)
{
    if (peek().isKeyword(kw)) {
        next();
        return true;
    }
    return false;
}

bool JetParser::acceptOp(const char *op)
{
    if (peek().isOp(op)) {
        next();
        return true;
    }
    return false;
}

// Keeps the first message only, since that one is closest to the cause; later failures on the way
// up do not replace it. The result is false in either case, which lets callers write "accept ||
// fail". For SELECT * FROM WHERE it gives: expected a name near 'WHERE' (offset 14).
bool JetParser::fail(const QString &why)
{
    if (m_error.isEmpty()) {
        const Token &t = peek();
        m_error = why + QStringLiteral(" near ")
                  + (t.kind == TokenKind::End ? QStringLiteral("the end") : QLatin1Char('\'') + t.text + QLatin1Char('\''))
                  + QStringLiteral(" (offset ") + QString::number(t.pos) + QLatin1Char(')');
    }
    return false;
}

bool JetParser::expectKeyword(const char *kw)
{
    return acceptKeyword(kw) || fail(QStringLiteral("expected ") + QLatin1String(kw));
}

bool JetParser::expectOp(const char *op)
{
    return acceptOp(op) || fail(QStringLiteral("expected '") + QLatin1String(op) + QLatin1Char('\''));
}

// Decides whether a token may serve as a name. A bracketed one always may, so [Order] is a name
// while a bare Order is not. The answer for a bare word is stored in the token, and later calls
// skip the search.
bool JetParser::isName(const Token &t) const
{
    if (t.kind == TokenKind::QuotedName)
        return true;
    if (t.kind != TokenKind::Name)
        return false;
    if (t.reserved < 0) {
        // Reserved words by first letter, so that a name is checked against a few only.
        static const std::array<std::vector<const char *>, 26> byLetter = [] {
            std::array<std::vector<const char *>, 26> a;
            // The list is walked to its closing nullptr, and each word's first character becomes
            // an index from 0 to 25. A word added to kReserved must therefore start with a capital
            // A to Z, and from then on needs brackets to be used as a name.
            for (int k = 0; kReserved[k]; ++k)
                a[size_t(kReserved[k][0] - 'A')].push_back(kReserved[k]);
            return a;
        }();
        // Starts as a name and changes only on a match. Order is compared with the words under O
        // and becomes 1; a text starting with an underscore or an accented letter has no list and
        // stays 0.
        t.reserved = 0;
        ushort c = t.text.isEmpty() ? 0 : t.text[0].unicode();
        if (c >= 'a' && c <= 'z')
            c = ushort(c - 32);
        if (c >= 'A' && c <= 'Z') {
            for (const char *w : byLetter[size_t(c - 'A')])
                if (t.isKeyword(w)) {
                    t.reserved = 1;
                    break;
                }
        }
    }
    return t.reserved == 0;
}

// On failure nothing is consumed and *out keeps its value. Brackets are already gone from the
// text, so the caller can't tell [Name] from Name afterwards.
bool JetParser::takeName(QString *out)
{
    if (!isName(peek()))
        return fail(QStringLiteral("expected a name"));
    *out = next().text;
    return true;
}

// ---- statements ----

std::unique_ptr<Statement> JetParser::statement()
{
    auto st = std::make_unique<Statement>();
    const Token &t = peek();
    // An opening parenthesis can start a statement only as a parenthesised SELECT, which query()
    // handles.
    if (t.isKeyword("SELECT") || t.isOp("(")) {
        st->kind = Statement::Select;
        st->query = query();
        return st->query ? std::move(st) : nullptr;
    }
    if (acceptKeyword("INSERT")) {
        st->kind = Statement::Insert;
        if (!expectKeyword("INTO") || !takeName(&st->table))
            return nullptr;
        // A parenthesis after the table opens a column list unless SELECT follows it; INSERT INTO
        // t (SELECT …) has to reach the query branch below with its parenthesis unread.
        if (peek().isOp("(") && !peek(1).isKeyword("SELECT")) {
            next();
            do {
                QString c;
                if (!takeName(&c))
                    return nullptr;
                // INSERT INTO t (t.a, …) is accepted; the qualifier adds nothing.
                if (acceptOp(".") && !takeName(&c))
                    return nullptr;
                st->columns.push_back(c);
            } while (acceptOp(","));
            if (!expectOp(")"))
                return nullptr;
        }
        if (acceptKeyword("VALUES")) {
            if (!expectOp("("))
                return nullptr;
            do {
                auto e = expr();
                if (!e)
                    return nullptr;
                st->values.push_back(std::move(e));
            } while (acceptOp(","));
            if (!expectOp(")"))
                return nullptr;
            // The counts are compared only when columns were named. INSERT INTO t VALUES (1, 2)
            // leaves columns empty and passes whatever the table's width.
            if (!st->columns.empty() && st->columns.size() != st->values.size()) {
                fail(QStringLiteral("the number of values differs from the number of columns"));
                return nullptr;
            }
            return st;
        }
        if (peek().isKeyword("SELECT") || peek().isOp("(")) {
            st->query = query();
            return st->query ? std::move(st) : nullptr;
        }
        fail(QStringLiteral("expected VALUES or SELECT"));
        return nullptr;
    }
    if (acceptKeyword("UPDATE")) {
        st->kind = Statement::Update;
        // The target is read with the FROM reader, so that a joined UPDATE and one with an alias
        // need no grammar of their own.
        auto target = fromItem();
        if (!target)
            return nullptr;
        TableRef *base = target.get();
        // Accepts one shape of join: an INNER join of two plain tables, with or without
        // parentheses around it. UPDATE a INNER JOIN b ON … SET … makes a the table, b the joined
        // one and the ON expression joinOn. The break ends the loop after one pass, before its
        // condition could look at the right side that was just moved away.
        while (base->kind == TableRef::Join && base->joinType == QLatin1String("INNER") && base->left->kind == TableRef::Table
               && base->right->kind == TableRef::Table) {
            st->table = base->left->name;
            st->alias = base->left->alias;
            st->joined = std::move(base->right);
            st->joinOn = std::move(base->on);
            break;
        }
        // Joins of another type or with more than two tables, and derived tables, left joined
        // empty and are refused here.
        if (!st->joined) {
            if (target->kind != TableRef::Table) {
                fail(QStringLiteral("UPDATE of this source is not supported"));
                return nullptr;
            }
            st->table = target->name;
            st->alias = target->alias;
        }
        if (!expectKeyword("SET"))
            return nullptr;
        do {
            QString c;
            if (!takeName(&c))
                return nullptr;
            // The second name overwrites the first, so SET t.a = 1 stores only a; the qualifier is
            // not kept.
            if (acceptOp(".") && !takeName(&c))
                return nullptr;
            if (!expectOp("="))
                return nullptr;
            auto e = expr();
            if (!e)
                return nullptr;
            st->assignments.emplace_back(c, std::move(e));
        } while (acceptOp(","));
        if (acceptKeyword("WHERE") && !(st->where = expr()))
            return nullptr;
        return st;
    }
    if (acceptKeyword("DELETE")) {
        st->kind = Statement::Delete;
        // Takes the optional part between DELETE and FROM: nothing, * or t.*. A bare FROM is
        // reserved and so is not mistaken for the qualifier.
        if (!acceptOp("*") && isName(peek()) && !peek().isKeyword("FROM")) {
            // DELETE t.* FROM t
            QString q;
            takeName(&q);
            if (!expectOp(".") || !expectOp("*"))
                return nullptr;
        }
        if (!expectKeyword("FROM") || !takeName(&st->table))
            return nullptr;
        acceptKeyword("AS");
        if (isName(peek()))
            st->alias = next().text;
        if (acceptKeyword("WHERE") && !(st->where = expr()))
            return nullptr;
        return st;
    }
    if (acceptKeyword("CREATE")) {
        if (acceptKeyword("TABLE")) {
            st->kind = Statement::CreateTable;
            if (!takeName(&st->table) || !expectOp("("))
                return nullptr;
            do {
                // Neither word is reserved, so a column with one of these names has to be
                // bracketed here; isKeyword() does not match a bracketed name.
                if (peek().isKeyword("CONSTRAINT") || peek().isKeyword("PRIMARY")) {
                    // The constraint's name is read to get past it and then dropped. PRIMARY KEY
                    // is the one table constraint accepted.
                    if (acceptKeyword("CONSTRAINT")) {
                        QString n;
                        if (!takeName(&n))
                            return nullptr;
                    }
                    if (!expectKeyword("PRIMARY") || !expectKeyword("KEY") || !expectOp("("))
                        return nullptr;
                    do {
                        QString c;
                        if (!takeName(&c))
                            return nullptr;
                        st->primaryKey.push_back(c);
                    } while (acceptOp(","));
                    if (!expectOp(")"))
                        return nullptr;
                    // In a do-while, continue goes to the condition, so the comma after the
                    // constraint is still consumed and another column or constraint may follow.
                    continue;
                }
                ColumnDef d;
                if (!columnDef(d))
                    return nullptr;
                st->columnDefs.push_back(std::move(d));
            } while (acceptOp(","));
            if (!expectOp(")"))
                return nullptr;
            return st;
        }
        // TABLE was tried first, so after UNIQUE only INDEX is left; CREATE UNIQUE TABLE ends in
        // the error below.
        st->unique = acceptKeyword("UNIQUE");
        if (acceptKeyword("INDEX")) {
            st->kind = Statement::CreateIndex;
            if (!takeName(&st->indexName) || !expectKeyword("ON") || !takeName(&st->table) || !expectOp("("))
                return nullptr;
            do {
                QString c;
                if (!takeName(&c))
                    return nullptr;
                st->columns.push_back(c);
                bool desc = acceptKeyword("DESC");
                if (!desc)
                    acceptKeyword("ASC");
                // One entry per column, false for ASC or no word, so descending[i] belongs to
                // columns[i].
                st->descending.push_back(desc);
            } while (acceptOp(","));
            if (!expectOp(")"))
                return nullptr;
            return st;
        }
        fail(QStringLiteral("expected TABLE or INDEX"));
        return nullptr;
    }
    if (acceptKeyword("ALTER")) {
        if (!expectKeyword("TABLE") || !takeName(&st->table))
            return nullptr;
        if (acceptKeyword("ADD")) {
            st->kind = Statement::AlterAddColumn;
            acceptKeyword("COLUMN");
            ColumnDef d;
            if (!columnDef(d))
                return nullptr;
            st->columnDefs.push_back(std::move(d));
            // Refused with its own message; otherwise parse() would report the comma just as
            // unexpected text.
            if (peek().isOp(",")) {
                fail(QStringLiteral("one column per ALTER TABLE"));
                return nullptr;
            }
            return st;
        }
        if (acceptKeyword("DROP")) {
            st->kind = Statement::AlterDropColumn;
            acceptKeyword("COLUMN");
            QString c;
            if (!takeName(&c))
                return nullptr;
            st->columns.push_back(c);
            return st;
        }
        fail(QStringLiteral("expected ADD or DROP"));
        return nullptr;
    }
    if (acceptKeyword("DROP")) {
        if (acceptKeyword("TABLE")) {
            st->kind = Statement::DropTable;
            return takeName(&st->table) ? std::move(st) : nullptr;
        }
        if (acceptKeyword("INDEX")) {
            st->kind = Statement::DropIndex;
            if (!takeName(&st->indexName))
                return nullptr;
            // ON is optional. Without it the table name stays empty and only the index name is
            // known.
            if (acceptKeyword("ON") && !takeName(&st->table))
                return nullptr;
            return st;
        }
        fail(QStringLiteral("expected TABLE or INDEX"));
        return nullptr;
    }
    fail(QStringLiteral("not a statement"));
    return nullptr;
}

// Reads name, type, optional size and then attributes, stopping at the first token it does not
// know. The comma or closing parenthesis is left for the caller.
bool JetParser::columnDef(ColumnDef &d)
{
    if (!takeName(&d.name))
        return false;
    // The kind is tested directly, not through isName(), so a type in brackets is refused.
    if (peek().kind != TokenKind::Name)
        return fail(QStringLiteral("expected a column type"));
    d.type = next().text.toUpper();
    // Types of two words become one: Long Binary is stored as LONGBINARY. PRECISION after DOUBLE
    // is just skipped.
    if (d.type == QLatin1String("LONG") && (peek().isKeyword("BINARY") || peek().isKeyword("TEXT")))
        d.type += next().text.toUpper();
    if (d.type == QLatin1String("DOUBLE") && peek().isKeyword("PRECISION"))
        next();
    if (acceptOp("(")) {
        if (peek().kind != TokenKind::Number)
            return fail(QStringLiteral("expected a size"));
        d.size = next().text.toInt();
        // Only the first number is kept: DECIMAL(10, 2) sets size to 10 and drops the 2.
        if (acceptOp(",") && peek().kind == TokenKind::Number)
            next();
        if (!expectOp(")"))
            return false;
    }
    // Attributes may come in any order. A plain NULL is accepted without effect, and a named
    // CONSTRAINT only loses its name here; the PRIMARY KEY or UNIQUE after it is read on the next
    // turn.
    for (;;) {
        if (acceptKeyword("NOT")) {
            if (!expectKeyword("NULL"))
                return false;
            d.notNull = true;
        } else if (acceptKeyword("NULL")) {
        } else if (acceptKeyword("PRIMARY")) {
            if (!expectKeyword("KEY"))
                return false;
            d.primaryKey = true;
        } else if (acceptKeyword("UNIQUE")) {
            d.unique = true;
        } else if (acceptKeyword("DEFAULT")) {
            if (!(d.defaultValue = unary()))
                return false;
        } else if (acceptKeyword("CONSTRAINT")) {
            QString n;
            if (!takeName(&n))
                return false;
        } else {
            return true;
        }
    }
}

// Reads one or more selects joined by UNION, with an optional ORDER BY for the whole. A single
// select is returned as it is; a UNION gets an outer Query holding the members.
std::unique_ptr<Query> JetParser::query()
{
    auto first = queryMember();
    if (!first)
        return nullptr;
    if (!peek().isKeyword("UNION")) {
        // ORDER BY is taken only once it is known that no UNION follows, because a bare select
        // leaves it unread for this function.
        if (!first->parenthesised && peek().isKeyword("ORDER") && !orderBy(first->orderBy))
            return nullptr;
        // orderBy() appends to its list, so reading into the inner query would mix this order with
        // the one inside the parentheses. The wrapper keeps them apart.
        if (first->parenthesised && peek().isKeyword("ORDER")) {
            // (SELECT …) ORDER BY …: order the parenthesised select as a whole.
            auto q = std::make_unique<Query>();
            q->members.push_back(std::move(first));
            if (!orderBy(q->orderBy))
                return nullptr;
            return q;
        }
        return first;
    }
    auto q = std::make_unique<Query>();
    q->members.push_back(std::move(first));
    while (acceptKeyword("UNION")) {
        // Pushed before its right-hand member, so unionAll[i] tells how members[i] and members[i +
        // 1] are joined and is one shorter than members.
        q->unionAll.push_back(acceptKeyword("ALL"));
        auto m = queryMember();
        if (!m)
            return nullptr;
        q->members.push_back(std::move(m));
    }
    // In SELECT … UNION SELECT … ORDER BY … the order belongs to the union, not to the last
    // select.
    if (peek().isKeyword("ORDER") && !orderBy(q->orderBy))
        return nullptr;
    return q;
}

// A parenthesised member can be a whole query with its own UNION or ORDER BY. It is returned with
// the flag set, which query() needs to place a following ORDER BY.
std::unique_ptr<Query> JetParser::queryMember()
{
    if (acceptOp("(")) {
        auto inner = query();
        if (!inner || !expectOp(")"))
            return nullptr;
        inner->parenthesised = true;
        return inner;
    }
    auto q = std::make_unique<Query>();
    q->core = selectCore();
    return q->core ? std::move(q) : nullptr;
}

bool JetParser::orderBy(std::vector<OrderItem> &out)
{
    if (!expectKeyword("ORDER") || !expectKeyword("BY"))
        return false;
    do {
        OrderItem item;
        if (!(item.expr = expr()))
            return false;
        if (acceptKeyword("DESC"))
            item.descending = true;
        else
            acceptKeyword("ASC");
        out.push_back(std::move(item));
    } while (acceptOp(","));
    return true;
}

std::unique_ptr<SelectCore> JetParser::selectCore()
{
    if (!expectKeyword("SELECT"))
        return nullptr;
    auto c = std::make_unique<SelectCore>();
    // The words before the column list may come in any order, and ALL changes nothing. The count
    // after TOP must be a literal, since it is stored in the tree as a number.
    for (;;) {
        if (acceptKeyword("DISTINCT"))
            c->distinct = true;
        else if (acceptKeyword("DISTINCTROW"))
            c->distinctRow = true;
        else if (acceptKeyword("ALL"))
            ;
        else if (peek().isKeyword("TOP") && peek(1).kind == TokenKind::Number) {
            next();
            bool ok = false;
            c->top = next().text.toLongLong(&ok);
            if (!ok || c->top < 0) {
                fail(QStringLiteral("TOP needs a whole number"));
                return nullptr;
            }
            if (peek().isKeyword("PERCENT")) {
                fail(QStringLiteral("TOP … PERCENT is not supported"));
                return nullptr;
            }
        } else
            break;
    }
    do {
        SelectItem item;
        if (acceptOp("*")) {
            item.expr = make(Expr::Star);
        } else {
            if (!(item.expr = expr()))
                return nullptr;
            // An alias is read only after AS here, unlike in FROM, where the word may be left out.
            // It can also be a quoted string.
            if (acceptKeyword("AS")) {
                if (peek().kind == TokenKind::String)
                    item.alias = next().text;
                else if (!takeName(&item.alias))
                    return nullptr;
            }
        }
        c->items.push_back(std::move(item));
    } while (acceptOp(","));
    // FROM is optional, so SELECT 1 + 1 is accepted with an empty source list.
    if (acceptKeyword("FROM")) {
        do {
            auto f = fromItem();
            if (!f)
                return nullptr;
            c->from.push_back(std::move(f));
        } while (acceptOp(","));
    }
    if (acceptKeyword("WHERE") && !(c->where = expr()))
        return nullptr;
    if (acceptKeyword("GROUP")) {
        if (!expectKeyword("BY"))
            return nullptr;
        do {
            auto e = expr();
            if (!e)
                return nullptr;
            c->groupBy.push_back(std::move(e));
        } while (acceptOp(","));
    }
    if (acceptKeyword("HAVING") && !(c->having = expr()))
        return nullptr;
    return c;
}

// Joins group to the left: a INNER JOIN b ON … LEFT JOIN c ON … becomes a LEFT join whose left
// side is the INNER join. The right side is read by fromPrimary(), so a join there needs
// parentheses.
std::unique_ptr<TableRef> JetParser::fromItem()
{
    auto left = fromPrimary();
    if (!left)
        return nullptr;
    for (;;) {
        QString type;
        if (acceptKeyword("INNER"))
            type = QStringLiteral("INNER");
        else if (acceptKeyword("LEFT"))
            type = QStringLiteral("LEFT");
        else if (acceptKeyword("RIGHT"))
            type = QStringLiteral("RIGHT");
        else
            break;
        if (type != QLatin1String("INNER"))
            acceptKeyword("OUTER");
        if (!expectKeyword("JOIN"))
            return nullptr;
        auto right = fromPrimary();
        if (!right || !expectKeyword("ON"))
            return nullptr;
        auto j = std::make_unique<TableRef>();
        j->kind = TableRef::Join;
        j->joinType = type;
        // The tree built so far becomes the left child, and the new node then takes its place for
        // the next turn.
        j->left = std::move(left);
        j->right = std::move(right);
        if (!(j->on = expr()))
            return nullptr;
        left = std::move(j);
    }
    return left;
}

std::unique_ptr<TableRef> JetParser::fromPrimary()
{
    auto r = std::make_unique<TableRef>();
    if (acceptOp("(")) {
        if (peek().isKeyword("SELECT") || peek().isOp("(")) {
            // A derived table, or a parenthesised join starting with one.
            const size_t save = m_i;
            auto q = query();
            if (q && acceptOp(")")) {
                r->kind = TableRef::Derived;
                r->sub = std::move(q);
            } else {
                m_i = save;
                // Without this the message of the abandoned try would stay, since fail() never
                // replaces one.
                m_error.clear();
                auto inner = fromItem();
                if (!inner || !expectOp(")"))
                    return nullptr;
                inner->parenthesised = true;
                r = std::move(inner);
                // Returns before the alias part: a parenthesised join takes no alias, only a table
                // or derived table does.
                return r;
            }
        } else {
            auto inner = fromItem();
            if (!inner || !expectOp(")"))
                return nullptr;
            inner->parenthesised = true;
            return inner;
        }
    } else {
        r->kind = TableRef::Table;
        if (!takeName(&r->name))
            return nullptr;
    }
    if (acceptKeyword("AS")) {
        if (!takeName(&r->alias))
            return nullptr;
    } else if (isName(peek())) {
        r->alias = next().text;
    }
    return r;
}

} // namespace tyke::jet
