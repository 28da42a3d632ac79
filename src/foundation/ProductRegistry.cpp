#include "foundation/ProductRegistry.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace tyke {
namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openStore()
{
    if (!overridePath().isEmpty()) {
        auto s = std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
        s->beginGroup(QStringLiteral("kelvo/Tykeshot"));
        return s;
    }
    // Machine-wide first (what the import wizard reads); a user without the
    // right to write there still leaves the values in the user's own scope.
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("kelvo"),
                                         QStringLiteral("Tykeshot"));
    if (!s->isWritable())
        s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kelvo"),
                                        QStringLiteral("Tykeshot"));
    return s;
}

} // namespace

void ProductRegistry::setLocationOverride(const QString &iniFile) { overridePath() = iniFile; }

bool ProductRegistry::write(const QString &name, const QString &value)
{
    auto s = openStore();
    s->setValue(name, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

QString ProductRegistry::read(const QString &name) { return openStore()->value(name).toString(); }

bool ProductRegistry::writeProgramValues(const QString &appPath, const QString &title)
{
    const bool a = write(QStringLiteral("Path"), QDir::toNativeSeparators(appPath));
    const bool b = write(QStringLiteral("Name"), title);
    const bool c = write(QStringLiteral("Version"), QStringLiteral("1"));
    return a && b && c;
}

bool ProductRegistry::writeSource(const QString &databaseFile)
{
    return write(QStringLiteral("Source"), QDir::toNativeSeparators(databaseFile));
}

} // namespace tyke
