#include "foundation/TdmPublic.h"

#include "engine/FileBackup.h"
#include "engine/PgConnection.h"
#include "engine/PgSchema.h"
#include "foundation/ProductRegistry.h"
#include "resources/StartingContent.h"

#include <QDir>
#include <QFileInfo>

namespace tyke {
namespace {
TdmPublic *g_instance = nullptr;
}

TdmPublic::TdmPublic(QString mainFile, QString smsFile, MessageHandler onMessage)
    : m_mainFile(std::move(mainFile)), m_smsFile(std::move(smsFile)), m_onMessage(std::move(onMessage))
{
    g_instance = this;
}

TdmPublic::TdmPublic(std::unique_ptr<Database> mainDb, std::unique_ptr<Database> smsDb)
    : m_main(std::move(mainDb)), m_sms(std::move(smsDb))
{
    if (m_main)
        m_options = std::make_unique<TOptionStore>(*m_main);
    g_instance = this;
}

TdmPublic::~TdmPublic()
{
    if (g_instance == this)
        g_instance = nullptr;
}

TdmPublic *TdmPublic::instance() { return g_instance; }

bool TdmPublic::Connect(QString *error, OpenStatus *status)
{
    if (m_main)
        return true;
    std::unique_ptr<Connection> conn;
    switch (m_location.engine) {
    case DatabaseSettings::Engine::Postgres:
        conn = Connection::openServer(m_location.server, mainDatabaseDefinition(), status, error);
        break;
    case DatabaseSettings::Engine::Unknown:
        // Never the local file instead: this desk would work apart from the others.
        if (status)
            *status = OpenStatus::Failed;
        if (error)
            *error = m_location.engineText;
        return false;
    case DatabaseSettings::Engine::Sqlite:
        QDir().mkpath(QFileInfo(m_mainFile).absolutePath());
        conn = Connection::open(m_mainFile, mainDatabaseDefinition(), status, error);
        break;
    }
    if (!conn)
        return false;
    m_main = std::make_unique<Database>(std::move(conn), QStringLiteral("Tykeshot"), m_onMessage);
    m_options = std::make_unique<TOptionStore>(*m_main);
    // Other programs find the studio's file through "Source"; a server has none.
    if (!m_main->connection().isServer())
        ProductRegistry::writeSource(m_mainFile);
    // The SMS store is not needed to sign in; its module reports its own absence.
    // On a server it lives beside the studio, in a schema of its own (both have an
    // S_OptionInfo), so every desk sends from one queue with one account.
    std::unique_ptr<Connection> smsConn;
    if (m_main->connection().isServer()) {
        PgServer sms = m_location.server;
        sms.schema = pgSmsSchema();
        smsConn = Connection::openServer(sms, smsDatabaseDefinition());
    } else if (!m_smsFile.isEmpty()) {
        smsConn = Connection::open(m_smsFile, smsDatabaseDefinition());
    }
    if (smsConn)
        m_sms = std::make_unique<Database>(std::move(smsConn), QStringLiteral("Sindle"), m_onMessage);
    return true;
}

Database *TdmPublic::database(const QString &shortName)
{
    if (m_main && shortName.compare(m_main->shortName(), Qt::CaseInsensitive) == 0)
        return m_main.get();
    if (m_sms && shortName.compare(m_sms->shortName(), Qt::CaseInsensitive) == 0)
        return m_sms.get();
    return nullptr;
}

int TdmPublic::NextID(const QString &databaseName, const QString &table)
{
    Database *db = database(databaseName);
    return db ? db->NextID(table) : 0;
}

// The other open database is as live a file as the source itself, even before
// its log exists.
bool TdmPublic::backupMainTo(const QString &file)
{
    return m_main && !FileBackup::sameFile(file, m_smsFile) && m_main->connection().backupTo(file);
}

bool TdmPublic::backupSmsTo(const QString &file)
{
    return m_sms && !FileBackup::sameFile(file, m_mainFile) && m_sms->connection().backupTo(file);
}

} // namespace tyke
