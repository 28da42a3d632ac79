// The option values the point builder obeys, passed in by the caller so that the
// ledger does not depend on where options are kept.
#pragma once
#include "engine/Money.h"

#include <QString>
#include <functional>

namespace tyke {

class TOptionStore;

struct LedgerOptions {
    bool usePointStart = false; // option UsePointStart is "True"
    Money pointStart;           // option PointStart; unparsable text counts as 0
    bool inspectPoint = false;  // point changes wait for approval (main window flag InspectPoint)

    // From the stored option texts: booleans are "True"/"False".
    static LedgerOptions fromTexts(const QString &usePointStart, const QString &pointStart,
                                   const QString &inspectPoint);
    // Reads the three global options through the caller's reader (key -> value text).
    using OptionReader = std::function<QString(const QString &key)>;
    static LedgerOptions read(const OptionReader &globalOption);
    // The point rules from the sign-in's options, with the main window's approval flag.
    static LedgerOptions read(const TOptionStore &options, bool inspectPoint);
};

} // namespace tyke
