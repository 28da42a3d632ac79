// Binds the ledger's list delete to the message boxes of the program, in the form
// the list frames take (FrameworkContext::deleteRecord).
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace tyke {

class Database;

// The list delete of the sign-in: question and messages in boxes over parent;
// true when the record was deleted.
std::function<bool(QWidget *parent, const QString &table, qint64 id)> ledgerDeleteAction(Database &db);

} // namespace tyke
