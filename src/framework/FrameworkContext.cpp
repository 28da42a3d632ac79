#include "framework/FrameworkContext.h"

#include "foundation/TOptionStore.h"
#include "rights/TRightControl.h"

namespace tyke {

FrameworkContext &FrameworkContext::current()
{
    static FrameworkContext context;
    return context;
}

QString FrameworkContext::option(const QString &key, bool global) const
{
    return options ? options->GetOption(key, global) : QString();
}

bool FrameworkContext::hasTableRight(const QString &table, int kind) const
{
    // Without a rights controller nothing is enforced, as with rights switched off.
    return !rights || rights->HasTableRight(table, static_cast<TableRight>(kind));
}

} // namespace tyke
