/*
 * Connects the saved reader settings with the card reading and writing calls. The port is looked
 * up again for each read or write and nothing is kept here between calls.
 */
#include "members/CardNumberButtons.h"

#include "foundation/SettingsFile.h"
#include "foundation/StoredTextCipher.h"
#include "framework/FrameworkContext.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

namespace tyke {

namespace {
int savedPort(const SettingsFile &settings)
{
    return cardPortFromText(settings.read(QStringLiteral("ICCard"), QStringLiteral("CardPort")));
}
} // namespace

bool cardButtonsShown(const FrameworkContext &ctx)
{
    // The rights object is tested before it is used. Without one, or with rights switched off, the
    // operation check is passed over.
    return ctx.option(QStringLiteral("ICCard")) == QLatin1String("True") && ctx.cardReaderReady
        && (!ctx.rights || !ctx.rights->useRight() || ctx.rights->HasOperation(8));
}

QString readCardForField(const SettingsFile &settings)
{
    return ReadCardNumber(savedPort(settings));
}

CardWriteOutcome writeCardFromField(const SettingsFile &settings, const QString &number)
{
    // The code is stored enciphered and must be deciphered before it goes to the card.
    const QString code = DecipherText(settings.read(QStringLiteral("ICCard"), QStringLiteral("CardPassword")));
    return writeCardNumber(savedPort(settings), code, number.trimmed());
}

QString cardWriteMessage(CardWriteOutcome outcome)
{
    switch (outcome) {
    case CardWriteOutcome::Written: return Str(QStringLiteral("Cards/WriteDone"));
    case CardWriteOutcome::TooFewTries: return Str(QStringLiteral("Cards/WriteTooFewTries"));
    // Every outcome not named above is reported as a general failure.
    default: return Str(QStringLiteral("Cards/WriteFailed"));
    }
}

} // namespace tyke
