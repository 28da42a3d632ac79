// A studio database the wizard imports into: only an existing file that is a
// studio database is opened (a mistyped path is refused, never created), and
// what may be filled comes from its field catalogue.
#pragma once
#include "engine/Connection.h"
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
    // Null with the reason in *error when the file is missing, not a studio
    // database, or written by a newer program.
    static std::unique_ptr<TargetDatabase> open(const QString &file, QString *error);

    Connection &connection() { return *m_conn; }
    QString file() const { return m_conn->path(); }

    // The fields a person may enter: an empty choice first, then each catalogued
    // input field with a caption, in the catalogue's order.
    QVector<TargetChoice> targetChoices(const QString &table);
    // VIP types for members, product types for products; staff for members.
    QVector<RelatedItem> typeChoices(const QString &table);
    QVector<RelatedItem> personChoices();

private:
    explicit TargetDatabase(std::unique_ptr<Connection> c) : m_conn(std::move(c)) {}
    QVector<RelatedItem> items(const QString &sql);
    std::unique_ptr<Connection> m_conn;
};

// Opens an existing studio database file (no creation); the reason in *error otherwise.
std::unique_ptr<Connection> openExistingStudioDatabase(const QString &file, QString *error);

} // namespace tyke::importer
