/*
 * Turns numbers and string-table templates into pieces of ledger SQL text. The signedTerm
 * overloads for Money and double both take the magnitude first and end in the text overload, so
 * the sign comes from subtract alone.
 */
#include "members/LedgerText.h"

#include "resources/StringTable.h"

#include <cmath>

namespace tyke::ledger {

QString quantityText(double value)
{
    // 'g' with 15 digits drops the binary noise of sums such as 0.1 + 0.2.
    return QString::number(value, 'g', 15);
}

QString signedTerm(bool subtract, const QString &absoluteText)
{
    return (subtract ? QStringLiteral(" - ") : QStringLiteral(" + ")) + absoluteText;
}

QString signedTerm(bool subtract, Money amount)
{
    return signedTerm(subtract, amount.abs().toSqlText());
}

QString signedTerm(bool subtract, double quantity)
{
    return signedTerm(subtract, quantityText(std::fabs(quantity)));
}

QString fill(const QString &name, const QStringList &args)
{
    const QString tpl = Str(QStringLiteral("Ledger/") + name);
    QString out;
    out.reserve(tpl.size() + 16 * args.size());
    qsizetype from = 0;
    int next = 0;
    for (;;) {
        const qsizetype at = tpl.indexOf(QLatin1String("%s"), from);
        // Stops when the placeholders or the arguments run out, whichever comes first; surplus
        // placeholders stay in the text. The search resumes behind the placeholder in the
        // template, so a %s inside an argument is not replaced.
        if (at < 0 || next >= args.size())
            break;
        out += QStringView(tpl).mid(from, at - from);
        out += args[next++];
        from = at + 2;
    }
    out += QStringView(tpl).mid(from);
    return out;
}

QString joinBatch(const QStringList &statements)
{
    QStringList kept;
    for (const QString &s : statements)
        if (!s.trimmed().isEmpty())
            kept << s;
    return kept.join(QStringLiteral(" GO "));
}

} // namespace tyke::ledger
