// The values the maker's programs write about themselves and read to find one
// another: "Path", "Name", "Version", "Source" under kelvo/Tykeshot, database
// settings under kelvo/Database/<product>, the import wizard's own flags under
// kelvo/Loadwell (the machine-wide registry on Windows, an INI file per key elsewhere).
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tyke {

class ProductRegistry {
public:
    // Tests point the values at an INI file of their own; empty returns to the native place.
    static void setLocationOverride(const QString &iniFile);

    // This program's own key (kelvo/Tykeshot).
    static bool write(const QString &name, const QString &value);
    static QString read(const QString &name);

    // "Path", "Name", "Version": at every start.
    static bool writeProgramValues(const QString &appPath, const QString &title);
    // "Source": each time the main database opens.
    static bool writeSource(const QString &databaseFile);

    // Any key below the maker's key, given as its path ({"Database", "Tykeshot"}).
    static QVariant readValue(const QStringList &key, const QString &name, const QVariant &fallback = {});
    static bool writeValue(const QStringList &key, const QString &name, const QVariant &value);
    // The names of the keys directly below the maker's key, sorted as the registry lists them.
    static QStringList productKeys();
};

} // namespace tyke
