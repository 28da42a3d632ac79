// The checks and conversions of writing a message, without the window: what must be
// filled in, the scheduled time, the counter caption and imported number files.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tyke {

struct SmsComposeInput {
    QString recipients;
    QString content;
    bool timed = false;
    QDateTime timing;
};

struct SmsComposeCheck {
    enum class Field { None, Recipients, Timing, Content };
    Field field = Field::None;
    QString message;
    bool ok() const { return field == Field::None; }
};

class SmsCompose {
public:
    // In order: recipients, a scheduled time before now (to the minute), content.
    static SmsComposeCheck check(const SmsComposeInput &input, const QDateTime &now);
    // The scheduled time the store keeps (seconds dropped), or nothing for at once.
    static std::optional<QDateTime> timingOf(const SmsComposeInput &input);
    // "短信内容  (...)  [当前 n 字]", n counted in characters.
    static QString contentCaption(const QString &content);
    static int characterCount(const QString &content);
    // Numbers of a number file: every item of every line (separated by commas, blanks
    // or semicolons), each followed by ",".
    static QString numbersFromLines(const QStringList &lines);
    // Appends numbers ("a,b,") to a recipients text, with one comma between.
    static QString appendRecipients(const QString &recipients, const QString &numbers);
};

} // namespace tyke
