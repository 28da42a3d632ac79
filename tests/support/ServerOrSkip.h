// The run's throw-away PostgreSQL server for a test case, or the case marked
// skipped with the reason where none can start.
#pragma once
#include "support/PgTestServer.h"

#include <gtest/gtest.h>

namespace tyke::test {

// *out is null after a skip; the caller returns then.
inline void serverOrSkip(PgTestServer **out)
{
    QString why;
    *out = PgTestServer::instance(&why);
    if (!*out)
        GTEST_SKIP() << "no PostgreSQL server: " << why.toStdString();
}

} // namespace tyke::test
