// Cutting a text and its recipients into what the gateway takes in one request:
// at most 100 numbers, and a piece of 70 (or 56) whole characters.
#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace tyke {

struct SmsEntry {
    QString numbers; // comma-separated, at most kBatchSize
    QString piece;
};

class SmsBatches {
public:
    static constexpr int kBatchSize = 100;

    // The pieces of the text, size whole characters each (a character outside the
    // basic plane counts one and is never cut in two).
    static QStringList pieces(const QString &text, int size);
    // Entries for the three group lines of SmsNumbers: the mobile numbers (groups 1
    // and 2) batch by batch with every 70-character piece, then the numbers of group 3
    // with every 56-character piece. False for an empty content or not three lines.
    static bool PrepareBatches(const QString &content, const QStringList &groupLines, QVector<SmsEntry> *entries);
};

} // namespace tyke
