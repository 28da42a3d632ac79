// What the staff editor decides without a window: login names unique, passwords
// stored as hashes and kept when the field is left alone, and right groups
// written only by those who may assign them.
#pragma once
#include <QString>

namespace tyke {

class Database;

class PersonnelRules {
public:
    // Whether another person already has the login name (compared as the database
    // compares text); ok is false after a read failure. An empty name is never taken.
    static bool loginTaken(Database &db, const QString &loginName, qint64 ownId, bool *ok);

    enum class PasswordAction {
        Keep,        // the field was left empty: the stored value stays as it is
        Store,       // stored holds the hash to write
        Mismatch,    // the confirmation differs
        HashFailed,  // the hash could not be made: nothing may be written
    };
    // typed and confirm as typed; blanks around them are ignored, as the login does.
    static PasswordAction passwordToStore(const QString &typed, const QString &confirm, QString *stored);
};

} // namespace tyke
