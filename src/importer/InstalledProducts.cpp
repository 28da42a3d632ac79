/*
 * Finds products through the registry and turns each one's settings into an address. A product is
 * kept only if its program file exists and its version ends in a digit that names a database kind;
 * that kind decides which settings are read. For the two server kinds the address is five items
 * joined by commas, which splitServerAddress() takes apart again.
 */
#include "importer/InstalledProducts.h"

#include "foundation/ProductRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace tyke::importer {

namespace {
// The fallback stands in only for a null variant; a value that is present but empty comes back
// empty, so callers test for that themselves.
QString value(const QStringList &key, const QString &name, const QString &fallback = QString())
{
    const QVariant v = ProductRegistry::readValue(key, name);
    return v.isNull() ? fallback : v.toString();
}

// The program file: Path + key + ".exe" as Windows names it, or without the suffix here.
bool programExists(const QString &path, const QString &key)
{
    const QString folder = QDir::fromNativeSeparators(path);
    // The path may end in a separator or not: C:/Apps/ and C:/Apps with the key Shop both give
    // C:/Apps/Shop.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder + key : folder + QLatin1Char('/') + key;
    return QFileInfo(base + QStringLiteral(".exe")).isFile() || QFileInfo(base).isFile();
}
} // namespace

QVector<InstalledProduct> discoverProducts()
{
    QVector<InstalledProduct> out;
    for (const QString &key : ProductRegistry::productKeys()) {
        const QStringList k{key};
        const QString path = value(k, QStringLiteral("Path"));
        if (path.isEmpty() || !programExists(path, key))
            continue;
        const QString version = value(k, QStringLiteral("Version"));
        if (version.isEmpty())
            continue;
        const QChar last = version.back();
        // A version such as 5.0.2 ends in 2 and so means MySql. The range check keeps the cast
        // below within the declared kinds.
        if (last < QLatin1Char('1') || last > QLatin1Char('4'))
            continue;
        InstalledProduct p;
        p.key = key;
        p.name = value(k, QStringLiteral("Name"), key);
        p.kind = DatabaseKind(last.digitValue());
        const QStringList db{QStringLiteral("Database"), key};
        switch (p.kind) {
        case DatabaseKind::StudioFile: {
            const QString source = QDir::fromNativeSeparators(value(k, QStringLiteral("Source")));
            // The continue belongs to the outer loop, so the product is left out altogether.
            if (source.isEmpty() || !QFileInfo(source).isFile())
                continue;
            p.address = source;
            break;
        }
        case DatabaseKind::MySql:
            p.address = QStringList{key, value(db, QStringLiteral("HostName"), QStringLiteral("localhost")),
                                    value(db, QStringLiteral("UserName"), QStringLiteral("root")),
                                    value(db, QStringLiteral("Password")), value(db, QStringLiteral("Port"), QStringLiteral("3306"))}
                            .join(QLatin1Char(','));
            break;
        case DatabaseKind::SqlServer:
            p.address = QStringList{key, value(db, QStringLiteral("HostName"), QStringLiteral("(local)")),
                                    value(db, QStringLiteral("UserName"), QStringLiteral("SA")),
                                    value(db, QStringLiteral("Password")),
                                    value(db, QStringLiteral("OS Authentication"), QStringLiteral("True"))}
                            .join(QLatin1Char(','));
            break;
        case DatabaseKind::None:
            p.address = path;
            break;
        }
        out.push_back(p);
    }
    return out;
}

std::optional<QStringList> splitServerAddress(const QString &address)
{
    QString a = address;
    if (a.startsWith(QLatin1Char(',')))
        a.remove(0, 1);
    if (a.endsWith(QLatin1Char(',')))
        a.chop(1);
    // Empty items hold their place: ",shop,localhost,root,,3306," becomes five items with an empty
    // fourth.
    const QStringList items = a.split(QLatin1Char(','));
    if (items.size() != 5)
        return std::nullopt;
    return items;
}

} // namespace tyke::importer
