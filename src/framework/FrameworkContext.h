// What list pages, editors and customisation dialogs work with during one sign-in:
// the database, catalogue, rights, options, the person and where pages open.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace tyke {

class Database;
class TCatalogue;
class TRightControl;
class TOptionStore;
class PageHost;

struct FrameworkContext {
    Database *db = nullptr;
    TCatalogue *catalogue = nullptr;
    TRightControl *rights = nullptr;
    TOptionStore *options = nullptr;
    PageHost *pages = nullptr;
    qint64 personnelId = 0;
    QString userDataDir;  // with a trailing '/'; layouts lie under Customizes/<person>/
    QString cacheDir;     // proposed folder of exports
    // An IC card reader answered on the saved port at sign-in (or after its set-up):
    // the editors' card buttons show only then.
    bool cardReaderReady = false;
    // The delete action of lists (the ledger's reversal and cascade); given the
    // table and the focused record's id, true when it deleted. Unset: a plain
    // delete of the row after the question.
    std::function<bool(QWidget *parent, const QString &table, qint64 id)> deleteRecord;

    QString option(const QString &key, bool global = true) const;
    bool hasTableRight(const QString &table, int kind) const;

    // The context of this process's sign-in; set by the sign-in sequence.
    static FrameworkContext &current();
};

} // namespace tyke
