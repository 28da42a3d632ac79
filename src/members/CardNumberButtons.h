// The read and write buttons beside a card number field (the member editor and
// the order editor's member panel): the card in the reader into the field, the
// field's number onto a card, with the port and code the reader set-up saved.
#pragma once
#include "members/CardReader.h"

#include <QString>

namespace tyke {

class SettingsFile;
struct FrameworkContext;

// Cards are in use, a reader answered at sign-in, and the person may change card numbers.
bool cardButtonsShown(const FrameworkContext &ctx);
// The number on the card in the saved port's reader; empty when none could be read.
QString readCardForField(const SettingsFile &settings);
// Writes number (trimmed) with the saved port and code.
CardWriteOutcome writeCardFromField(const SettingsFile &settings, const QString &number);
// What the person is told about a write.
QString cardWriteMessage(CardWriteOutcome outcome);

} // namespace tyke
