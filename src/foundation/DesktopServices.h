// Help, web site, mail, updater and calculator through the desktop; each
// reports its failure with the ribbon's fixed message.
#pragma once
#include <QString>
#include <functional>

namespace tyke {

class DesktopServices {
public:
    using Opener = std::function<bool(const QString &urlOrFile)>;
    using Starter = std::function<bool(const QString &program)>;
    // Tests replace the desktop (nullptr/empty returns to the real one).
    static void setOpener(Opener opener);
    static void setStarter(Starter starter);

    // Each returns the message to show, or "" when it worked.
    static QString openHelp(const QString &appPath);
    static QString openWebSite();
    static QString writeMail();
    static QString startUpdater(const QString &appPath);
    static QString startCalculator();
    // The first calculator program found on this desktop, "" when none.
    static QString findCalculator();
};

} // namespace tyke
