// The values other programs of the maker read to find this product:
// "Path", "Name", "Version", "Source" under kelvo/Tykeshot (the machine-wide
// registry on Windows, an INI file per scope elsewhere).
#pragma once
#include <QString>

namespace tyke {

class ProductRegistry {
public:
    // Tests point the values at an INI file of their own; empty returns to the native place.
    static void setLocationOverride(const QString &iniFile);

    static bool write(const QString &name, const QString &value);
    static QString read(const QString &name);

    // "Path", "Name", "Version": at every start.
    static bool writeProgramValues(const QString &appPath, const QString &title);
    // "Source": each time the main database opens.
    static bool writeSource(const QString &databaseFile);
};

} // namespace tyke
