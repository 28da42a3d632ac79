/*
 * Packs DeleteGridRecord into a callback for one record, with its prompts shown over parent. The
 * callback keeps a reference to db, which must outlive it; declined, refused and failed deletes
 * all return false.
 */
#include "members/LedgerGridDelete.h"

#include "foundation/MessageBoxes.h"
#include "members/LedgerDelete.h"

namespace tyke {

std::function<bool(QWidget *parent, const QString &table, qint64 id)> ledgerDeleteAction(Database &db)
{
    return [&db](QWidget *parent, const QString &table, qint64 id) {
        const DeletePrompts prompts{[parent](const QString &q) { return AskYesNo(parent, q); },
                                    [parent](const QString &m) { ShowInformation(parent, m); }};
        return DeleteGridRecord(db, table, {id}, prompts) == DeleteOutcome::Deleted;
    };
}

} // namespace tyke
