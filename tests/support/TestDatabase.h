// A fresh studio database per test, from one builder.
#pragma once
#include "engine/Connection.h"
#include "engine/Database.h"

#include <QStringList>
#include <memory>

namespace tyke::test {

// In-memory main database with the schema and the starting content.
std::unique_ptr<Connection> freshMainConnection();
// Same, wrapped in the statement services; messages are collected in messages().
class TestDatabase {
public:
    TestDatabase();
    // A studio in a file (lists then read it on a worker thread of their own);
    // an empty name: in memory, as TestDatabase().
    explicit TestDatabase(const QString &file);
    // A studio opened elsewhere (on the throw-away server, say).
    explicit TestDatabase(std::unique_ptr<Connection> connection);
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;
    Database &db() { return *m_db; }
    Connection &conn() { return m_db->connection(); }
    QStringList &messages() { return m_messages; }
    // Runs a statement that must succeed, failing the test with the engine's text otherwise.
    void exec(const QString &jetSql);
    ResultSet select(const QString &jetSql);
    QVariant scalar(const QString &jetSql);

private:
    QStringList m_messages;
    std::unique_ptr<Database> m_db;
};

} // namespace tyke::test
