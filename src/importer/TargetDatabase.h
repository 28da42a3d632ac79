// A studio database the wizard imports into: only an existing file that is a
// studio database is opened (a mistyped path is refused, never created), and
// what may be filled comes from its field catalogue. While the wizard has it open
// it holds the file's lock, so that Tykeshot neither restores a backup over it nor
// swaps in a compacted copy underneath it.
#pragma once
#include "engine/Connection.h"
#include "engine/DatabaseFileLock.h"
#include "importer/ImportMapping.h"

#include <QString>
#include <memory>

namespace tyke::importer {

struct RelatedItem {
    QString name;
    QString id;
};

class TargetDatabase {
public:
    // Null with the reason in *error when the file is missing, held by another
    // program's lock, not a studio database, or written by a newer program.
    static std::unique_ptr<TargetDatabase> open(const QString &file, QString *error);

    Connection &connection() { return *m_conn; }
    QString file() const { return m_conn->path(); }
    // Held for as long as this object lives; an import run shares it.
    std::shared_ptr<DatabaseFileLock> lock() const { return m_lock; }

    // The fields a person may enter: an empty choice first, then each catalogued
    // input field with a caption, in the catalogue's order.
    QVector<TargetChoice> targetChoices(const QString &table);
    // VIP types for members, product types for products; staff for members.
    QVector<RelatedItem> typeChoices(const QString &table);
    QVector<RelatedItem> personChoices();

private:
    TargetDatabase(std::shared_ptr<DatabaseFileLock> lock, std::unique_ptr<Connection> c)
        : m_lock(std::move(lock)), m_conn(std::move(c)) {}
    QVector<RelatedItem> items(const QString &sql);
    std::shared_ptr<DatabaseFileLock> m_lock;   // released after the connection closes
    std::unique_ptr<Connection> m_conn;
};

// Opens an existing studio database file (no creation); the reason in *error otherwise.
std::unique_ptr<Connection> openExistingStudioDatabase(const QString &file, QString *error);
// Takes the lock of an existing database file, without waiting; null with the
// reason in *error when the file is missing or someone else holds the lock.
std::shared_ptr<DatabaseFileLock> lockStudioDatabase(const QString &file, QString *error);

} // namespace tyke::importer
