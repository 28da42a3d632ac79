/*
 * Attaches to the main and SMS schemas a callback that writes their first rows. The callback acts
 * only when the version range it is given starts below 1 and reaches 1 or more; it then parses its
 * text files into one ContentScript and applies that to the connection. For the main database it
 * afterwards fills the built-in group's rights from the ids now in the catalogue tables, so the
 * files must go first. Errors are passed up as text and put on the connection at the end, because
 * the callback returns just a bool.
 */
#include "resources/StartingContent.h"

#include "engine/Connection.h"
#include "engine/SqlText.h"
#include "engine/StudioSchema.h"
#include "resources/ContentScript.h"

#include <QStringList>

namespace tyke {

namespace {

// The content files of a new main database, in the order they are written:
// the catalogue first, since the rights and lists below refer to its ids.
const char *const kMainFiles[] = {
    "tables.txt", "fields.txt", "relations.txt", "rights.txt", "options.txt",
    "datalists.txt", "regions.txt", "treeview.txt", "analyses.txt", "codes.txt",
    "starter.txt",
};

const char *const kSmsFiles[] = {
    "sms-options.txt",
};

// The files are parsed into one script before anything is applied, so a missing or malformed file
// is reported before this function has changed the database.
template <size_t N>
bool applyFiles(Connection &c, const char *const (&files)[N], QString *error)
{
    ContentScript script;
    for (const char *name : files) {
        const QString file = QString::fromLatin1(name);
        const QString text = ContentScript::resourceText(file);
        if (text.isEmpty()) {
            *error = QStringLiteral("missing starting content ") + file;
            return false;
        }
        if (!script.parse(text, file, error))
            return false;
    }
    return script.apply(c, error);
}

// ",a,b,c," from the first column of a statement's rows.
bool idList(Connection &c, const QString &sql, QStringList &ids)
{
    ResultSet rs;
    if (!c.select(sql, rs))
        return false;
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << QString::number(rs.integer(r, rs.columns().first()));
    return true;
}

QString framed(const QStringList &items)
{
    return items.isEmpty() ? QString() : QLatin1Char(',') + items.join(QLatin1Char(',')) + QLatin1Char(',');
}

// Built-in operation groups hold every table with every right (read, new, edit,
// delete, export = 31) and every relation, whatever the catalogue holds.
bool grantEverythingToBuiltInGroups(Connection &c, QString *error)
{
    QStringList tables, relations;
    if (!idList(c, QStringLiteral("SELECT ID FROM S_TableInfo ORDER BY ID"), tables)
        || !idList(c, QStringLiteral("SELECT ID FROM S_TableRelationInfo ORDER BY ID"), relations)) {
        *error = c.lastError().message;
        return false;
    }
    // One 31 per table keeps TableWorks as long as Tables, since readers pair them by position:
    // ids 3 and 5 give ",3,5," and ",31,31,".
    QStringList works;
    for (qsizetype i = 0; i < tables.size(); ++i)
        works << QStringLiteral("31");
    // The multi-argument arg() fills its markers in one pass, so a percent sign inside a quoted
    // value is not taken for a marker.
    const QString stmt = QStringLiteral("UPDATE S_WorkGroup SET Tables = %1, TableWorks = %2, TableRelations = %3 "
                                        "WHERE System <> 0 AND Name = %4")
                             .arg(sql::quote(framed(tables)), sql::quote(framed(works)),
                                  sql::quote(framed(relations)), sql::quote(QStringLiteral("系统管理员")));
    if (!c.executeNative(stmt)) {
        *error = c.lastError().message;
        return false;
    }
    return true;
}

bool mainContent(Connection &c, int fromVersion, int toVersion)
{
    QString error;
    // Going from 0 to 1 writes the content, going from 1 to 2 does not, so rows changed since are
    // not written again.
    if (fromVersion < 1 && toVersion >= 1) {
        if (!applyFiles(c, kMainFiles, &error) || !grantEverythingToBuiltInGroups(c, &error)) {
            c.restoreError(EngineError{0, error, QString(), QString()});
            return false;
        }
    }
    return true;
}

bool smsContent(Connection &c, int fromVersion, int toVersion)
{
    QString error;
    if (fromVersion < 1 && toVersion >= 1 && !applyFiles(c, kSmsFiles, &error)) {
        c.restoreError(EngineError{0, error, QString(), QString()});
        return false;
    }
    return true;
}

} // namespace

SchemaDefinition mainDatabaseDefinition()
{
    SchemaDefinition s = studioMainSchema();
    s.content = mainContent;
    return s;
}

SchemaDefinition smsDatabaseDefinition()
{
    SchemaDefinition s = studioSmsSchema();
    s.content = smsContent;
    return s;
}

} // namespace tyke
