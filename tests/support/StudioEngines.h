// The same cases on both engines: a studio in memory (SQLite) and one on the
// throw-away PostgreSQL server, opened as the program opens a server studio.
#pragma once
#include "support/PgTestServer.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tyke::test {

enum class Engine { Sqlite, Postgres };

// A fresh studio (schema and starting content) on the engine; null with why
// when it cannot be had (no server could start, or it failed).
std::unique_ptr<TestDatabase> studioOn(Engine engine, QString *why);
// The server studio as a connection, and its server and database name.
std::unique_ptr<Connection> serverStudio(QString *why, PgServer *where = nullptr);

inline std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// Cases of a suite run once per engine; on PostgreSQL they skip, saying why,
// where no server can start.
class OnEachEngine : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    // A fresh studio on this case's engine (a failure is reported and gives null).
    std::unique_ptr<TestDatabase> studio();
    bool onServer() const { return GetParam() == Engine::Postgres; }
};

} // namespace tyke::test

#define TYKE_ON_EACH_ENGINE(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                         \
                             ::testing::Values(::tyke::test::Engine::Sqlite, ::tyke::test::Engine::Postgres),        \
                             ::tyke::test::engineName)
