// The statements of list frames: the master statement of a table, the nested
// detail statement, and the condition that ties a detail list to master rows.
#pragma once
#include "framework/GridQuery.h"

#include <QList>
#include <QString>
#include <functional>

namespace tyke {

class GridStatements {
public:
    // Display name of a field, or its "_NULL_" marker when it has none.
    using NameOrMarker = std::function<QString(const QString &table, const QString &field)>;

    // The table part of a key ("U_Exchange.U_ExchangeD" -> "U_Exchange").
    static QString tableOfKey(const QString &key);
    // The detail part of a key, empty when the key names one table.
    static QString detailOfKey(const QString &key);

    // Master statement of a list on table: the voucher lines join their voucher
    // for its seller and date; every other table lists its own rows, restricted by
    // the condition and the data scope, ordered newest first for orders, else by ID.
    static GridQuery masterQuery(const QString &table, const QString &condition, const QString &scopeFilter,
                                 const NameOrMarker &nameOrMarker);
    // The same as one Jet statement.
    static QString masterStatement(const QString &table, const QString &condition, const QString &scopeFilter,
                                   const NameOrMarker &nameOrMarker);
    // Detail rows nested under master rows, matched by MasterID.
    static QString nestedStatement(const QString &master, const QString &detail, const QString &condition);
    static QString defaultOrder(const QString &table);

    // The id text of the master rows a detail list follows: the selected ids joined
    // by commas, else the focused row's id; empty when the list is empty.
    static QString masterIdText(const QList<qint64> &selectedIds, qint64 focusedId);
    static QString noRows() { return QStringLiteral(" AND (1 = 0) "); }
};

} // namespace tyke
