// Literal values of a statement as the emitted SQL writes them. The emitter marks
// where each literal goes and how it is written; the text is filled in from the
// tokens, so a statement that differs from a translated one only in its values
// reuses that translation.
#pragma once
#include "engine/JetLexer.h"
#include <QString>
#include <QVariant>

namespace tyke::jet {

enum class LiteralForm : unsigned char {
    Verbatim,       // a number as written
    Quote,          // a string as an SQL string
    DateLiteral,    // #…# as canonical date text
    DateText,       // a string read as a date, canonical
    Money,          // a number rounded to four decimals
    NumberAsText,   // a number written into a text column
    NumericString,  // '25' used as the number 25
    LikePattern,    // a LIKE pattern with [x] escapes, for ESCAPE '\'
};

// One marked place in emitted text: which token's value, written how.
struct LiteralSlot {
    int token = -1;
    LiteralForm form = LiteralForm::Verbatim;
};

// Appends the SQL text of a literal token's value in a form; false when the value cannot take it.
bool renderLiteral(LiteralForm form, const Token &token, QString &sql);
// The value SQLite reads from the literal as renderLiteral writes it, for binding.
bool literalBinding(LiteralForm form, const Token &token, QVariant *out);
// Jet's reading of a string as a number ('25' + 12 = 37).
bool numericText(const QString &s, QString *number);
// [x] escapes rewritten for ESCAPE '\'; false for character lists.
bool likePattern(const QString &pattern, QString *out);
// What of a literal's value decides the shape of its translation (appended to key).
void appendLiteralClass(const Token &token, const Token *previous, QString &key);
// Whether the text holds a letter that has an upper and a lower case.
bool hasCasedLetter(const QString &text);

// Markers in emitted text: U+E000, slot number, U+E001.
inline constexpr char16_t kMarkOpen = 0xE000;
inline constexpr char16_t kMarkClose = 0xE001;

} // namespace tyke::jet
