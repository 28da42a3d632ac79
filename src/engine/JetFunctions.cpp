/*
 * Carries out Jet's conversions, text functions, arithmetic operators and FIRST/LAST as SQLite
 * callbacks, and binds them to a connection under jet_ names. A typical scalar callback settles
 * NULL by the argument's type, converts the rest through the jetvalue helpers, and leaves one
 * result or error on the context. The scalar callbacks here keep no state of their own between
 * calls. The two aggregates carry a copied value from row to row in SQLite's per-group memory,
 * which keptFinal hands over and frees. Registration is driven by the kPure table, and SQLite
 * enforces the argument counts given there, so callbacks index their arguments without checking.
 */
#include "engine/JetFunctions.h"

#include "engine/Clock.h"
#include "engine/JetDateMath.h"
#include "engine/JetFormat.h"
#include "engine/JetValue.h"
#include "engine/Money.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace tyke {

namespace {

using jetdate::Moment;
using namespace jetvalue;

// '+' when the operand types are only known now: numbers add, numeric text adds
// to a number, any other text concatenates.
void addFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // One NULL operand makes the whole sum NULL, unlike catFn, where it takes two.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool n0 = isNumberValue(a[0]), n1 = isNumberValue(a[1]);
    double x, y;
    // At least one side must be a real number: 1 and "2" add to 3.0, but "1" and "2" join to "12".
    // When numberOf refuses either side, control falls through to the concatenation, so 1 and
    // "abc" give "1abc".
    if ((n0 || n1) && numberOf(a[0], &x) && numberOf(a[1], &y)) {
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
            sqlite3_int64 r;
            // The builtin reports overflow instead of wrapping. A sum beyond 64 bits then drops to
            // the double addition below, which keeps the magnitude but not every digit.
            if (!__builtin_add_overflow(sqlite3_value_int64(a[0]), sqlite3_value_int64(a[1]), &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        sqlite3_result_double(ctx, x + y);
        return;
    }
    std::string out;
    appendText(out, a[0]);
    appendText(out, a[1]);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because out is destroyed on
    // return.
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// '&': always text; one NULL counts as empty, two give NULL.
void catFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL && sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    appendText(out, a[0]);
    appendText(out, a[1]);
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// Numbers are written by the same appendText that catFn uses, so both give the same text for a
// number. Text and blobs are returned as they are. formatFn also ends here when it has no mask.
void cstrFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        std::string s;
        appendText(s, a[0]);
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        sqlite3_result_value(ctx, a[0]);
    }
}

// Str: a blank before a non-negative number, the minus sign before a negative one.
void strFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double d;
    if (!numberOf(a[0], &d)) {
        mismatch(ctx);
        return;
    }
    std::string s = d < 0 ? std::string() : std::string(" ");
    // Integers are printed from the 64-bit value and not from d, because a double holds whole
    // numbers exactly only up to 2^53 and would alter the last digits of larger ones.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        s += std::to_string(sqlite3_value_int64(a[0]));
    else
        s += jetformat::numberText(d).toStdString();
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Floats and text take a round trip through Money, so what comes back is a value Money can
// represent. Text is parsed by Money directly, not by way of a double, and text it refuses is a
// mismatch.
void moneyFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
        return;
    case SQLITE_FLOAT:
        resultNumber(ctx, Money::fromDouble(sqlite3_value_double(a[0])).toDouble());
        return;
    default: {
        Money m;
        const auto s = textOf(a[0]);
        if (!Money::parse(QString::fromUtf8(s.data(), qsizetype(s.size())), &m)) {
            mismatch(ctx);
            return;
        }
        resultNumber(ctx, m.toDouble());
    }
    }
}

// Half to even, as CInt/CLng and Round do.
double roundEven(double v, int places) { return roundHalfEven(v, places); }

// Integers return before any conversion, so large ones keep all their digits. Everything else is
// rounded half to even: 2.5 gives 2 and 3.5 gives 4.
void cintFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
        return;
    }
    double d;
    // The bound lies just under 2^63 (about 9.223e18), because casting a double beyond the 64-bit
    // range to an integer is undefined behaviour.
    if (!numberOf(a[0], &d) || std::fabs(d) > 9.2e18) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(roundEven(d, 0)));
}

// The result is a float even for an integer argument, so 3 comes back as 3.0.
void cdblFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double d;
    if (!numberOf(a[0], &d)) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_double(ctx, d);
}

void roundFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double d;
    if (!numberOf(a[0], &d)) {
        mismatch(ctx);
        return;
    }
    // A NULL second argument reads as 0 here. Negative places are raised to 0 in the next line, so
    // Round(1234.5, -2) gives 1234, the same as with no places.
    const int places = argc > 1 ? sqlite3_value_int(a[1]) : 0;
    resultNumber(ctx, roundEven(d, std::max(0, places)));
}

// These wrappers give wholeFn one plain function to take as its template argument, since
// std::floor and std::trunc are overloaded. They differ below zero: -2.5 becomes -3 here and -2
// with truncOf.
double floorOf(double d) { return std::floor(d); }
double truncOf(double d) { return std::trunc(d); }

// INT rounds down, FIX towards zero; whole numbers and NULL pass through.
template <double (*Whole)(double)>
void wholeFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    double d;
    if (!numberOf(a[0], &d)) {
        mismatch(ctx);
        return;
    }
    resultNumber(ctx, Whole(d));
}

// Val: the number at the start of the text, blanks ignored; 0 when there is none.
void valFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    // NULL is reported as a mismatch here, while cstrFn and cdblFn answer it with NULL.
    if (t == SQLITE_NULL) {
        mismatch(ctx);
        return;
    }
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, a[0]);
        return;
    }
    const auto s = textOf(a[0]);
    std::string digits;
    // These flags hold the grammar: one point, none after the exponent, and one exponent, which
    // needs a digit before it. The accepted characters gather in digits, in a form strtod can
    // read.
    bool seenDigit = false, seenPoint = false, seenExp = false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    };
    skipBlanks();
    // &H starts a hexadecimal and &O an octal number: "&H1F" gives 31 and "&O17" gives 15. Reading
    // ends at the first character that is no digit of the base, so 8 ends an octal number and a
    // bare "&H" gives 0. This path returns an integer, the decimal one a float.
    if (i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o')) {
        const int base = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 16 : 8;
        i += 2;
        long long v = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0 || d >= base)
                break;
            v = v * base + d;
        }
        sqlite3_result_int64(ctx, v);
        return;
    }
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        digits += s[i++];
    for (; i < s.size(); ++i) {
        const char c = s[i];
        // Blanks are skipped inside the number as well, so "1 2 3" gives 123.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits += c;
            seenPoint = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && seenDigit && !seenExp) {
            // The exponent counts only if a digit follows the letter and its optional sign, so
            // "12e" stops and gives 12. D is rewritten as e because strtod does not know it: "1D3"
            // becomes "1e3", or 1000. Setting i to k - 1 lets the loop's own step land on the
            // first exponent digit.
            size_t k = i + 1;
            std::string exp = "e";
            if (k < s.size() && (s[k] == '-' || s[k] == '+'))
                exp += s[k++];
            if (k < s.size() && s[k] >= '0' && s[k] <= '9') {
                digits += exp;
                seenExp = true;
                i = k - 1;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    // A lone sign or point leaves seenDigit false and gives 0.
    const double d = seenDigit ? std::strtod(digits.c_str(), nullptr) : 0.0;
    sqlite3_result_double(ctx, d);
}

// Counts characters by passing over UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
int utf8Length(std::string_view s)
{
    int n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte offset of the character at 0-based position pos (or the end).
size_t byteOfChar(std::string_view s, int pos)
{
    // Lead bytes are counted just as in utf8Length, so positions from one fit the other. In "aéb"
    // position 2 is byte 3. A negative position is never met and yields the end.
    size_t i = 0;
    int n = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == pos)
                return i;
            ++n;
        }
    }
    return s.size();
}

// Bytes above 127 stay as they are, which keeps UTF-8 sequences whole but also means "Ä" and "ä"
// do not match.
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// INSTR([start,] s1, s2 [, compare]): 1-based, 0 when absent; ASCII case ignored unless compare = 0.
void instrFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    int start = 1;
    sqlite3_value *hay = a[0], *needle = a[1];
    bool binary = false;
    // With three or four arguments the first is the start position, so the two texts move up by
    // one.
    if (argc >= 3) {
        if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        start = sqlite3_value_int(a[0]);
        hay = a[1];
        needle = a[2];
        // A NULL compare argument counts as not given and keeps the search blind to ASCII case.
        if (argc == 4)
            binary = sqlite3_value_type(a[3]) != SQLITE_NULL && sqlite3_value_int(a[3]) == 0;
        if (start < 1) {
            sqlite3_result_error(ctx, "invalid procedure call", -1);
            return;
        }
    }
    if (sqlite3_value_type(hay) == SQLITE_NULL || sqlite3_value_type(needle) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string hs, ns;
    appendText(hs, hay);
    appendText(ns, needle);
    const int hayLen = utf8Length(hs);
    // This test must precede the one for an empty needle: an empty needle is found at start, but
    // only if start lies within the text.
    if (hs.empty() || start > hayLen) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (ns.empty()) {
        sqlite3_result_int(ctx, start);
        return;
    }
    const size_t from = byteOfChar(hs, start - 1);
    size_t found = std::string::npos;
    if (binary) {
        found = hs.find(ns, from);
    } else {
        // Comparing bytes is enough, since in valid UTF-8 a needle's lead byte cannot equal a
        // continuation byte. The bound is written as a sum because hs.size() - ns.size() would
        // wrap around when the needle is the longer one.
        for (size_t i = from; i + ns.size() <= hs.size(); ++i) {
            size_t k = 0;
            while (k < ns.size() && foldAscii(hs[i + k]) == foldAscii(ns[k]))
                ++k;
            if (k == ns.size()) {
                found = i;
                break;
            }
        }
    }
    // Turns the byte offset back into a 1-based character position: "b" in "aéb" is at byte 3 with
    // two characters before it, so the result is 3.
    sqlite3_result_int(ctx, found == std::string::npos ? 0 : utf8Length(std::string_view(hs).substr(0, found)) + 1);
}

void rightFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_int(a[1]);
    if (n < 0) {
        sqlite3_result_error(ctx, "invalid procedure call", -1);
        return;
    }
    std::string s;
    appendText(s, a[0]);
    const int len = utf8Length(s);
    // An n at or above the length must be caught here, because a negative position would make
    // byteOfChar return the end and give empty text instead of the whole. For "héllo" and 3, two
    // characters are skipped and the copy starts at byte 3.
    const size_t from = n >= len ? 0 : byteOfChar(s, len - n);
    sqlite3_result_text(ctx, s.data() + from, int(s.size() - from), SQLITE_TRANSIENT);
}

void spaceFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int n = sqlite3_value_int(a[0]);
    // The range is checked before the cast to size_t, which would turn a negative count into a
    // huge one. NULL reads as 0 and gives empty text.
    if (n < 0 || n > 1000000) {
        sqlite3_result_error(ctx, "invalid procedure call", -1);
        return;
    }
    const std::string s(size_t(n), ' ');
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// A LIKE pattern with Jet's [x] escapes rewritten for ESCAPE '\'.
void likePatFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto p = textOf(a[0]);
    std::string out;
    out.reserve(p.size() + 4);
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        // Exactly one byte between the brackets makes a literal: "[%]" becomes "\%", while "[*]"
        // becomes a plain "*". Longer groups such as "[ab]" fail this test and are copied as they
        // stand.
        if (c == '[' && i + 2 < p.size() && p[i + 2] == ']') {
            const char lit = p[i + 1];
            if (lit == '%' || lit == '_' || lit == '\\')
                out += '\\';
            out += lit;
            i += 2;
        } else if (c == '\\') {
            // A backslash outside brackets is doubled, or ESCAPE would let it swallow the
            // character after it.
            out += "\\\\";
        } else {
            out += c;
        }
    }
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void powFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    double x, y;
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!numberOf(a[0], &x) || !numberOf(a[1], &y)) {
        mismatch(ctx);
        return;
    }
    // A power with no real result, such as -8 to 0.5, is NaN, which SQLite turns into NULL.
    sqlite3_result_double(ctx, std::pow(x, y));
}

// \ and Mod round both operands to whole numbers first, as Jet does.
bool wholeOperands(sqlite3_context *ctx, sqlite3_value **a, long long *x, long long *y)
{
    // A false return means the context already holds NULL or an error, so the caller must set
    // nothing more.
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return false;
    }
    double dx, dy;
    if (!numberOf(a[0], &dx) || !numberOf(a[1], &dy)) {
        mismatch(ctx);
        return false;
    }
    *x = static_cast<long long>(roundEven(dx, 0));
    *y = static_cast<long long>(roundEven(dy, 0));
    // Zero is tested after rounding, since a divisor such as 0.4 has only now become 0.
    if (*y == 0) {
        sqlite3_result_error(ctx, "division by zero", -1);
        return false;
    }
    return true;
}
void intDivFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    long long x, y;
    if (wholeOperands(ctx, a, &x, &y))
        sqlite3_result_int64(ctx, x / y);
}
// The remainder takes the sign of the left operand, so -7 Mod 3 gives -1.
void modFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    long long x, y;
    if (wholeOperands(ctx, a, &x, &y))
        sqlite3_result_int64(ctx, x % y);
}

// The anniversary masks on a stored date ("yyyy-MM-dd…", checked to be a real
// date) are pieces of its text: cut them out without reading the date.
bool formatStoredDate(sqlite3_context *ctx, sqlite3_value *value, sqlite3_value *maskValue)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT || sqlite3_value_type(maskValue) != SQLITE_TEXT)
        return false;
    const std::string_view mask = textOf(maskValue);
    const std::string_view s = textOf(value);
    // The size test comes first because it makes the indexing here and the copies of up to 10
    // bytes below stay within the text. The full parse runs last, after the cheap checks.
    if ((s.size() != 19 && s.size() != 10) || s[4] != '-' || s[7] != '-' || !jetdate::parseMoment(s))
        return false;   // only the stored forms of real dates
    char out[12];
    std::size_t n = 0;
    // Masks are compared byte for byte, so "MM-DD" is left to the general path. In "2024-03-09"
    // the month starts at offset 5 and the day at 8, so "-mm-dd" gives "-03-09" and "mmdd" gives
    // "0309".
    if (mask == "-mm-dd") {
        out[n++] = '-';
        std::memcpy(out + n, s.data() + 5, 5);
        n += 5;
    } else if (mask == "mm-dd") {
        std::memcpy(out, s.data() + 5, 5);
        n = 5;
    } else if (mask == "yyyy-mm-dd") {
        std::memcpy(out, s.data(), 10);
        n = 10;
    } else if (mask == "mmdd") {
        std::memcpy(out, s.data() + 5, 2);
        std::memcpy(out + 2, s.data() + 8, 2);
        n = 4;
    } else {
        return false;
    }
    sqlite3_result_text(ctx, out, int(n), SQLITE_TRANSIENT);
    return true;
}

// FORMAT(value, mask): dates for date masks, numbers for numeric masks; text
// that is neither comes back unchanged.
void formatFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // True means the result is already set; false leaves the context untouched for the general
    // path below.
    if (argc > 1 && formatStoredDate(ctx, a[0], a[1]))
        return;
    const QString mask = argc > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? textValue(a[1]) : QString();
    if (argc < 2 || mask.isEmpty()) {
        cstrFn(ctx, 1, a);
        return;
    }
    // The mask and not the value picks the branch, so a number under a date mask goes to momentOf
    // too.
    if (jetformat::isDateMask(mask)) {
        Moment m;
        if (momentOf(a[0], &m) > 0)
            resultQString(ctx, jetformat::formatDate(m, mask));
        else
            sqlite3_result_value(ctx, a[0]);
        return;
    }
    double d;
    if (numberOf(a[0], &d))
        resultQString(ctx, jetformat::formatNumber(d, mask));
    else
        sqlite3_result_value(ctx, a[0]);
}

// FIRST/LAST aggregates: the value of the first/last row of the group.
struct Kept {
    // A copy owned by the group, released by lastStep when replaced or by keptFinal at the end.
    sqlite3_value *value;
    // Separates "no row yet" from a kept NULL: when the first row holds NULL, FIRST stays NULL and
    // later rows are ignored.
    bool set;
};
void firstStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // SQLite zeroes this memory on the group's first call, so set starts false and value null. The
    // pointer is null when memory runs out, hence the test.
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (k && !k->set) {
        // The argument is valid only during this call, so it has to be duplicated to outlive the
        // row.
        k->value = sqlite3_value_dup(a[0]);
        k->set = true;
    }
}
void lastStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (k) {
        // On the first row value is still null, which sqlite3_value_free accepts.
        sqlite3_value_free(k->value);
        k->value = sqlite3_value_dup(a[0]);
        k->set = true;
    }
}
void keptFinal(sqlite3_context *ctx)
{
    // Size 0 allocates nothing, so a group that saw no rows yields a null pointer and a NULL
    // result.
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, 0));
    if (k && k->set) {
        // SQLite copies the value here, so it may be freed afterwards but not before.
        sqlite3_result_value(ctx, k->value);
        sqlite3_value_free(k->value);
    } else {
        sqlite3_result_null(ctx);
    }
}

struct Fn {
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

// Entries must depend on their arguments alone, as they are all registered as deterministic. A
// function with optional arguments needs one row for each count it accepts.
const Fn kPure[] = {
    {"jet_add", 2, addFn},
    {"jet_cat", 2, catFn},
    {"jet_cstr", 1, cstrFn},
    {"jet_str", 1, strFn},
    {"jet_money", 1, moneyFn},
    {"jet_cint", 1, cintFn},
    {"jet_cdbl", 1, cdblFn},
    {"jet_round", 1, roundFn},
    {"jet_round", 2, roundFn},
    {"jet_int", 1, wholeFn<floorOf>},
    {"jet_fix", 1, wholeFn<truncOf>},
    {"jet_val", 1, valFn},
    {"jet_instr", 2, instrFn},
    {"jet_instr", 3, instrFn},
    {"jet_instr", 4, instrFn},
    {"jet_right", 2, rightFn},
    {"jet_space", 1, spaceFn},
    {"jet_likepat", 1, likePatFn},
    {"jet_pow", 2, powFn},
    {"jet_intdiv", 2, intDivFn},
    {"jet_mod", 2, modFn},
    {"jet_format", 1, formatFn},
    {"jet_format", 2, formatFn},
};

} // namespace

bool registerJetFunctions(sqlite3 *db, Clock *clock)
{
    int rc = SQLITE_OK;
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, and SQLITE_INNOCUOUS
    // permits use in views and triggers even where the schema is not trusted.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // The codes are OR-ed, so a failure does not stop later registrations. The sum of them is
    // SQLITE_OK, which is 0, only if each call succeeded, but it no longer names a particular
    // error.
    for (const Fn &f : kPure)
        rc |= sqlite3_create_function_v2(db, f.name, f.args, pure, nullptr, f.fn, nullptr, nullptr, nullptr);
    rc |= registerJetDateFunctions(db, clock) ? SQLITE_OK : SQLITE_ERROR;
    // Aggregates leave the scalar slot null and pass a step and a final callback. They lack the
    // deterministic flag, and their result depends on the order in which SQLite visits the rows.
    rc |= sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, keptFinal, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, keptFinal, nullptr);
    return rc == SQLITE_OK;
}

} // namespace tyke
