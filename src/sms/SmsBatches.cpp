/*
 * Cuts a message into pieces and pairs each piece with comma-joined batches of recipients, giving
 * one entry per pair. Groups 1 and 2 are merged before batching; group 3 is batched alone because
 * its piece size differs.
 */
#include "sms/SmsBatches.h"

#include "sms/SmsNumbers.h"

namespace tyke {

QStringList SmsBatches::pieces(const QString &text, int size)
{
    QStringList out;
    qsizetype start = 0;
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // Here i stands on the character's last unit, so the piece ends before i + 1; 150
        // characters at size 70 give 70, 70 and 10.
        if (++count == size) {
            out << text.mid(start, i + 1 - start);
            start = i + 1;
            count = 0;
        }
    }
    if (start < text.size())
        out << text.mid(start);
    return out;
}

bool SmsBatches::PrepareBatches(const QString &content, const QStringList &groupLines, QVector<SmsEntry> *entries)
{
    if (content.isEmpty() || groupLines.size() != 3)
        return false;
    QVector<SmsEntry> out;
    auto addGroup = [&](const QStringList &numbers, int pieceSize) {
        const QStringList parts = pieces(content, pieceSize);
        // 250 numbers and 2 pieces give 3 batches and 6 entries; an empty group adds none.
        for (int first = 0; first < numbers.size(); first += kBatchSize) {
            const QString batch = numbers.mid(first, kBatchSize).join(QLatin1Char(','));
            for (const QString &p : parts)
                out.push_back({batch, p});
        }
    };
    QStringList standard;
    for (int g = 0; g < 2; ++g)
        if (!groupLines[g].isEmpty())
            standard += groupLines[g].split(QLatin1Char(','), Qt::SkipEmptyParts);
    addGroup(standard, SmsNumbers::kStandardPiece);
    addGroup(groupLines[2].split(QLatin1Char(','), Qt::SkipEmptyParts), SmsNumbers::kAreaCodePiece);
    *entries = out;
    return true;
}

} // namespace tyke
