/*
 * Hands files, addresses and programs to the desktop and turns a refusal into a message text. The
 * public methods go through open() or start(), which prefer a replacement set by the caller over
 * the real desktop. Help and updater look for a local file under appPath first and go to a web
 * address only when it is absent.
 */
#include "foundation/DesktopServices.h"

#include "resources/StringTable.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tyke {
namespace {
// A static inside the function is built on first use, so a setter called during program start-up
// still finds it ready.
DesktopServices::Opener &opener()
{
    static DesktopServices::Opener o;
    return o;
}
DesktopServices::Starter &starter()
{
    static DesktopServices::Starter s;
    return s;
}
bool open(const QString &target)
{
    if (opener())
        return opener()(target);
    // An existing path must become a file URL, or a Windows drive letter would be parsed as a
    // scheme. Anything else, such as a mailto: text, is taken as a URL.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
}
bool start(const QString &program)
{
    if (starter())
        return starter()(program);
    // The started program outlives this one, and true says only that it was launched. Path and
    // arguments are passed separately, so blanks in the path need no quoting.
    return QProcess::startDetached(program, {});
}
QString F(const char *key) { return Str(QStringLiteral("Foundation/") + QLatin1String(key)); }
} // namespace

void DesktopServices::setOpener(Opener o) { opener() = std::move(o); }
void DesktopServices::setStarter(Starter s) { starter() = std::move(s); }

QString DesktopServices::openHelp(const QString &appPath)
{
    // The name is appended directly, so appPath must end with a separator.
    const QString file = appPath + QStringLiteral("Help/Tykeshot.chm");
    // A help file that exists but does not open yields a message; the web page is not tried then.
    if (QFileInfo::exists(file))
        return open(file) ? QString() : F("HelpMissing");
    return open(F("MakerHelp")) ? QString() : F("CheckInternet");
}

QString DesktopServices::openWebSite() { return open(F("MakerWeb")) ? QString() : F("CheckInternet"); }

QString DesktopServices::writeMail()
{
    return open(QStringLiteral("mailto:") + F("MakerMail")) ? QString() : F("CheckMail");
}

QString DesktopServices::startUpdater(const QString &appPath)
{
#ifdef Q_OS_WIN
    const QString updater = appPath + QStringLiteral("Freshen.exe");
#else
    const QString updater = appPath + QStringLiteral("Freshen");
#endif
    if (QFileInfo::exists(updater))
        return start(updater) ? QString() : F("UpdaterFailed");
    return open(F("MakerDownload")) ? QString() : F("CheckInternet");
}

QString DesktopServices::findCalculator()
{
    // The order is the preference: the first name found on the search path wins.
    const QStringList candidates{QStringLiteral("calc.exe"),         QStringLiteral("gnome-calculator"),
                                 QStringLiteral("kcalc"),            QStringLiteral("mate-calc"),
                                 QStringLiteral("galculator"),       QStringLiteral("qalculate-gtk"),
                                 QStringLiteral("qalculate-qt"),     QStringLiteral("xcalc")};
    for (const QString &c : candidates) {
        const QString path = QStandardPaths::findExecutable(c);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString DesktopServices::startCalculator()
{
    // The search ignores an installed starter, so even a replaced desktop needs a calculator
    // present to get as far as start().
    const QString calc = findCalculator();
    if (calc.isEmpty())
        return F("NoCalculator");
    return start(calc) ? QString() : F("NoCalculator");
}

} // namespace tyke
