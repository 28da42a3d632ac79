// The studio's schema steps on a PostgreSQL database: the same definitions as
// the SQLite file, with SQLite's declared types rewritten to the server's, the
// version kept in a table of its own, every step of one upgrade in one
// transaction (PostgreSQL's DDL is transactional).
#pragma once
#include "engine/SchemaDefinition.h"

#include <QString>
#include <functional>

namespace tyke {

class PgConnection;

// One native SQLite schema step as PostgreSQL text: names are quoted as spelled, CURRENCY numeric(19,4), DATETIME timestamp(0), YESNO smallint,
// an INTEGER PRIMARY KEY an identity column (rows inserted without an ID get one).
QString pgDdlFromSqlite(const QString &sqliteDdl);

// The version of the named schema in the database; 0 when none was applied, -1 on error.
int pgSchemaVersion(PgConnection &c, const QString &name);

// Applies the steps above the database's version. fromVersion receives the
// version found. content, when given, writes the rows of the new steps inside the
// same transaction (false rolls everything back); without it a new studio gets
// its starting rows copied (see StudioCopy).
bool applyPgSchema(PgConnection &c, const SchemaDefinition &schema, int *fromVersion, QString *error,
                   const std::function<bool(int fromVersion, QString *why)> &content = {});

// A second database of the studio (the SMS one) on the same server database, in a
// PostgreSQL schema of its own, since both have a table S_OptionInfo. Creates that
// schema when missing, puts it first on the connection's search path (public stays
// behind it for the jet_* functions and the collations), so the same statements
// find its tables, and applies the definition's steps there. pgSchema is a plain
// lower-case name.
bool applyPgSchemaIn(PgConnection &c, const QString &pgSchema, const SchemaDefinition &schema, QString *error);

// The server schema of the SMS database's tables.
inline QString pgSmsSchema() { return QStringLiteral("sms"); }

} // namespace tyke
