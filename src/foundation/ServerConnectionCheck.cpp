/*
 * Tries a connection with the given settings and turns the outcome into text for a dialog.
 * Incomplete settings are reported before any connection is attempted; a failed attempt is
 * explained by searching libpq's message for known phrases. After a successful connection one
 * table lookup tells whether a studio is present.
 */
#include "foundation/ServerConnectionCheck.h"

#include "foundation/DatabaseSettings.h"
#include "resources/StringTable.h"

namespace tyke {
namespace {
QString D(const char *key) { return Str(QStringLiteral("Database/") + QLatin1String(key)); }

bool has(const QString &text, const char *part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); }
} // namespace

QString describeServerFailure(const QString &m, const PgServer &server)
{
    // Most specific first: a refused password also mentions the user.
    if (has(m, "password authentication failed"))
        return D("ReasonPassword");
    if (has(m, "no password supplied"))
        return D("ReasonNoPassword");
    if (has(m, "no pg_hba.conf entry"))
        return D("ReasonHba");
    // Two fragments are searched because the server puts the quoted name between them, as in:
    // database "x" does not exist. The role test below works the same way.
    if (has(m, "database \"") && has(m, "does not exist"))
        return D("ReasonNoDatabase").arg(server.database);
    if (has(m, "role \"") && has(m, "does not exist"))
        return D("ReasonNoUser").arg(server.user);
    if (has(m, "permission denied"))
        return D("ReasonDenied");
    if (has(m, "could not translate host name") || has(m, "Name or service not known")
        || has(m, "Temporary failure in name resolution"))
        return D("ReasonHost").arg(server.host);
    if (has(m, "Connection refused"))
        return D("ReasonRefused").arg(server.port);
    if (has(m, "timeout expired") || has(m, "timed out") || has(m, "No route to host")
        || has(m, "Network is unreachable"))
        return D("ReasonTimeout").arg(server.port);
    // A message without a known phrase gets the general reason; checkServerConnection still
    // appends the original text.
    return D("ReasonOther");
}

ServerCheckResult checkServerConnection(const PgServer &server)
{
    ServerCheckResult r;
    DatabaseSettings s;
    s.engine = DatabaseSettings::Engine::Postgres;
    s.server = server;
    if (const QString missing = s.incompleteServer(); !missing.isEmpty()) {
        r.message = missing;
        return r;
    }
    QString error;
    auto c = PgConnection::open(server, &error);
    if (!c) {
        // Both values go into one arg call, so a "%1" or "%2" inside the label is not taken for a
        // placeholder.
        QString text = D("TestFailed").arg(s.serverLabel(), describeServerFailure(error, server));
        if (!error.isEmpty())
            text += QStringLiteral("\n\n") + D("TestDetail").arg(error);
        r.message = text;
        return r;
    }
    r.ok = true;
    // A database without this table is still a success; only the message differs.
    r.holdsStudio = c->hasTable(QStringLiteral("U_Member"));
    r.message = (r.holdsStudio ? D("TestOkStudio") : D("TestOkEmpty")).arg(s.serverLabel());
    return r;
}

} // namespace tyke
