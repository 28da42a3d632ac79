// What a PostgreSQL database needs before Jet text translated for it can run:
// the collations NOCASE (equality ignoring case) and CHINESE (the order lists
// show), and the jet_* functions with Jet's meaning.
#pragma once
#include <QString>

namespace tyke {

// One script, safe to run again (everything is created or replaced).
QString pgJetFunctionsSql();

} // namespace tyke
