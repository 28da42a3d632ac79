// Trying a PostgreSQL server from the options page, and saying in the desk's
// words why a connection failed (libpq's messages are English and technical).
#pragma once
#include "engine/PgConnection.h"

#include <QString>

namespace tyke {

struct ServerCheckResult {
    bool ok = false;
    bool holdsStudio = false;  // the database already has a studio in it
    QString message;           // what the dialog shows
};

// Connects, looks whether a studio is there and disconnects. Blocks for up to
// the connection timeout: run it off the window's thread.
ServerCheckResult checkServerConnection(const PgServer &server);

// The reason of a failed connection in plain Chinese, from libpq's message.
QString describeServerFailure(const QString &libpqMessage, const PgServer &server);

} // namespace tyke
