// Reading and writing SettingsFile (INI): the last login name, the card reader
// port and the cipher key text.
#pragma once
#include <QString>

namespace tyke {

class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}
    // The SettingsFile of this process (appFolders()).
    static SettingsFile current();

    QString read(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool write(const QString &section, const QString &key, const QString &value) const;

    QString LoginedUser() const;
    bool setLoginedUser(const QString &name) const;
    // The key text of the stored-text cipher; the built-in text when the file names none.
    QString cipherKeyText() const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace tyke
