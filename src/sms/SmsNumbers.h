// Sorting the recipients' numbers into the gateway's groups: two groups of mobile
// numbers (70 characters a piece) and one of numbers with an area code (56).
#pragma once
#include <QString>
#include <QStringList>

namespace tyke {

struct NumberGroups {
    // Exactly three comma-separated lines: group 1, group 2, group 3 (each may be empty).
    QStringList lines;
    int accepted = 0;
    int dropped = 0;   // items that fit no group
};

class SmsNumbers {
public:
    // Items of a comma-separated list, trimmed; empty items are skipped. False (groups
    // untouched) when the text holds no item.
    static bool ClassifyNumbers(const QString &numbers, NumberGroups *groups);
    // 1, 2 or 3, or 0 when the number fits no group; normalized receives the number
    // as it is sent (a mobile number without its leading 0).
    static int groupOf(const QString &number, QString *normalized = nullptr);
    static constexpr int kStandardPiece = 70;
    static constexpr int kAreaCodePiece = 56;
};

} // namespace tyke
