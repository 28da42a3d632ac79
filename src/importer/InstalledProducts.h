// The maker's products installed on this workstation, as they registered
// themselves, and how the wizard reaches each one's database.
#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tyke::importer {

enum class DatabaseKind { StudioFile = 1, MySql = 2, SqlServer = 3, None = 4 };

struct InstalledProduct {
    QString key;       // registry key and database name ("Tykeshot")
    QString name;      // shown in the product list
    DatabaseKind kind = DatabaseKind::StudioFile;
    QString address;   // the database file (kind 1); key,host,user,password,port|OS auth (2, 3); the folder (4)
};

// Every registered product whose program and (kind 1) database file exist.
QVector<InstalledProduct> discoverProducts();

// Kinds 2 and 3: the address split at commas, a leading and a trailing comma
// dropped, empty items kept; exactly five items or nothing.
std::optional<QStringList> splitServerAddress(const QString &address);

} // namespace tyke::importer
