// Builds the benchmark studio: into the benchmark cache by default, or into a
// file of one's own with --out (for looking at the data or loading it elsewhere).
// --scale 10 builds the chain-sized studio (1,000,000 members, 3,000,000 orders).
#include "data/BenchFiles.h"
#include "data/StudioGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

// Options apply from left to right onto one scale, and a bad one stops the run before anything is
// built. The exit code is 2 for a usage error, 1 when building fails and 0 on success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tyke::benchdata::StudioScale scale;
    QString out;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // The value is null when the option comes last, so a final --members fails in toInt and
        // shows the usage text.
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = true;
        if (a == QLatin1String("--scale")) {
            const int factor = v.toInt(&ok);
            ok = ok && factor > 0;
            if (ok) {
                // times() replaces the whole scale, so the seed is carried across: --seed 7
                // --scale 10 keeps 7. Counts are not: --members 500 --scale 10 loses the 500,
                // while --scale 10 --members 500 keeps it.
                const std::uint64_t seed = scale.seed;
                scale = tyke::benchdata::StudioScale::times(factor);
                scale.seed = seed;
            }
            ++i;
        } else if (a == QLatin1String("--members"))
            scale.members = v.toInt(&ok), ++i;
        else if (a == QLatin1String("--orders"))
            scale.orders = v.toInt(&ok), ++i;
        else if (a == QLatin1String("--vouchers"))
            scale.vouchers = v.toInt(&ok), ++i;
        else if (a == QLatin1String("--products"))
            scale.products = v.toInt(&ok), ++i;
        else if (a == QLatin1String("--seed"))
            scale.seed = v.toULongLong(&ok), ++i;
        else if (a == QLatin1String("--out"))
            out = v, ++i;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: tykeshot_generate [--scale F] [--members N] [--orders N] [--vouchers N] [--products N] [--seed N] [--out FILE]\n"
                                 "  --scale 10: a million members, 3,000,000 orders (later options override)\n");
            return 2;
        }
    }
    QString error;
    if (out.isEmpty()) {
        // Only the path goes to standard output and errors go to standard error, so a script can
        // capture the result directly.
        const QString path = tyke::benchdata::cachedStudio(scale, &error);
        if (path.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        return 0;
    }
    QElapsedTimer t;
    t.start();
    if (!tyke::benchdata::StudioGenerator(scale).generate(out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // elapsed() counts milliseconds: 1500 prints as 1.5 s.
    std::printf("%s generated in %.1f s\n", qPrintable(out), double(t.elapsed()) / 1000.0);
    return 0;
}
