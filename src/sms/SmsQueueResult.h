// What became of a request to queue a text: rows stored, numbers taken and dropped,
// or why nothing was stored.
#pragma once
#include <QString>

namespace tyke {

struct SmsQueueResult {
    enum class Refusal {
        None,
        NoAccount,          // no such account (or none chosen)
        UnsupportedAccount, // its gateway kind is not one we speak
        NoNumber,           // no number fits a group
        EmptyText,          // nothing left after the word filter
        OutsideGbk,         // characters the gateway cannot be given
        Gone,               // the edited message was sent or moved meanwhile
        WriteFailed,        // the database refused (message shown)
    };
    Refusal refusal = Refusal::None;
    int rows = 0;       // rows written
    int numbers = 0;    // numbers taken
    int dropped = 0;    // numbers that fit no group
    QString refusedCharacters;

    bool stored() const { return refusal == Refusal::None && rows > 0; }
    // The text the forms show after their confirmation (counts), or why nothing was stored.
    QString summary() const;
};

} // namespace tyke
