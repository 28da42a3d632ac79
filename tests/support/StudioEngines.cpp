/*
 * Hands a test a studio either in memory or cloned on the PostgreSQL server. The server path
 * clones the template, learns the clone's name, drops that connection and reopens the database
 * through Connection::openServer. The fixture skips in SetUp when no server exists, so a later
 * failure in studio() counts as a real one.
 */
#include "support/StudioEngines.h"

#include "resources/StartingContent.h"

namespace tyke::test {

std::unique_ptr<Connection> serverStudio(QString *why, PgServer *where)
{
    PgTestServer *server = PgTestServer::instance(why);
    if (!server)
        return nullptr;
    // A clone of the template studio, then opened as the program opens one.
    std::unique_ptr<PgConnection> made = server->freshStudio(why);
    if (!made)
        return nullptr;
    ResultSet name;
    if (!made->selectNative(QStringLiteral("SELECT current_database()"), name) || name.rowCount() != 1) {
        *why = made->lastError().message;
        return nullptr;
    }
    // The name must be read before this, as it is all that is kept of the first connection.
    made.reset();
    const PgServer at = server->server(name.value(0, 0).toString());
    if (where)
        *where = at;
    OpenStatus status = OpenStatus::Failed;
    auto c = Connection::openServer(at, mainDatabaseDefinition(), &status, why);
    // A connection alone is not enough: any status but Opened also fails the clone.
    if (c && status != OpenStatus::Opened) {
        *why = QStringLiteral("the cloned studio was not opened as it was");
        return nullptr;
    }
    return c;
}

std::unique_ptr<TestDatabase> studioOn(Engine engine, QString *why)
{
    if (engine == Engine::Sqlite)
        return std::make_unique<TestDatabase>();
    auto c = serverStudio(why);
    if (!c)
        return nullptr;
    return std::make_unique<TestDatabase>(std::move(c));
}

void OnEachEngine::SetUp()
{
    if (!onServer())
        return;
    QString why;
    if (!PgTestServer::instance(&why))
        GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
}

std::unique_ptr<TestDatabase> OnEachEngine::studio()
{
    QString why;
    auto t = studioOn(GetParam(), &why);
    if (!t)
        ADD_FAILURE() << "cannot open the studio: " << why.toStdString();
    return t;
}

} // namespace tyke::test
