// The pieces every ledger statement is made of: signed terms, the number-to-text
// conversion for points and quantities, and filling the string-table templates.
#pragma once
#include "engine/Money.h"

#include <QString>
#include <QStringList>

namespace tyke::ledger {

// Points and quantities as SQL number text (15 significant digits, '.' decimal point).
QString quantityText(double value);

// " + x" or " - x" with x the absolute value, so that a negative amount never
// reads as "- -": subtract decides the sign, the magnitude is always positive.
QString signedTerm(bool subtract, const QString &absoluteText);
QString signedTerm(bool subtract, Money amount);
QString signedTerm(bool subtract, double quantity);

// The ledger template stored under "Ledger/<name>" with each %s replaced, in order, by args.
QString fill(const QString &name, const QStringList &args);

// Joins statements into one " GO " batch, dropping empty pieces.
QString joinBatch(const QStringList &statements);

} // namespace tyke::ledger
