/*
 * Turns the outcome of a queue request into the text to show, adding the count of dropped numbers
 * where it helps explain the outcome.
 */
#include "sms/SmsQueueResult.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Sms/") + QLatin1String(key)); }
} // namespace

QString SmsQueueResult::summary() const
{
    switch (refusal) {
    case Refusal::None: {
        // Counts numbers, not the rows written.
        QString t = s("QueueStored").arg(numbers);
        if (dropped > 0)
            t += s("QueueDropped").arg(dropped);
        return t;
    }
    case Refusal::NoAccount: return s("QueueNoAccount");
    case Refusal::UnsupportedAccount: return s("QueueUnsupported");
    case Refusal::NoNumber:
    case Refusal::EmptyText: {
        // Both refusals share one text; the dropped count shows when unfit numbers played a part.
        QString t = s("QueueNothing");
        if (dropped > 0)
            t += s("QueueDropped").arg(dropped);
        return t;
    }
    case Refusal::OutsideGbk: return s("QueueOutsideGbk").arg(refusedCharacters);
    case Refusal::Gone: return s("EditGone");
    // Empty because the database message has already been shown.
    case Refusal::WriteFailed: return QString();
    }
    return QString();
}

} // namespace tyke
