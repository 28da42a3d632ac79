// Where the benchmark studio lives: generated once into a cache folder beside
// the build, then copied to a scratch file that benchmarks may write to.
#pragma once
#include "data/StudioGenerator.h"
#include <QString>

namespace tyke::benchdata {

// TYKESHOT_BENCH_DATA when set, else <build>/bench-data.
QString benchDataDir();
// The cached studio for this scale and schema version, generated when missing.
// Empty on failure (error says why).
QString cachedStudio(const StudioScale &scale, QString *error);
// A fresh writable copy of the cached file; the cache itself stays untouched.
QString scratchCopy(const QString &cached, QString *error);

} // namespace tyke::benchdata
