/*
 * Reads and writes single text values of one INI file. Each call opens its own QSettings, so the
 * path is the only state held here. With an empty path reading gives the default and writing
 * fails.
 */
#include "foundation/SettingsFile.h"

#include "foundation/AppFolders.h"
#include "foundation/StoredTextCipher.h"

#include <QSettings>

namespace tyke {

SettingsFile SettingsFile::current() { return SettingsFile(appFolders().SettingsFile); }

QString SettingsFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (m_path.isEmpty())
        return defaultValue;
    QSettings s(m_path, QSettings::IniFormat);
    // The part before the slash is the INI section: "Option/LoginedUser" is the entry LoginedUser
    // under [Option].
    return s.value(section + QLatin1Char('/') + key, defaultValue).toString();
}

bool SettingsFile::write(const QString &section, const QString &key, const QString &value) const
{
    if (m_path.isEmpty())
        return false;
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync(); // QSettings replaces the file as a whole, never half-written
    return s.status() == QSettings::NoError;
}

QString SettingsFile::LoginedUser() const
{
    return read(QStringLiteral("Option"), QStringLiteral("LoginedUser"), QStringLiteral("admin"));
}

bool SettingsFile::setLoginedUser(const QString &name) const
{
    return write(QStringLiteral("Option"), QStringLiteral("LoginedUser"), name);
}

QString SettingsFile::cipherKeyText() const
{
    const QString key = read(QStringLiteral("Security"), QStringLiteral("CipherKey"));
    // An entry that is present but blank counts as missing, which the default of read alone would
    // not cover.
    return key.isEmpty() ? kDefaultCipherKeyText : key;
}

} // namespace tyke
