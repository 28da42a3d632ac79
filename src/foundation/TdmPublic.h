// The main data module: the studio database and the SMS database, the options
// of the sign-in and the identity of the signed-in person.
#pragma once
#include "engine/Connection.h"
#include "engine/Database.h"
#include "foundation/DatabaseSettings.h"
#include "foundation/TOptionStore.h"

#include <QString>
#include <memory>

namespace tyke {

class TdmPublic {
public:
    // Files to open and the handler that shows the fixed failure messages.
    TdmPublic(QString mainFile, QString smsFile, MessageHandler onMessage);
    // Already opened databases (tests, tools).
    TdmPublic(std::unique_ptr<Database> mainDb, std::unique_ptr<Database> smsDb);
    ~TdmPublic();
    TdmPublic(const TdmPublic &) = delete;
    TdmPublic &operator=(const TdmPublic &) = delete;

    // The module of this process while one exists.
    static TdmPublic *instance();

    // Where the main database is: the file given above (the default) or a server.
    void setLocation(const DatabaseSettings &location) { m_location = location; }
    const DatabaseSettings &location() const { return m_location; }
    // The main database is on a PostgreSQL server (no file to copy or restore).
    bool onServer() const { return m_main && m_main->connection().isServer(); }

    // Opens the main database (and the SMS database beside it); writes "Source" on success.
    // A file that is not ours or is newer is never touched; status says why it failed.
    bool Connect(QString *error = nullptr, OpenStatus *status = nullptr);
    bool connected() const { return m_main != nullptr; }

    Database &main() { return *m_main; }
    Database *sms() { return m_sms.get(); }
    // "Tykeshot" or "Sindle"; null for any other name or a database not open.
    Database *database(const QString &shortName);
    // MAX(ID)+1 of the table in the named database; 0 when it cannot be told.
    int NextID(const QString &databaseName, const QString &table);

    TOptionStore &options() { return *m_options; }
    bool LoadOptions() { return m_options->Load(CurrentPersonnelID); }
    QString GetOption(const QString &key, bool global) const { return m_options->GetOption(key, global); }
    bool SetOption(const QString &key, const QString &value, bool global) { return m_options->SetOption(key, value, global); }

    // Online copies of both databases (the automatic backup at close).
    bool backupMainTo(const QString &file);
    bool backupSmsTo(const QString &file);

    qint64 CurrentPersonnelID = 0;
    QString CurrentPersonnelName;
    qint64 CurrentDepartmentID = 0;
    QString CurrentDepartmentName;

private:
    QString m_mainFile;
    QString m_smsFile;
    DatabaseSettings m_location;
    MessageHandler m_onMessage;
    std::unique_ptr<Database> m_main;
    std::unique_ptr<Database> m_sms;
    std::unique_ptr<TOptionStore> m_options;
};

} // namespace tyke
