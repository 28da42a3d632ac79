// Whether a file may become the studio's database: readable, sound page by page
// (integrity_check), written by this program's schema and not by a newer one.
#pragma once
#include "engine/FileJobControl.h"
#include "engine/SchemaDefinition.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace tyke {

enum class FileVerdict {
    Sound,
    Missing,       // no such file, or it cannot be read
    NotADatabase,  // not an SQLite file at all
    Damaged,       // the check found broken pages or indexes
    Foreign,       // a database, but not one of ours
    TooNew,        // ours, written by a newer program
    Cancelled,
};

struct FileCheck {
    FileVerdict verdict = FileVerdict::Missing;
    int version = -1;       // the file's schema version when it could be read
    QStringList problems;   // what integrity_check reported
    bool sound() const { return verdict == FileVerdict::Sound; }
};

class StudioFileCheck {
public:
    // The tables every version of the schema has: those its first step creates.
    static QStringList baseTables(const SchemaDefinition &schema);
    // Full check of a file for the schema (reads every page; progress in pages).
    static FileCheck check(const QString &path, const SchemaDefinition &schema, const FileJobControl &control = {});
    // integrity_check on an open connection: empty when sound; at most limit problems.
    // cancelled is set when the control stopped it.
    static QStringList integrityProblems(sqlite3 *db, const FileJobControl &control, int limit = 20,
                                         bool *cancelled = nullptr);
};

} // namespace tyke
