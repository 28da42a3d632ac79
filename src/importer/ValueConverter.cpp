/*
 * Converts one value at a time: convertValue lets an empty value through as NULL, then branches on
 * the column's kind, and within each branch the source's kind decides whether its number, its own
 * text or its date is used. Text that has to become a number, a sum or a date goes through the
 * helpers here, which strip signs and bring date spellings to one form before parsing. A refusal
 * is returned as a value with a message for the user, not thrown. No state is kept between calls
 * beyond constant patterns and word lists.
 */
#include "importer/ValueConverter.h"

#include "engine/JetDate.h"
#include "engine/Money.h"
#include "importer/ExcelDate.h"

#include <QRegularExpression>
#include <cmath>

namespace tyke::importer {

namespace {

// Compared with QString::size(), so it counts UTF-16 units; memo columns are exempt.
constexpr int kTextLimit = 255;

Converted refused(const QString &reason) { return Converted{false, {}, reason}; }
Converted stored(const QVariant &v) { return Converted{true, v, {}}; }

// The value as the user would recognise it, mainly for quoting in refusals. A number keeps the
// source's own text when there is one.
QString shown(const SourceValue &v)
{
    switch (v.kind) {
    case SourceValue::Number: return v.text.isEmpty() ? numberText(v.number) : v.text;
    case SourceValue::DateTime: return v.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SourceValue::Boolean: return v.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.text;
    }
}

// Digits as people write them: blanks, thousands separators and currency signs aside.
QString cleanNumberText(const QString &t)
{
    // Blanks go before the signs are looked for, so "￥ 1,234.50 元" becomes "￥1234.50元" and then
    // "1234.50". A currency sign counts only at the start, 元 only at the end.
    QString s = t.trimmed();
    s.remove(QLatin1Char(',')).remove(QChar(0xFF0C)).remove(QLatin1Char(' '));
    for (const QChar sign : {QChar(0x00A5), QChar(0xFFE5), QChar(u'$')})
        if (s.startsWith(sign))
            s.remove(0, 1);
    if (s.endsWith(QChar(0x5143)))   // 元
        s.chop(1);
    return s;
}

bool numberFromText(const QString &t, double *out)
{
    bool ok = false;
    *out = cleanNumberText(t).toDouble(&ok);
    return ok && std::isfinite(*out);
}

// A decimal text as Money parses it ("12.3400", "-5"); false for exponents and the like.
bool plainDecimal(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return re.match(t).hasMatch();
}

// Midnight is taken as a date without a time, so 2009-03-05 00:00:00 gives "2009-03-05".
QString dateText(const QDateTime &t)
{
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd")) : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString numberText(double d)
{
    // Below 9.0e15 each whole number is exact in a double (the limit is 2^53, about 9.007e15) and
    // fits qint64, so 13812345678.0 prints in full. The rest take the shortest digits that read
    // back as the same double, without an exponent: 12.50 gives "12.5".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QString::number(qint64(d));
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// Rewrites the accepted spellings step by step to yyyy-MM-dd with an optional rest, then leaves
// the parsing to jetdate. The order counts: the earlier steps may leave "2009-3-5", and the last
// pattern pads it to "2009-03-05".
std::optional<QDateTime> parseDateText(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // 2009年3月5日 [10:30]
    t.replace(QChar(0x5E74), QLatin1Char('-')).replace(QChar(0x6708), QLatin1Char('-'));
    t.remove(QChar(0x65E5));
    t = t.trimmed();
    static const QRegularExpression dotted(QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(.*)$"));
    if (auto m = dotted.match(t); m.hasMatch())
        t = m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(3) + m.captured(4);
    // Anchored at both ends, so just eight digits and nothing else count as a compact date:
    // "20090305" becomes "2009-03-05".
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    if (auto m = compact.match(t); m.hasMatch())
        t = m.captured(1) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(3);
    static const QRegularExpression loose(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(.*)$"));
    if (auto m = loose.match(t); m.hasMatch())
        t = m.captured(1) + QLatin1Char('-') + m.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
            + m.captured(3).rightJustified(2, QLatin1Char('0')) + m.captured(4);
    // A result without a valid date is turned down too, so callers need only test the optional.
    auto parsed = jetdate::parse(t);
    if (!parsed || !parsed->date().isValid())
        return std::nullopt;
    return parsed;
}

Converted convertValue(const SourceValue &v, const TargetColumn &column, bool dates1904)
{
    // Comes before the switch, so an empty value is NULL for each kind of column, even one whose
    // other values are refused.
    if (v.kind == SourceValue::Empty)
        return stored(QVariant());
    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::Unknown: {
        QString t;
        // A whole number keeps the source's digits, because a long one such as 123456789012345678
        // would lose its last digits as a double. Text with a point or an exponent goes through
        // numberText instead, so "12.50" is stored as "12.5".
        if (v.kind == SourceValue::Number)
            t = !v.text.isEmpty() && plainDecimal(v.text) && !v.text.contains(QLatin1Char('.')) ? v.text : numberText(v.number);
        else if (v.kind == SourceValue::DateTime)
            t = dateText(v.dateTime);
        else
            t = shown(v);
        if (!column.memo && t.size() > kTextLimit)
            return refused(QStringLiteral("文字超过 %1 个字符").arg(kTextLimit));
        return stored(t);
    }
    case ColumnKind::Integer:
    case ColumnKind::Double: {
        double d = 0;
        // True is stored as -1, as Jet does, not as 1.
        if (v.kind == SourceValue::Number || v.kind == SourceValue::Boolean)
            d = v.kind == SourceValue::Boolean ? (v.number != 0 ? -1 : 0) : v.number;
        else if (v.kind == SourceValue::DateTime || !numberFromText(v.text, &d))
            return refused(QStringLiteral("“%1”不是数字").arg(shown(v)));
        if (column.kind == ColumnKind::Double)
            return stored(d);
        // Whole numbers as Jet rounds them: halves to even.
        const double r = std::nearbyint(d);
        // So 2.5 becomes 2 and 3.5 becomes 4. The range is checked before the cast, since a double
        // too large for qint64 has no defined result.
        if (std::fabs(r) > 9.0e15)
            return refused(QStringLiteral("“%1”超出整数范围").arg(shown(v)));
        return stored(qint64(r));
    }
    case ColumnKind::Money: {
        Money m;
        if (v.kind == SourceValue::Number) {
            // Text such as "1.2E+3" is not a plain decimal, and a source may give no text at all;
            // both cases fall back to the double, as does text Money cannot parse.
            if (!(v.text.isEmpty() || !plainDecimal(v.text)) && Money::parse(v.text, &m)) {
                // the source's own decimal text is exact
            } else {
                m = Money::fromDouble(v.number);
            }
        } else if (v.kind == SourceValue::Boolean || v.kind == SourceValue::DateTime
                   || !Money::parse(cleanNumberText(v.text), &m)) {
            return refused(QStringLiteral("“%1”不是金额").arg(shown(v)));
        }
        // units() counts ten-thousandths. 120000 units are stored as the whole number 12, while
        // 125000 leave a remainder and are stored as the double 12.5.
        if (m.units() % 10000 == 0)
            return stored(qint64(m.units() / 10000));
        return stored(m.toDouble());
    }
    // A number is read as a serial day in the workbook's date system, so dates1904 must come from
    // the same source as the value. Booleans and unreadable text leave t invalid and are refused
    // below.
    case ColumnKind::Date: {
        QDateTime t;
        if (v.kind == SourceValue::DateTime)
            t = v.dateTime;
        else if (v.kind == SourceValue::Number)
            t = dateFromSerial(v.number, dates1904);
        else if (v.kind == SourceValue::Text) {
            if (auto p = parseDateText(v.text))
                t = *p;
        }
        if (!t.isValid())
            return refused(QStringLiteral("“%1”不是日期").arg(shown(v)));
        return stored(jetdate::canonical(t));
    }
    case ColumnKind::Flag: {
        // Any number but 0 counts as yes, whereas text must be one of the listed words: the number
        // 2 gives -1, the text "2" is refused.
        if (v.kind == SourceValue::Boolean || v.kind == SourceValue::Number)
            return stored(qint64(v.number != 0 ? -1 : 0));
        const QString t = v.text.trimmed().toLower();
        static const QStringList yes{QStringLiteral("是"), QStringLiteral("y"), QStringLiteral("yes"), QStringLiteral("true"),
                                     QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("√"), QStringLiteral("有")};
        static const QStringList no{QStringLiteral("否"), QStringLiteral("n"), QStringLiteral("no"), QStringLiteral("false"),
                                    QStringLiteral("0"), QStringLiteral("×"), QStringLiteral("无")};
        if (yes.contains(t))
            return stored(qint64(-1));
        if (no.contains(t))
            return stored(qint64(0));
        return refused(QStringLiteral("“%1”不是“是/否”").arg(v.text));
    }
    case ColumnKind::Blob:
        return refused(QStringLiteral("图片字段不能导入"));
    }
    return refused(QStringLiteral("字段类型未知"));
}

} // namespace tyke::importer
