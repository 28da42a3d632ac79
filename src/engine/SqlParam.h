// A value given beside a statement's text for one of its ? marks. It stands for
// the literal it would be written as (a quoted string, a number as written, or
// NULL), and the statement means exactly what it would with that literal in
// place; only the text need not be built and read again for every row.
#pragma once
#include <QString>

namespace tyke {

class SqlParam {
public:
    enum class Kind : unsigned char { Null, Text, Number };

    SqlParam() = default;   // NULL
    static SqlParam text(const QString &s) { return SqlParam(Kind::Text, s); }
    // A number as it would be written in the statement ("12", "-0.5", "1.2500", "1e+20").
    static SqlParam number(const QString &written) { return SqlParam(Kind::Number, written); }
    static SqlParam integer(qint64 v) { return SqlParam(Kind::Number, QString::number(v)); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    // The string of a text, the written number of a number; empty for NULL.
    const QString &value() const { return m_value; }

private:
    SqlParam(Kind kind, const QString &value) : m_kind(kind), m_value(value) {}
    Kind m_kind = Kind::Null;
    QString m_value;
};

} // namespace tyke
