#include "engine/JetFunctions.h"

#include "engine/Clock.h"
#include "engine/JetDate.h"
#include <sqlite3.h>

namespace tyke {

namespace {
void nowFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *clock = static_cast<Clock *>(sqlite3_user_data(ctx));
    const QByteArray t = jetdate::canonical(clock->now()).toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}
void dateFn(sqlite3_context *ctx, int, sqlite3_value **)
{
    auto *clock = static_cast<Clock *>(sqlite3_user_data(ctx));
    QDateTime d(clock->now().date(), QTime(0, 0));
    const QByteArray t = jetdate::canonical(d).toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}
} // namespace

bool registerJetFunctions(sqlite3 *db, Clock *clock)
{
    int rc = sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, clock, nowFn, nullptr, nullptr, nullptr);
    rc |= sqlite3_create_function_v2(db, "date", 0, SQLITE_UTF8, clock, dateFn, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

} // namespace tyke
