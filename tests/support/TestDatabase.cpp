/*
 * Builds a studio connection, wraps it in a Database and runs statements on it for tests. The
 * three constructors differ only in where the connection comes from; each routes the Database's
 * messages into m_messages. Failures are recorded with ADD_FAILURE, which does not stop the test,
 * so control returns to the caller afterwards.
 */
#include "support/TestDatabase.h"

#include "resources/StartingContent.h"
#include <gtest/gtest.h>

namespace tyke::test {

std::unique_ptr<Connection> freshMainConnection()
{
    QString error;
    auto c = Connection::openInMemory(mainDatabaseDefinition(), &error);
    if (!c)
        ADD_FAILURE() << "cannot build the test database: " << error.toStdString();
    return c;
}

TestDatabase::TestDatabase()
{
    // The callback holds this, so the object must stay at one address. m_messages is declared
    // before m_db and therefore outlives the Database that writes to it.
    m_db = std::make_unique<Database>(freshMainConnection(), QStringLiteral("Tykeshot"),
                                      [this](const QString &m) { m_messages << m; });
}

TestDatabase::TestDatabase(const QString &file)
{
    QString error;
    auto c = file.isEmpty() ? Connection::openInMemory(mainDatabaseDefinition(), &error)
                            : Connection::open(file, mainDatabaseDefinition(), nullptr, &error);
    if (!c)
        ADD_FAILURE() << "cannot build the test database file: " << error.toStdString();
    m_db = std::make_unique<Database>(std::move(c), QStringLiteral("Tykeshot"),
                                      [this](const QString &m) { m_messages << m; });
}

TestDatabase::TestDatabase(std::unique_ptr<Connection> connection)
{
    m_db = std::make_unique<Database>(std::move(connection), QStringLiteral("Tykeshot"),
                                      [this](const QString &m) { m_messages << m; });
}

void TestDatabase::exec(const QString &jetSql)
{
    if (!conn().execute(jetSql))
        ADD_FAILURE() << "statement failed: " << jetSql.toStdString() << "\n  engine: "
                      << conn().lastError().message.toStdString() << "\n  native: "
                      << conn().lastError().nativeSql.toStdString();
}

ResultSet TestDatabase::select(const QString &jetSql)
{
    ResultSet rs;
    if (!conn().select(jetSql, rs))
        ADD_FAILURE() << "query failed: " << jetSql.toStdString() << "\n  engine: "
                      << conn().lastError().message.toStdString() << "\n  native: "
                      << conn().lastError().nativeSql.toStdString();
    // Reached after a failed query too, so callers get a result set either way.
    return rs;
}

QVariant TestDatabase::scalar(const QString &jetSql)
{
    const ResultSet rs = select(jetSql);
    // Rows (7, 8) and (9, 10) give 7; no rows give an invalid QVariant instead of reading a
    // missing cell.
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

} // namespace tyke::test
