// Exact currency: integer ten-thousandths, as Jet's Currency type keeps it.
#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace tyke {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t tenThousandths) { Money m; m.m_units = tenThousandths; return m; }
    // Rounds to four decimals, ties to even.
    static Money fromDouble(double value);
    // Parses "12", "-3.5", "0.12345" (rounded); false on anything else.
    static bool parse(const QString &text, Money *out);
    // NULL and non-numbers read as zero.
    static Money fromVariant(const QVariant &v);

    std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // The currency-to-text conversion used for SQL: no thousands separator,
    // no trailing zeros, '.' as the decimal point ("12.5", "-0.0001", "0").
    QString toSqlText() const;
    // Fixed number of decimals for display, rounded ties to even.
    QString toText(int places) const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Money abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

    Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    // Multiplication by a factor (a quantity, a discount fraction), rounded ties to even.
    Money times(double factor) const;
    auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_units = 0;
};

// Rounds to the given number of decimals with ties to even, the rounding used
// for every intermediate money result.
double roundHalfEven(double value, int places);

} // namespace tyke
