// What went wrong in the engine, kept for the caller's message and for diagnostics.
#pragma once
#include <QString>

namespace tyke {

struct EngineError {
    int code = 0;            // SQLite result code, 0 when none
    QString message;         // the engine's own text
    QString jetSql;          // the statement as the caller wrote it
    QString nativeSql;       // the statement as the engine ran it
    bool isError() const { return code != 0 || !message.isEmpty(); }
    void clear() { *this = EngineError{}; }
};

} // namespace tyke
