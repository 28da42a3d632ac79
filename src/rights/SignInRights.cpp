/*
 * Loads one person's rights and then the catalogue limited by them, telling the caller which step
 * is running. The rights must come first, because the restriction passed to the table and relation
 * reads is taken from them. A failure returns at once and does not undo the steps already done, so
 * both objects are fully loaded only after the result Loaded.
 */
#include "rights/SignInRights.h"

#include "catalogue/TCatalogue.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

namespace tyke {

SignInLoadResult LoadRightsAndCatalogue(TRightControl &rights, TCatalogue &catalogue, qint64 personnelId,
                                        const QString &personnelName, bool useRight,
                                        const std::function<void(const QString &hint)> &showHint)
{
    // An empty showHint is allowed; the steps then run without messages.
    const auto hint = [&showHint](const char *key) {
        if (showHint)
            showHint(Str(QLatin1String(key)));
    };
    hint("SignIn/LoadingRights");
    if (!rights.LoadRights(personnelId, useRight))
        return SignInLoadResult::Failed;
    const CatalogueRestriction restriction = rights.catalogueRestriction();
    hint("SignIn/LoadingTables");
    if (!catalogue.LoadTableCatalogue(restriction))
        return SignInLoadResult::Failed;
    // Nobody can work without a single visible table; the splash shows this instead of the error text.
    if (catalogue.tables().empty()) {
        if (showHint)
            showHint(Str(QStringLiteral("SignIn/NoVisibleTable")).arg(personnelName));
        return SignInLoadResult::NoVisibleTable;
    }
    hint("SignIn/LoadingRelations");
    if (!catalogue.LoadRelationCatalogue(restriction))
        return SignInLoadResult::Failed;
    hint("SignIn/LoadingFields");
    if (!catalogue.LoadFieldCatalogue())
        return SignInLoadResult::Failed;
    return SignInLoadResult::Loaded;
}

} // namespace tyke
