// Values as the order save writes them into its statements.
#pragma once
#include "engine/Money.h"
#include "engine/SqlParam.h"
#include "engine/SqlText.h"
#include "members/LedgerText.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace tyke::ordersql {

inline QString text(const QString &s) { return sql::quote(s); }
inline QString money(Money m) { return m.toSqlText(); }
// Points and quantities.
inline QString number(double v) { return ledger::quantityText(v); }
inline QString id(qint64 v) { return QString::number(v); }
// An ID that is 0 when there is none: NULL then.
inline QString idOrNull(qint64 v) { return v ? QString::number(v) : QStringLiteral("NULL"); }
inline QString flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
inline QString date(const QDate &d) { return d.isValid() ? sql::quote(d.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL"); }
// A date as a literal to compare stored dates with.
inline QString dateLiteral(const QDate &d) { return QLatin1Char('#') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#'); }
inline QString minute(const QDateTime &t)
{
    return t.isValid() ? sql::quote(t.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) : QStringLiteral("NULL");
}
inline QString values(const QStringList &v) { return v.join(QStringLiteral(", ")); }

} // namespace tyke::ordersql

// The same values given beside a statement with ? marks (Connection::execute):
// each stands for the literal the function of the same name above writes.
namespace tyke::orderparam {

inline SqlParam text(const QString &s) { return SqlParam::text(s); }
inline SqlParam money(Money m) { return SqlParam::number(m.toSqlText()); }
inline SqlParam number(double v) { return SqlParam::number(ledger::quantityText(v)); }
inline SqlParam id(qint64 v) { return SqlParam::integer(v); }
inline SqlParam idOrNull(qint64 v) { return v ? SqlParam::integer(v) : SqlParam(); }
inline SqlParam flag(bool on) { return SqlParam::integer(on ? -1 : 0); }
inline SqlParam date(const QDate &d) { return d.isValid() ? SqlParam::text(d.toString(QStringLiteral("yyyy-MM-dd"))) : SqlParam(); }
inline SqlParam minute(const QDateTime &t)
{
    return t.isValid() ? SqlParam::text(t.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) : SqlParam();
}
// "?, ?, …": n marks for a VALUES list.
inline QString marks(int n)
{
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return s;
}

} // namespace tyke::orderparam
