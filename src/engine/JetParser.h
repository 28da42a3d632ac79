// Reads the tokens of one Jet statement into the parsed form (JetAst.h).
#pragma once
#include "engine/JetAst.h"
#include "engine/JetLexer.h"

namespace tyke::jet {

class JetParser {
public:
    // Null with a reason when the text is not one statement the engine can read.
    static std::unique_ptr<Statement> parse(const QString &sql, QString *error);
    // The same from tokens already read (JetLexer::tokenize).
    static std::unique_ptr<Statement> parse(const std::vector<Token> &tokens, QString *error);

private:
    explicit JetParser(const std::vector<Token> &tokens) : m_t(tokens) {}

    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool acceptKeyword(const char *kw);
    bool acceptOp(const char *op);
    bool expectKeyword(const char *kw);
    bool expectOp(const char *op);
    bool fail(const QString &why);
    bool isName(const Token &t) const;   // usable as an identifier (bare non-reserved name or [bracketed])
    bool takeName(QString *out);

    std::unique_ptr<Statement> statement();
    std::unique_ptr<Query> query();
    std::unique_ptr<Query> queryMember();
    std::unique_ptr<SelectCore> selectCore();
    bool orderBy(std::vector<OrderItem> &out);
    std::unique_ptr<TableRef> fromItem();
    std::unique_ptr<TableRef> fromPrimary();
    bool columnDef(ColumnDef &out);

    ExprPtr expr();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr arithmetic(int minPrecedence);
    ExprPtr unary();
    ExprPtr power();
    ExprPtr primary();

    const std::vector<Token> &m_t;
    size_t m_i = 0;
    QString m_error;
};

} // namespace tyke::jet
