/*
 * Reads the arguments of SQL functions as text, numbers or dates and hands results back to SQLite.
 * Readers that depend on the stored type ask for it first, because fetching text can convert the
 * value in place. Text goes through textOf() and on to parseNumber() or the date parser, while
 * stored numbers are used directly. No state is kept between calls.
 */
#include "engine/JetValue.h"

#include "engine/JetFormat.h"

#include <cmath>
#include <cstdlib>

namespace tyke::jetvalue {

using jetdate::Moment;

std::string_view textOf(sqlite3_value *v)
{
    // The text must be fetched before the byte count, which then measures that UTF-8 text. The
    // view points into SQLite's memory, so it must not outlive the value; NULL gives an empty
    // view.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void resultQString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once b is destroyed.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void resultMoment(sqlite3_context *ctx, const Moment &m)
{
    char buf[24];
    // writeCanonical() is given no size, so buf must have room for its longest text.
    const int n = jetdate::writeCanonical(m, buf);
    sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double d)
{
    // Below 9e15, which is under 2^53, a double holds whole numbers exactly, so the cast loses
    // nothing. Infinity and NaN fail the test.
    if (d == std::trunc(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void mismatch(sqlite3_context *ctx) { sqlite3_result_error(ctx, "data type mismatch", -1); }

bool parseNumber(std::string_view s, double *out)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    if (b == e)
        return false;
    const std::string t(s.substr(b, e - b));
    // &H1F reads as 31. A bare &H is too short for this branch and fails below on the ampersand.
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        char *end = nullptr;
        const long long v = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end)
            return false;
        *out = double(v);
        return true;
    }
    // strtod alone would also accept inf, nan and 0x10.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char *end = nullptr;
    *out = std::strtod(t.c_str(), &end);
    // The whole text must be used up: 1-2 stops at the minus and is refused, although *out already
    // holds 1.
    return end && *end == 0;
}

bool numberOf(sqlite3_value *v, double *out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = double(sqlite3_value_int64(v));
        return true;
    case SQLITE_FLOAT:
        *out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return parseNumber(textOf(v), out);
    default:
        return false;
    }
}

bool isNumberValue(sqlite3_value *v)
{
    // Only the stored type counts: the text 12 is refused here, though numberOf() reads it.
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

int momentOf(sqlite3_value *v, Moment *m)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        // Numbers are taken as date serials. *m is written only when the result is 1.
        auto r = jetdate::fromSerialValue(sqlite3_value_double(v));
        if (!r)
            return -1;
        *m = *r;
        return 1;
    }
    default: {
        auto r = jetdate::parseMoment(textOf(v));
        if (!r)
            return -1;
        *m = *r;
        return 1;
    }
    }
}

QString textValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return jetformat::numberText(sqlite3_value_double(v));
    default: {
        // NULL also lands here and gives an empty string.
        const auto s = textOf(v);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    }
}

void appendText(std::string &out, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT:
        out += jetformat::numberText(sqlite3_value_double(v)).toStdString();
        return;
    default:
        out += textOf(v);
    }
}

} // namespace tyke::jetvalue
