/*
 * Keeps named values under the maker's key by way of QSettings. Reads and writes pass through
 * openKey, which chooses the store: the override INI file when a path is set, otherwise the
 * platform's native one. Listing the keys makes the same choice but looks into the stores itself.
 * The override path is shared by the whole process, so changing it redirects the calls that
 * follow.
 */
#include "foundation/ProductRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <memory>

namespace tyke {
namespace {

const QString kMaker = QStringLiteral("kelvo");

// A local static is built on first use, so the path exists whatever the order of static
// initialisation.
QString &overridePath()
{
    static QString path;
    return path;
}

// Writing goes machine-wide first (what the other programs read); a user without
// the right to write there still leaves the values in the user's own scope.
// Reading the user's scope falls back to the machine-wide one by itself.
std::unique_ptr<QSettings> openKey(const QStringList &key, bool forWriting)
{
    if (!overridePath().isEmpty()) {
        auto s = std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
        // In the override file the whole key is a group path: {"Database", "Tykeshot"} becomes
        // kelvo/Database/Tykeshot.
        s->beginGroup(kMaker + QLatin1Char('/') + key.join(QLatin1Char('/')));
        return s;
    }
    const QString first = key.value(0);
    std::unique_ptr<QSettings> s;
    if (forWriting) {
        s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, kMaker, first);
        if (!s->isWritable())
            s.reset();
    }
    // Reads come straight here, and writes when the machine-wide store was not writable. On
    // reading, a value in the user's scope hides the machine-wide one of the same name.
    if (!s)
        s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kMaker, first);
    // The first part of the key already served as the application name, so only the parts after it
    // form the group.
    if (key.size() > 1)
        s->beginGroup(key.mid(1).join(QLatin1Char('/')));
    return s;
}

} // namespace

void ProductRegistry::setLocationOverride(const QString &iniFile) { overridePath() = iniFile; }

bool ProductRegistry::write(const QString &name, const QString &value)
{
    return writeValue({QStringLiteral("Tykeshot")}, name, value);
}

QString ProductRegistry::read(const QString &name)
{
    return readValue({QStringLiteral("Tykeshot")}, name).toString();
}

bool ProductRegistry::writeProgramValues(const QString &appPath, const QString &title)
{
    // The results are collected before they are combined, so a failed write does not keep the
    // later ones from being tried.
    const bool a = write(QStringLiteral("Path"), QDir::toNativeSeparators(appPath));
    const bool b = write(QStringLiteral("Name"), title);
    const bool c = write(QStringLiteral("Version"), QStringLiteral("1"));
    return a && b && c;
}

bool ProductRegistry::writeSource(const QString &databaseFile)
{
    return write(QStringLiteral("Source"), QDir::toNativeSeparators(databaseFile));
}

QVariant ProductRegistry::readValue(const QStringList &key, const QString &name, const QVariant &fallback)
{
    return openKey(key, false)->value(name, fallback);
}

bool ProductRegistry::writeValue(const QStringList &key, const QString &name, const QVariant &value)
{
    auto s = openKey(key, true);
    s->setValue(name, value);
    // setValue only changes QSettings' memory; the status tells about the actual write after sync.
    s->sync();
    return s->status() == QSettings::NoError;
}

QStringList ProductRegistry::productKeys()
{
    QStringList keys;
    if (!overridePath().isEmpty()) {
        QSettings s(overridePath(), QSettings::IniFormat);
        s.beginGroup(kMaker);
        keys = s.childGroups();
    } else {
#ifdef Q_OS_WIN
        for (const char *root : {"HKEY_LOCAL_MACHINE\\Software\\", "HKEY_CURRENT_USER\\Software\\"}) {
            QSettings s(QString::fromLatin1(root) + kMaker, QSettings::NativeFormat);
            keys += s.childGroups();
        }
#else
        // One file per key in the maker's folder, machine-wide and the user's own.
        for (QSettings::Scope scope : {QSettings::SystemScope, QSettings::UserScope}) {
            // Nothing is written through this object; it only reveals the folder where QSettings
            // keeps the files of this scope.
            const QSettings probe(QSettings::NativeFormat, scope, kMaker, QStringLiteral("probe"));
            const QDir dir = QFileInfo(probe.fileName()).absoluteDir();
            // The base name is the key: Database.conf gives "Database".
            for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("*.conf")}, QDir::Files))
                keys << f.completeBaseName();
        }
#endif
    }
    // std::unique removes only neighbours, so the sort has to ignore case just as the comparison
    // below does. A key found in both scopes, or spelled "Database" and "database", is then listed
    // once.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
               keys.end());
    return keys;
}

} // namespace tyke
