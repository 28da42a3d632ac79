// Where this workstation's studio lives, as kept in SettingsFile [Database]:
// the local file (the default) or a PostgreSQL server several desks share.
#pragma once
#include "engine/PgConnection.h"

#include <QString>

namespace tyke {

class SettingsFile;

struct DatabaseSettings {
    enum class Engine {
        Sqlite,    // the studio file beside the program
        Postgres,  // a database on a PostgreSQL server
        Unknown,   // the file names an engine this program does not know
    };

    Engine engine = Engine::Sqlite;
    // Only meaningful for Postgres. An empty password lets libpq read ~/.pgpass.
    PgServer server;
    // The engine text as the file has it (for the message about an unknown one).
    QString engineText;

    // A missing section means the local file. The password is kept enciphered
    // with the file's cipher key; a value that does not decipher (typed in by
    // hand) is taken as it stands.
    static DatabaseSettings read(const SettingsFile &file);
    // Writes every key; the password only ever enciphered.
    bool write(const SettingsFile &file) const;

    static Engine parseEngine(const QString &text);
    static QString engineName(Engine engine);  // "sqlite" / "postgresql"

    // What a person checks on the options page: host, port, database and user filled in.
    // Empty when complete, else the message naming what is missing.
    QString incompleteServer() const;
    // "host:port / database (user)" for messages.
    QString serverLabel() const;

    bool operator==(const DatabaseSettings &other) const;
};

} // namespace tyke
