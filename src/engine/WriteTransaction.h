#pragma once

#include "engine/Connection.h"

namespace tyke {

// The kind of transaction a save opens: the outermost one takes the file's write
// lock at once (BEGIN IMMEDIATE), so what it reads before writing (a new ID, a
// row it checks) cannot be taken by another desk before it commits — that desk
// waits for it instead of failing at its first write. Inside a running
// transaction it is a savepoint of that one.
inline Transaction::Kind writeKind(const Connection &c)
{
    return c.transactionDepth() == 0 ? Transaction::Immediate : Transaction::Nested;
}

} // namespace tyke
