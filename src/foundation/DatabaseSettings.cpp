/*
 * Loads, saves and checks the choice between the local database file and a PostgreSQL server.
 * read() starts from the struct's defaults and replaces what the settings file supplies; write()
 * puts the same keys back, with the password passing through the cipher both ways under the file's
 * own key. Neither rejects an incomplete server: incompleteServer() does that separately, for the
 * caller to ask.
 */
#include "foundation/DatabaseSettings.h"

#include "foundation/SettingsFile.h"
#include "foundation/StoredTextCipher.h"
#include "resources/StringTable.h"

namespace tyke {
namespace {
const QString kSection = QStringLiteral("Database");
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }
} // namespace

DatabaseSettings::Engine DatabaseSettings::parseEngine(const QString &text)
{
    // Case and outer blanks do not count: " PG " becomes "pg" and means Postgres. An empty text is
    // the local file, which is how a settings file without the section is read.
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("sqlite"))
        return Engine::Sqlite;
    if (t == QLatin1String("postgresql") || t == QLatin1String("postgres") || t == QLatin1String("pg"))
        return Engine::Postgres;
    // Never fall back to the local file on a typing error: that desk would quietly
    // work on a studio of its own while the others share the server.
    return Engine::Unknown;
}

QString DatabaseSettings::engineName(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

DatabaseSettings DatabaseSettings::read(const SettingsFile &file)
{
    DatabaseSettings s;
    s.engineText = file.read(kSection, QStringLiteral("Engine")).trimmed();
    s.engine = parseEngine(s.engineText);
    s.server.host = file.read(kSection, QStringLiteral("Host"), s.server.host).trimmed();
    bool ok = false;
    const int port = file.read(kSection, QStringLiteral("Port")).trimmed().toInt(&ok);
    // Only 1 to 65535 is accepted. "abc", "0" or "70000" leaves the port that PgServer starts
    // with.
    if (ok && port > 0 && port < 65536)
        s.server.port = port;
    s.server.database = file.read(kSection, QStringLiteral("Database")).trimmed();
    s.server.user = file.read(kSection, QStringLiteral("User")).trimmed();
    // Unlike the other values the password is not trimmed, since blanks may belong to it.
    const QString stored = file.read(kSection, QStringLiteral("Password"));
    if (!stored.isEmpty()) {
        const QString plain = DecipherText(stored, file.cipherKeyText());
        s.server.password = plain.isEmpty() ? stored : plain;
    }
    return s;
}

bool DatabaseSettings::write(const SettingsFile &file) const
{
    const Engine e = engine == Engine::Unknown ? Engine::Sqlite : engine;
    bool ok = file.write(kSection, QStringLiteral("Engine"), engineName(e));
    // The write stands left of && so that it runs even when an earlier one failed; with ok first,
    // one failure would skip all the keys after it.
    ok = file.write(kSection, QStringLiteral("Host"), server.host.trimmed()) && ok;
    ok = file.write(kSection, QStringLiteral("Port"), QString::number(server.port)) && ok;
    ok = file.write(kSection, QStringLiteral("Database"), server.database.trimmed()) && ok;
    ok = file.write(kSection, QStringLiteral("User"), server.user.trimmed()) && ok;
    // An empty password bypasses the cipher and is written as an empty value, which clears one
    // stored earlier.
    const QString stored = server.password.isEmpty() ? QString() : EncipherText(server.password, file.cipherKeyText());
    // A password the cipher cannot hold (outside GBK) is not written at all rather than in the clear.
    if (!server.password.isEmpty() && stored.isEmpty())
        return false;
    ok = file.write(kSection, QStringLiteral("Password"), stored) && ok;
    return ok;
}

// Reports only the first gap, in the order host, port, database, user; blanks alone count as
// missing. The password is not asked for, because libpq may find it in ~/.pgpass.
QString DatabaseSettings::incompleteServer() const
{
    if (server.host.trimmed().isEmpty())
        return D("MissingHost");
    if (server.port <= 0 || server.port > 65535)
        return D("MissingPort");
    if (server.database.trimmed().isEmpty())
        return D("MissingDatabase");
    if (server.user.trimmed().isEmpty())
        return D("MissingUser");
    return {};
}

QString DatabaseSettings::serverLabel() const
{
    // One arg() call with four values fills all places in a single pass, so a "%1" inside a
    // database name is not replaced again.
    return D("ServerLabel").arg(server.host, QString::number(server.port), server.database, server.user);
}

bool DatabaseSettings::operator==(const DatabaseSettings &o) const
{
    // engineText is left out: settings read from "pg" and from "postgresql" are equal if the rest
    // agrees.
    return engine == o.engine && server.host == o.server.host && server.port == o.server.port
        && server.database == o.server.database && server.user == o.server.user
        && server.password == o.server.password;
}

} // namespace tyke
