// Jet's functions as SQLite functions (IIF stays SQLite's own, which short-circuits).
#pragma once

struct sqlite3;

namespace tyke {
class Clock;
// Registers every function the translator emits; NOW() and DATE() read the clock.
bool registerJetFunctions(sqlite3 *db, Clock *clock);
// The date part of them (JetDateFunctions.cpp).
bool registerJetDateFunctions(sqlite3 *db, Clock *clock);
} // namespace tyke
