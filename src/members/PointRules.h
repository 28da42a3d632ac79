// The studio's point rules (the options of the point plan) and the points an
// order's payments earn.
#pragma once
#include "engine/Money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace tyke {

struct PointRules {
    bool usePoint = true;           // UsePoint: only governs the dialog
    Money moneyToPoint = Money::fromUnits(100000);    // MoneyToPoint: money per point (10)
    bool useRecommend = false;      // UseRecommend
    qint64 recommendPoint = 10;     // RecommendPoint: points per introduced member
    bool usePointStart = false;     // UsePointStart
    Money pointStart;               // PointStart: spending from which points start
    int accountPoint = 0;           // AccountPoint: 0 stored-value payments earn points, 1 they do not
    bool useCreditedPoint = false;  // UseCreditedPoint
    Money creditedToPoint = Money::fromUnits(100000); // CreditedToPoint: credit per point (10)
    int creditedPoint = 0;          // CreditedPoint: 0 credit payments earn points, 1 they do not

    // Reads the global options (key -> stored text). A missing or unusable value
    // reads as its default: a rate that is not a number above zero is 10, so no
    // caller ever divides by zero.
    using OptionReader = std::function<QString(const QString &key)>;
    static PointRules read(const OptionReader &globalOption);

    // The option texts to write. Without the credit line (switched off when the
    // program read its settings) UseCreditedPoint is written "False" and the two
    // credit keys are left as they are.
    QList<QPair<QString, QString>> optionTexts(bool creditLineShown) const;
};

// A rate typed in the dialog: empty means the default 10; anything that is not a
// number above zero is refused (false).
bool parsePointRate(const QString &text, Money *out);
// Referral points typed in the dialog: empty means 10; whole non-negative numbers only.
bool parseRecommendPoint(const QString &text, qint64 *out);
// The start amount typed in the dialog: empty means 0; a non-negative amount.
bool parsePointStart(const QString &text, Money *out);

// Points of an order paid with cash, stored value and credit: cash / MoneyToPoint,
// plus stored / MoneyToPoint when AccountPoint is 0, plus credit / CreditedToPoint
// when CreditedPoint is 0; each quotient rounded to four decimals before adding.
double OrderPoints(Money cash, Money stored, Money credit, const PointRules &rules);

} // namespace tyke
