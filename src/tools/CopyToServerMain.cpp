// tykeshot-copy-to-server: a studio file onto an empty PostgreSQL database.
#include "foundation/StudioCopyCommand.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    tyke::StudioCopyCommand command;
    command.print = [](const QString &line) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        // Flushing after each line makes progress visible at once, even when the output goes to a
        // pipe.
        std::fflush(stdout);
    };
    command.askPassword = tyke::readPasswordFromTerminal;
    QStringList args = app.arguments();
    // The first argument is the program's own name, which the command does not expect.
    args.removeFirst();
    return command.run(args);
}
