/*
 * Converts between Unicode text and GBK bytes through ICU, percent-encodes and decodes bytes in
 * form style, and splits file contents into lines. Encoding is strict: one unmappable character
 * fails the whole text, and a second pass then collects the offenders. Decoding substitutes
 * instead, so a damaged file still yields lines. The form functions work on bytes and know nothing
 * of the character set, so text has to go through encode() first.
 */
#include "sms/GbkText.h"

#include <QFile>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace tyke::gbk {

namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Code page 936 as Windows has it (GBK with the euro sign).
ConverterPtr openStrict()
{
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) {
        // The status must be cleared before the second name is tried, because ICU functions return
        // at once when handed a failure code.
        status = U_ZERO_ERROR;
        c.reset(ucnv_open("GBK", &status));
        if (U_FAILURE(status))
            return nullptr;
    }
    // Stop instead of writing a substitute character.
    status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    return c;
}

bool encodeOne(UConverter *c, const QString &text, QByteArray *out)
{
    UErrorCode status = U_ZERO_ERROR;
    ucnv_resetFromUnicode(c);
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    // GBK needs at most two bytes per UTF-16 unit; the spare 8 leave room for the terminating NUL
    // that ICU adds when it fits.
    QByteArray buf(int(text.size()) * 2 + 8, '\0');
    const int32_t n = ucnv_fromUChars(c, buf.data(), int32_t(buf.size()), src, int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return false;
    if (out) {
        buf.truncate(n);
        *out = buf;
    }
    return true;
}

} // namespace

Encoded encode(const QString &text)
{
    Encoded e;
    if (text.isEmpty()) {
        e.ok = true;
        return e;
    }
    // Opening a converter costs more than most texts: one per thread is kept.
    thread_local ConverterPtr c = openStrict();
    // A failed open is kept for the thread's lifetime too, so every non-empty text is then refused
    // whole.
    if (!c) {
        e.refused = text;
        return e;
    }
    if (encodeOne(c.get(), text, &e.bytes)) {
        e.ok = true;
        return e;
    }
    // Find the characters without a GBK form, whole code points at a time.
    e.bytes.clear();
    for (int i = 0; i < text.size();) {
        const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        // Each character is tried alone; the contains test keeps repeats out, so two identical
        // emoji are reported once.
        if (!encodeOne(c.get(), ch, nullptr) && !e.refused.contains(ch))
            e.refused += ch;
        i += len;
    }
    return e;
}

bool fits(const QString &text)
{
    return encode(text).ok;
}

QByteArray formEncode(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Unsigned, because GBK bytes can lie above 0x7F and a negative char would index outside
        // hex; 0xB0 becomes %B0.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '*') {
            out += char(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0f];
        }
    }
    return out;
}

QByteArray formDecode(const QByteArray &encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (int i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c == '+') {
            // An escape needs two hex digits: %2B gives 2 * 16 + 11 = 43, a plus sign, while a
            // trailing %4 is copied as it stands.
            out += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded.at(i + 1)) >= 0
                   && hexValue(encoded.at(i + 2)) >= 0) {
            out += char(hexValue(encoded.at(i + 1)) * 16 + hexValue(encoded.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList linesOf(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (!bytes.isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        ConverterPtr c = openStrict();
        if (c) {
            // One byte yields at most one UTF-16 unit, plus one for the terminator; if the
            // conversion fails, text stays empty and no lines come back.
            QString out(bytes.size() + 1, Qt::Uninitialized);
            const int32_t n = ucnv_toUChars(c.get(), reinterpret_cast<UChar *>(out.data()), int32_t(out.size()),
                                            bytes.constData(), int32_t(bytes.size()), &status);
            if (U_SUCCESS(status)) {
                out.truncate(n);
                text = out;
            }
        }
    }
    text.remove(QLatin1Char('\r'));
    // For "a", LF, "b", LF the split gives "a", "b" and an empty string; only that last one goes,
    // so blank lines inside the file remain.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList readLines(const QString &path, bool *exists)
{
    QFile f(path);
    const bool open = f.open(QIODevice::ReadOnly);
    if (exists)
        *exists = open;
    if (!open)
        return {};
    return linesOf(f.readAll());
}

} // namespace tyke::gbk
