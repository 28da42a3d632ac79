/*
 * Reads and writes gateway accounts through the SMS data module, with statements taken from the
 * string table under SmsSql/. The password is enciphered just before it goes into a statement and
 * deciphered only in load(); list() leaves it empty. An insert takes its id and commits within an
 * explicit transaction, while an update or a delete is a single batch.
 */
#include "sms/SmsAccounts.h"

#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "foundation/StoredTextCipher.h"
#include "resources/StringTable.h"
#include "sms/TSMSYFControl.h"
#include "sms/TdmSMS.h"

namespace tyke {

namespace {
QString q(const char *key) { return Str(QStringLiteral("SmsSql/") + QLatin1String(key)); }
} // namespace

QList<SmsAccount> SmsAccounts::list(bool *ok)
{
    QList<SmsAccount> out;
    ResultSet rs;
    const bool read = m_dm.OpenQuery(q("Accounts"), rs);
    if (ok)
        *ok = read;
    for (int r = 0; r < rs.rowCount(); ++r) {
        SmsAccount a;
        a.id = rs.integer(r, QStringLiteral("ID"));
        a.kind = int(rs.integer(r, QStringLiteral("SPID")));
        a.enterpriseCode = rs.text(r, QStringLiteral("Name"));
        a.userName = rs.text(r, QStringLiteral("UserName"));
        out << a;
    }
    return out;
}

bool SmsAccounts::load(qint64 id, SmsAccount *out)
{
    ResultSet rs;
    // Returns before touching *out, so a failed load leaves the caller's account as it was.
    if (!m_dm.OpenQuery(q("AccountEdit").arg(id), rs) || rs.isEmpty())
        return false;
    out->id = id;
    out->kind = int(rs.integer(0, QStringLiteral("SPID")));
    out->enterpriseCode = rs.text(0, QStringLiteral("Name"));
    out->userName = rs.text(0, QStringLiteral("UserName"));
    out->password = SecretFromStored(rs.text(0, QStringLiteral("Password")));
    return true;
}

bool SmsAccounts::save(SmsAccount &a)
{
    Database *db = m_dm.store();
    if (!db)
        return false;
    const QString password = sql::quote(EncipherText(a.password));
    // All values go in one arg call, which substitutes in a single pass, so a name containing %1
    // is not expanded by a later value.
    if (a.id > 0)
        return m_dm.ExecuteBatch(q("AccountUpdate").arg(QString::number(a.kind), sql::quote(a.enterpriseCode),
                                                       sql::quote(a.userName), password, QString::number(a.id)));
    // Opened before NextID so that the number is taken after the transaction starts; the early
    // returns below leave without a commit.
    Transaction tx(db->connection(), writeKind(db->connection()));
    const int id = db->NextID(QStringLiteral("U_Account"));
    if (id <= 0 || !tx.isActive())
        return false;
    if (!m_dm.ExecuteBatch(q("AccountInsert").arg(QString::number(a.kind), sql::quote(Database::NewGuid()), QString::number(id),
                                                  sql::quote(a.enterpriseCode), sql::quote(a.userName), password)))
        return false;
    if (!tx.commit())
        return false;
    // Set only after the commit, so after a failed insert the account still counts as new and can
    // be saved again.
    a.id = id;
    return true;
}

bool SmsAccounts::remove(qint64 id)
{
    return m_dm.ExecuteBatch(q("AccountDelete").arg(id));
}

// The enterprise code is not required, as caption() falls back to the user name.
QString SmsAccounts::missingField(const SmsAccount &a)
{
    if (!TSMSYFControl::IsSupportedKind(a.kind))
        return QStringLiteral("KindName");
    if (a.userName.trimmed().isEmpty())
        return QStringLiteral("UserName");
    if (a.password.isEmpty())
        return QStringLiteral("PasswordName");
    return QString();
}

} // namespace tyke
