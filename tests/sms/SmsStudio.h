// A message store on a file of its own, the studio database beside it, the data
// module over both and a gateway of our own, for the store and workbench tests.
#pragma once
#include "TestGateway.h"

#include "engine/Database.h"
#include "foundation/StoredTextCipher.h"
#include "resources/StartingContent.h"
#include "sms/TdmSMS.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tyke::test {

struct SmsStudio {
    QTemporaryDir dir;
    TestDatabase main;
    TestGateway gateway;
    std::unique_ptr<Database> sms;
    std::unique_ptr<TdmSMS> dm;
    QStringList messages;

    SmsStudio()
    {
        main.conn().clock().setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
        open();
        setSetting("GatewayAddress", gateway.address());
        dm->LoadSettings();
    }

    QString file() const { return dir.filePath(QStringLiteral("Sindle.db")); }

    void open()
    {
        QString error;
        auto c = Connection::open(file(), smsDatabaseDefinition(), nullptr, &error);
        ASSERT_TRUE(c) << error.toStdString();
        sms = std::make_unique<Database>(std::move(c), QStringLiteral("Sindle"), [this](const QString &m) { messages << m; });
        dm = std::make_unique<TdmSMS>(sms.get(), &main.db(), 1);
        dm->onMessage = [this](const QString &m) { messages << m; };
        dm->gateway().setTimeout(3000);
        ASSERT_TRUE(dm->ConnectStore());
    }

    // The program ends without settling what it sent: the module and its file go.
    void crash()
    {
        dm.reset();
        sms.reset();
    }
    void reopen()
    {
        crash();
        open();
    }

    void setClock(const QDateTime &t) { main.conn().clock().setFixed(t); }
    void setSetting(const char *key, const QString &value)
    {
        ASSERT_TRUE(dm->SetSetting(QString::fromLatin1(key), value));
    }
    void addAccount(qint64 id, int spid = 1, const QString &code = QStringLiteral("E001"))
    {
        exec(QStringLiteral("INSERT INTO U_Account (ID, MsgID, SPID, GUID, Name, UserName, [Password], Closed) "
                            "VALUES (%1, 1, %2, 'g', '%3', 'studio', '%4', 0)")
                 .arg(id)
                 .arg(spid)
                 .arg(code, EncipherText(QStringLiteral("secret"))));
    }
    void exec(const QString &sql)
    {
        ASSERT_TRUE(sms->connection().execute(sql)) << sql.toStdString() << " : " << sms->connection().lastError().message.toStdString();
    }
    ResultSet rows(const QString &sql)
    {
        ResultSet rs;
        EXPECT_TRUE(sms->connection().select(sql, rs)) << sql.toStdString();
        return rs;
    }
    // Rows of the store in id order: "folder|mobile|message|state".
    QStringList store()
    {
        QStringList out;
        const ResultSet rs = rows(QStringLiteral("SELECT TypeID, Mobile, Message, State FROM U_SMS ORDER BY ID"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringLiteral("%1|%2|%3|%4").arg(rs.text(r, QStringLiteral("TypeID")), rs.text(r, QStringLiteral("Mobile")),
                                                    rs.text(r, QStringLiteral("Message")), rs.text(r, QStringLiteral("State")));
        return out;
    }
    // Starts a run and waits for its end.
    bool runSender(qint64 account = 0)
    {
        if (dm->SendPending(account) != TdmSMS::RunStart::Started)
            return false;
        return waitUntil([this] { return !dm->isSending(); }, 20000);
    }
};

} // namespace tyke::test
