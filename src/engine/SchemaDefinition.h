// The versioned schema of one database file: DDL steps and the content that
// a new or upgraded file receives, all applied in one transaction.
#pragma once
#include <QString>
#include <functional>
#include <vector>

namespace tyke {

class Connection;

struct Migration {
    int version = 0;     // the schema version this step brings the file to
    QString ddl;         // native SQLite statements separated by ';'
};

struct SchemaDefinition {
    QString name;                        // short name: "Tykeshot", "Sindle"
    std::vector<Migration> migrations;   // ascending versions, starting at 1
    // Starting rows for the versions just applied (from exclusive, to inclusive);
    // runs inside the same transaction as the DDL. False rolls everything back.
    std::function<bool(Connection &, int fromVersion, int toVersion)> content;

    int version() const { return migrations.empty() ? 0 : migrations.back().version; }
};

} // namespace tyke
