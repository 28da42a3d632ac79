// The member list model (first screen, scroll, sort, filter) against SQLite
// fetching the same rows: added once the grid list model is in the tree.
#include "BenchCases.h"

namespace tyke::bench {

void registerGridModelCases() {}

} // namespace tyke::bench
