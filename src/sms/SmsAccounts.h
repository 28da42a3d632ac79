// Gateway accounts in the message database: listed, read with the password
// deciphered, written with it enciphered, removed (their messages stay).
#pragma once
#include <QList>
#include <QString>

namespace tyke {

class TdmSMS;

struct SmsAccount {
    qint64 id = 0;
    int kind = 0;            // SPID
    QString enterpriseCode;  // Name
    QString userName;
    QString password;        // plain, in memory only
    // The tree's caption: the enterprise code, or the user name without one.
    QString caption() const { return enterpriseCode.isEmpty() ? userName : enterpriseCode; }
};

class SmsAccounts {
public:
    explicit SmsAccounts(TdmSMS &dm) : m_dm(dm) {}

    // Active accounts in id order (passwords not read). ok false after a read failure.
    QList<SmsAccount> list(bool *ok = nullptr);
    // One account with its password; false when it cannot be read or is gone.
    bool load(qint64 id, SmsAccount *out);
    // Inserts (id 0) or updates the account; the new id is written back. The password
    // is stored enciphered.
    bool save(SmsAccount &account);
    bool remove(qint64 id);

    // The text key of the first required field left empty ("KindName", "UserName", "PasswordName"), or "".
    static QString missingField(const SmsAccount &account);

private:
    TdmSMS &m_dm;
};

} // namespace tyke
