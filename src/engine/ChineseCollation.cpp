#include "engine/ChineseCollation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uversion.h>

namespace tyke::collation {

namespace {

// The collator every connection clones: opening one reads ICU's tailoring
// data, cloning it does not.
UCollator *prototype()
{
    static UCollator *proto = [] {
        UErrorCode status = U_ZERO_ERROR;
        char locale[ULOC_FULLNAME_CAPACITY] = {};
        int32_t parsed = 0;
        uloc_forLanguageTag(kIcuLanguageTag, locale, sizeof locale, &parsed, &status);
        if (U_FAILURE(status))
            return static_cast<UCollator *>(nullptr);
        UCollator *c = ucol_open(locale, &status);
        if (U_FAILURE(status)) {
            ucol_close(c);
            return static_cast<UCollator *>(nullptr);
        }
        // Spelled out as well as carried by the tag: the strength is the point.
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    return proto;
}

UCollator *cloneCollator()
{
    UCollator *proto = prototype();
    if (!proto)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator *c = ucol_clone(proto, &status);
#else
    UCollator *c = ucol_safeClone(proto, nullptr, nullptr, &status);
#endif
    if (U_FAILURE(status)) {
        ucol_close(c);
        return nullptr;
    }
    return c;
}

int collate(const UCollator *c, const char *a, int na, const char *b, int nb)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a, na, b, nb, &status);
    if (U_FAILURE(status)) {
        // Not valid UTF-8: fall back to the bytes, so that the order stays total.
        const int n = std::min(na, nb);
        const int m = std::memcmp(a, b, size_t(n));
        return m != 0 ? m : na - nb;
    }
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int sqliteCompare(void *arg, int na, const void *a, int nb, const void *b)
{
    return collate(static_cast<const UCollator *>(arg), static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

void sqliteDestroy(void *arg)
{
    ucol_close(static_cast<UCollator *>(arg));
}

} // namespace

int compareUtf8(QByteArrayView a, QByteArrayView b)
{
    // Tests and tools: one shared clone, used under a lock.
    static std::mutex lock;
    static UCollator *shared = cloneCollator();
    std::lock_guard<std::mutex> guard(lock);
    if (!shared)
        return 0;
    return collate(shared, a.data(), int(a.size()), b.data(), int(b.size()));
}

bool registerOn(sqlite3 *db)
{
    UCollator *c = cloneCollator();
    if (!c)
        return false;
    if (sqlite3_create_collation_v2(db, kName, SQLITE_UTF8, c, sqliteCompare, sqliteDestroy) != SQLITE_OK) {
        ucol_close(c); // unlike its other calls, SQLite does not free it on failure
        return false;
    }
    return true;
}

} // namespace tyke::collation
