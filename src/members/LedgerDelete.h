// The delete action of every list page: asks, undoes what the record moved on the
// member and in stock, deletes it and its dependent rows — all in one transaction,
// so that a failure anywhere leaves every balance, stock count and row as it was.
#pragma once
#include "engine/Database.h"

#include <QList>
#include <QString>
#include <functional>

namespace tyke {

struct DeletePrompts {
    // Yes/No question captioned with the application title, No preselected; true for Yes.
    std::function<bool(const QString &question)> confirm;
    // Information message captioned with the application title.
    MessageHandler inform;
};

enum class DeleteOutcome { Deleted, Declined, Refused, Failed };

// Deletes the records ids of table (the list page passes its focused record).
// Declined: the question was answered No (or there was nothing to delete); nothing changed.
// Refused: the record may not be deleted here (a point voucher that belongs to an
// order, exchange or receipt); the reason was shown and nothing changed.
// Failed: the update-failure message was shown and nothing changed.
DeleteOutcome DeleteGridRecord(Database &db, const QString &table, const QList<qint64> &ids,
                               const DeletePrompts &prompts);

} // namespace tyke
