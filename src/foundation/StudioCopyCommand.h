// tykeshot-copy-to-server: moves a studio from its file onto an empty
// PostgreSQL database so several desks can share it, printing each table as it
// is copied and the check of row counts and money totals.
#pragma once
#include "engine/PgConnection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tyke {

class StudioCopyCommand {
public:
    enum Exit {
        Copied = 0,
        CopyFailed = 1,      // the copy was refused or did not match: nothing kept
        Usage = 2,
        SourceUnusable = 3,  // the file is missing, not ours, or of another version
        NoServer = 4,        // the server could not be reached
    };

    struct Arguments {
        QString file;
        PgServer server;
        bool help = false;
    };
    // The command line (without the program name); false with the reason when it
    // is not usable. A password is never taken from it: it would show in the
    // process list and the shell's history.
    static bool parse(const QStringList &args, Arguments *out, QString *why);
    static QString usage();

    // Where the lines go, and how a password is asked when the server wants one
    // and neither the arguments nor ~/.pgpass gave it (empty: give up).
    std::function<void(const QString &line)> print;
    std::function<QString(const QString &prompt)> askPassword;

    int run(const QStringList &args);
};

// Reads a line from the terminal without showing it; empty when stdin is no terminal.
QString readPasswordFromTerminal(const QString &prompt);

} // namespace tyke
