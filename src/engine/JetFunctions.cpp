#include "engine/JetFunctions.h"

#include "engine/Clock.h"
#include "engine/JetDate.h"
#include "engine/JetDateMath.h"
#include "engine/JetFormat.h"
#include "engine/Money.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace tyke {

namespace {

using jetdate::Moment;

std::string_view textOf(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void resultQString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void resultMoment(sqlite3_context *ctx, const Moment &m)
{
    char buf[24];
    const int n = jetdate::writeCanonical(m, buf);
    sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void mismatch(sqlite3_context *ctx) { sqlite3_result_error(ctx, "data type mismatch", -1); }

// Jet reads a string as a number when all of it (blanks aside) is one.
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
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        char *end = nullptr;
        const long long v = std::strtoll(t.c_str() + 2, &end, 16);
        if (*end)
            return false;
        *out = double(v);
        return true;
    }
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char *end = nullptr;
    *out = std::strtod(t.c_str(), &end);
    return end && *end == 0;
}

// A value as a number: numbers as they are, numeric text read; false for anything else.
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
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// 1 date read, 0 NULL, -1 not a date.
int momentOf(sqlite3_value *v, Moment *m)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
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
        const auto s = textOf(v);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    }
}

// Appends a value's text the Jet way (numbers without SQLite's ".0").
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

Clock *clockOf(sqlite3_context *ctx) { return static_cast<Clock *>(sqlite3_user_data(ctx)); }

Moment momentFromDateTime(const QDateTime &t)
{
    const QDate d = t.date();
    return Moment{jetdate::dayFromCivil(d.year(), d.month(), d.day()), t.time().msecsSinceStartOfDay() / 1000};
}

void nowFn(sqlite3_context *ctx, int, sqlite3_value **) { resultMoment(ctx, momentFromDateTime(clockOf(ctx)->now())); }
void dateFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    Moment m = momentFromDateTime(clockOf(ctx)->now());
    m.second = 0;
    resultMoment(ctx, m);
}
void timeFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    Moment m = momentFromDateTime(clockOf(ctx)->now());
    m.day = 0;
    resultMoment(ctx, m);
}

// '+' when the operand types are only known now: numbers add, numeric text adds
// to a number, any other text concatenates.
void addFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool n0 = isNumberValue(a[0]), n1 = isNumberValue(a[1]);
    double x, y;
    if ((n0 || n1) && numberOf(a[0], &x) && numberOf(a[1], &y)) {
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
            sqlite3_int64 r;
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
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        s += std::to_string(sqlite3_value_int64(a[0]));
    else
        s += jetformat::numberText(d).toStdString();
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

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
    if (!numberOf(a[0], &d) || std::fabs(d) > 9.2e18) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(roundEven(d, 0)));
}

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
    const int places = argc > 1 ? sqlite3_value_int(a[1]) : 0;
    resultNumber(ctx, roundEven(d, std::max(0, places)));
}

void intFn(sqlite3_context *ctx, int, sqlite3_value **a)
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
    resultNumber(ctx, std::floor(d));
}

void fixFn(sqlite3_context *ctx, int, sqlite3_value **a)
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
    resultNumber(ctx, std::trunc(d));
}

// Val: the number at the start of the text, blanks ignored; 0 when there is none.
void valFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int t = sqlite3_value_type(a[0]);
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
    bool seenDigit = false, seenPoint = false, seenExp = false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    };
    skipBlanks();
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
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits += c;
            seenPoint = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && seenDigit && !seenExp) {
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
    const double d = seenDigit ? std::strtod(digits.c_str(), nullptr) : 0.0;
    sqlite3_result_double(ctx, d);
}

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

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// INSTR([start,] s1, s2 [, compare]): 1-based, 0 when absent; ASCII case ignored unless compare = 0.
void instrFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    int start = 1;
    sqlite3_value *hay = a[0], *needle = a[1];
    bool binary = false;
    if (argc >= 3) {
        if (sqlite3_value_type(a[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        start = sqlite3_value_int(a[0]);
        hay = a[1];
        needle = a[2];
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
    const size_t from = n >= len ? 0 : byteOfChar(s, len - n);
    sqlite3_result_text(ctx, s.data() + from, int(s.size() - from), SQLITE_TRANSIENT);
}

void spaceFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const int n = sqlite3_value_int(a[0]);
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
        if (c == '[' && i + 2 < p.size() && p[i + 2] == ']') {
            const char lit = p[i + 1];
            if (lit == '%' || lit == '_' || lit == '\\')
                out += '\\';
            out += lit;
            i += 2;
        } else if (c == '\\') {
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
    sqlite3_result_double(ctx, std::pow(x, y));
}

// \ and Mod round both operands to whole numbers first, as Jet does.
bool wholeOperands(sqlite3_context *ctx, sqlite3_value **a, long long *x, long long *y)
{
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
void modFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    long long x, y;
    if (wholeOperands(ctx, a, &x, &y))
        sqlite3_result_int64(ctx, x % y);
}

// ---- dates ----

// Date + days (fractions are time of day), to the second.
void daddFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    double days;
    if (sqlite3_value_type(a[1]) == SQLITE_NULL || momentOf(a[0], &m) == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (momentOf(a[0], &m) < 0 || !numberOf(a[1], &days)) {
        mismatch(ctx);
        return;
    }
    const long long total = m.day * 86400LL + m.second + std::llround(days * 86400.0);
    long long day = total / 86400, sec = total % 86400;
    if (sec < 0) {
        sec += 86400;
        --day;
    }
    const jetdate::Civil c = jetdate::civilFromDay(day);
    if (c.year < 100 || c.year > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    resultMoment(ctx, Moment{day, int(sec)});
}

// Date - date in days, fractions for the time.
void ddiffFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment x, y;
    const int rx = momentOf(a[0], &x), ry = momentOf(a[1], &y);
    if (rx == 0 || ry == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (rx < 0 || ry < 0) {
        mismatch(ctx);
        return;
    }
    const long long secs = (x.day * 86400LL + x.second) - (y.day * 86400LL + y.second);
    resultNumber(ctx, double(secs) / 86400.0);
}

// Value written into a date column: a date, or a statement failure.
void todateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    const int r = momentOf(a[0], &m);
    if (r == 0)
        sqlite3_result_null(ctx);
    else if (r < 0)
        mismatch(ctx);
    else
        resultMoment(ctx, m);
}

// CDate: an impossible date (29 February of a common year) gives NULL, so that
// one such value does not fail a whole list.
void cdateFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    if (momentOf(a[0], &m) <= 0)
        sqlite3_result_null(ctx);
    else
        resultMoment(ctx, m);
}

void datevalueFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    Moment m;
    if (momentOf(a[0], &m) <= 0) {
        sqlite3_result_null(ctx);
        return;
    }
    m.second = 0;
    resultMoment(ctx, m);
}

void dateserialFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(a[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    long long y = sqlite3_value_int64(a[0]);
    const long long mo = sqlite3_value_int64(a[1]) - 1, d = sqlite3_value_int64(a[2]);
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    // Months and days outside their range roll over, as DateSerial does.
    const long long months = y * 12 + mo;
    const long long yy = months >= 0 ? months / 12 : (months - 11) / 12;
    const int mm = int(months - yy * 12) + 1;
    if (yy < 100 || yy > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    resultMoment(ctx, Moment{jetdate::dayFromCivil(int(yy), mm, 1) + d - 1, 0});
}

bool intervalOf(sqlite3_context *ctx, sqlite3_value *v, jetdate::Interval *i)
{
    *i = jetdate::intervalFromText(textOf(v));
    if (*i == jetdate::Interval::Bad) {
        sqlite3_result_error(ctx, "invalid interval", -1);
        return false;
    }
    return true;
}

int firstDayOf(sqlite3_value **a, int argc, int index)
{
    if (argc <= index || sqlite3_value_type(a[index]) == SQLITE_NULL)
        return 1;
    const int f = sqlite3_value_int(a[index]);
    return (f >= 1 && f <= 7) ? f : 1;
}

void datediffFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment x, y;
    const int rx = momentOf(a[1], &x), ry = momentOf(a[2], &y);
    if (rx == 0 || ry == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (rx < 0 || ry < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::dateDiff(i, x, y, firstDayOf(a, argc, 3)));
}

void dateaddFn(sqlite3_context *ctx, int, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment m;
    const int r = momentOf(a[2], &m);
    if (r == 0 || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    double n;
    if (r < 0 || !numberOf(a[1], &n)) {
        mismatch(ctx);
        return;
    }
    auto out = jetdate::dateAdd(i, static_cast<long long>(std::trunc(n)), m);
    if (!out || jetdate::civilFromDay(out->day).year < 100 || jetdate::civilFromDay(out->day).year > 9999) {
        sqlite3_result_error(ctx, "date out of range", -1);
        return;
    }
    resultMoment(ctx, *out);
}

void datepartFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    jetdate::Interval i;
    if (!intervalOf(ctx, a[0], &i))
        return;
    Moment m;
    const int r = momentOf(a[1], &m);
    if (r == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (r < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::datePart(i, m, firstDayOf(a, argc, 2)));
}

template <jetdate::Interval I>
void partFn(sqlite3_context *ctx, int argc, sqlite3_value **a)
{
    Moment m;
    const int r = momentOf(a[0], &m);
    if (r == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (r < 0) {
        mismatch(ctx);
        return;
    }
    sqlite3_result_int64(ctx, jetdate::datePart(I, m, firstDayOf(a, argc, 1)));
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
    const QString mask = argc > 1 && sqlite3_value_type(a[1]) != SQLITE_NULL ? textValue(a[1]) : QString();
    if (argc < 2 || mask.isEmpty()) {
        cstrFn(ctx, 1, a);
        return;
    }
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
    sqlite3_value *value;
    bool set;
};
void firstStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (k && !k->set) {
        k->value = sqlite3_value_dup(a[0]);
        k->set = true;
    }
}
void lastStep(sqlite3_context *ctx, int, sqlite3_value **a)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
    if (k) {
        sqlite3_value_free(k->value);
        k->value = sqlite3_value_dup(a[0]);
        k->set = true;
    }
}
void keptFinal(sqlite3_context *ctx)
{
    auto *k = static_cast<Kept *>(sqlite3_aggregate_context(ctx, 0));
    if (k && k->set) {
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
    {"jet_int", 1, intFn},
    {"jet_fix", 1, fixFn},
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
    {"jet_dadd", 2, daddFn},
    {"jet_ddiff", 2, ddiffFn},
    {"jet_todate", 1, todateFn},
    {"jet_cdate", 1, cdateFn},
    {"jet_datevalue", 1, datevalueFn},
    {"jet_dateserial", 3, dateserialFn},
    {"jet_datediff", 3, datediffFn},
    {"jet_datediff", 4, datediffFn},
    {"jet_datediff", 5, datediffFn},
    {"jet_dateadd", 3, dateaddFn},
    {"jet_datepart", 2, datepartFn},
    {"jet_datepart", 3, datepartFn},
    {"jet_datepart", 4, datepartFn},
    {"jet_weekday", 1, partFn<jetdate::Interval::Weekday>},
    {"jet_weekday", 2, partFn<jetdate::Interval::Weekday>},
    {"jet_year", 1, partFn<jetdate::Interval::Year>},
    {"jet_month", 1, partFn<jetdate::Interval::Month>},
    {"jet_day", 1, partFn<jetdate::Interval::Day>},
    {"jet_hour", 1, partFn<jetdate::Interval::Hour>},
    {"jet_minute", 1, partFn<jetdate::Interval::Minute>},
    {"jet_second", 1, partFn<jetdate::Interval::Second>},
    {"jet_format", 1, formatFn},
    {"jet_format", 2, formatFn},
};

} // namespace

bool registerJetFunctions(sqlite3 *db, Clock *clock)
{
    int rc = SQLITE_OK;
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const Fn &f : kPure)
        rc |= sqlite3_create_function_v2(db, f.name, f.args, pure, nullptr, f.fn, nullptr, nullptr, nullptr);
    // The clock stands still within one statement: NOW() is computed once per run.
    const int clockFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    rc |= sqlite3_create_function_v2(db, "jet_now", 0, clockFlags, clock, nowFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_date", 0, clockFlags, clock, dateFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_time", 0, clockFlags, clock, timeFn, nullptr, nullptr, nullptr);
    // Native callers (schema steps, tools) still find now() and date() with the clock.
    rc |= sqlite3_create_function_v2(db, "now", 0, clockFlags, clock, nowFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "date", 0, clockFlags, clock, dateFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, keptFinal, nullptr);
    rc |= sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, keptFinal, nullptr);
    return rc == SQLITE_OK;
}

} // namespace tyke
