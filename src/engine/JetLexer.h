// Splits Jet SQL text into tokens: names ([bracketed] too), numbers, '…' and "…"
// strings, #…# date literals and operators. Anything else is refused.
#pragma once
#include <QString>
#include <vector>

namespace tyke {

enum class TokenKind { End, Name, QuotedName, Number, String, Date, Op };

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;   // names without brackets, strings unquoted, dates between the # signs
    int pos = 0;    // offset in the statement, for messages
    mutable signed char reserved = -1;  // parser's memo: -1 unknown, 0 a name, 1 a reserved word
    bool isKeyword(const char *upper) const;  // a bare (unbracketed) name equal to upper, case-insensitively
    bool isOp(const char *op) const;
};

class JetLexer {
public:
    // False with a reason when the text holds something no Jet statement can.
    static bool tokenize(const QString &sql, std::vector<Token> &out, QString *error);
};

} // namespace tyke
