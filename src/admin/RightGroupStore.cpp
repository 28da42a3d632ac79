/*
 * Loads, saves and deletes the two kinds of right group, each kind in its own table. A save or
 * delete opens a write transaction, refuses built-in groups, builds one statement from a string
 * table template and commits. Saving a work group also derives the table rights from the checked
 * operations, and the relations from those tables, so these steps must keep their order. The
 * caller's data changes only after a successful commit.
 */
#include "admin/RightGroupStore.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "engine/WriteTransaction.h"
#include "resources/StringTable.h"
#include "rights/RightGroupText.h"

#include <QSet>
#include <algorithm>

namespace tyke {

namespace {
QString r(const char *key) { return Str(QStringLiteral("RightEdit/") + QLatin1String(key)); }

// Built-in groups stay as delivered; read inside the save's own transaction.
bool isBuiltIn(Database &db, RightGroupKind kind, qint64 id, bool *ok)
{
    // False has two meanings: the group is not built in, or the read failed. The caller must look
    // at ok to tell them apart. A group with no row counts as not built in, with ok true.
    ResultSet rs;
    *ok = db.OpenQuery(r("SystemSql").arg(RightGroupStore::tableOf(kind)).arg(id), rs);
    return *ok && !rs.isEmpty() && rs.integer(0, QStringLiteral("System")) != 0;
}
} // namespace

QString RightGroupStore::tableOf(RightGroupKind kind)
{
    return kind == RightGroupKind::Work ? QStringLiteral("S_WorkGroup") : QStringLiteral("S_QueryGroup");
}

QHash<QString, qint64> RightGroupStore::tableIds(Database &db, bool *ok)
{
    QHash<QString, qint64> ids;
    ResultSet rs;
    const bool read = db.OpenQuery(r("TableIdsSql"), rs);
    if (ok)
        *ok = read;
    // After a failed read the loop is skipped and the map stays empty, so a caller that needs to
    // tell failure from an empty table must pass ok.
    for (int i = 0; read && i < rs.rowCount(); ++i)
        ids.insert(rs.text(i, QStringLiteral("TableName")).toLower(), rs.integer(i, QStringLiteral("ID")));
    return ids;
}

bool RightGroupStore::loadWorkGroup(Database &db, qint64 id, WorkGroupData *out)
{
    ResultSet rs, names;
    bool ok = false;
    const QHash<QString, qint64> ids = tableIds(db, &ok);
    // Every read is checked before the first write to out, so a failed load leaves the caller's
    // data as it was. A missing name row is no failure: the group then loads with an empty name
    // and remark.
    if (!ok || !db.OpenQuery(r("WorkLoadSql").arg(id), rs) || !db.OpenQuery(r("WorkNameSql").arg(id), names)
        || rs.isEmpty())
        return false;
    out->id = id;
    out->name = names.isEmpty() ? QString() : names.text(0, QStringLiteral("Name"));
    out->remark = names.isEmpty() ? QString() : names.text(0, QStringLiteral("Remark"));
    out->operations = RightGroupEdit::checkedOperations(rs.text(0, QStringLiteral("WorkGroup"))).values();
    // The set has no fixed order; sorting gives the same list for the same group each time.
    std::sort(out->operations.begin(), out->operations.end());
    out->rows = RightGroupEdit::rowChecks(rs.text(0, QStringLiteral("Tables")), rs.text(0, QStringLiteral("TableWorks")), ids);
    return true;
}

bool RightGroupStore::loadQueryGroup(Database &db, qint64 id, QueryGroupData *out)
{
    ResultSet rs;
    if (!db.OpenQuery(r("QueryLoadSql").arg(id), rs) || rs.isEmpty())
        return false;
    out->id = id;
    out->name = rs.text(0, QStringLiteral("Name"));
    out->remark = rs.text(0, QStringLiteral("Remark"));
    const QString list = rs.text(0, QStringLiteral("QueryGroup"));
    // A text that is not a comma-framed id list is replaced by ",", which means nobody.
    out->people = sql::isCommaFramedIdList(list) ? list : QStringLiteral(",");
    return true;
}

QString RightGroupStore::tableRelations(Database &db, const QString &tables, bool *ok)
{
    ResultSet rs;
    *ok = db.OpenQuery(r("RelationsSql").arg(sql::quote(tables)), rs);
    QList<qint64> ids;
    for (int i = 0; *ok && i < rs.rowCount(); ++i) {
        const qint64 id = rs.value(i, 0).toLongLong();
        // Keeps the first occurrence of each id in query order: 3, 7, 3 becomes 3, 7.
        if (!ids.contains(id))
            ids << id;
    }
    return RightGroupText::FrameIds(ids);
}

RightGroupStore::Result RightGroupStore::saveWorkGroup(Database &db, WorkGroupData &data)
{
    // Opened before the built-in check, so that the check and the write belong to the same
    // transaction. The early returns below leave without a commit.
    Transaction tx(db.connection(), writeKind(db.connection()));
    if (!tx.isActive())
        return Result::Failed;
    bool ok = true;
    // A set System flag gives BuiltIn; a failed read makes isBuiltIn false and ok false, which
    // gives Failed; a flag of 0 lets the save go on. New groups skip the check, as they have no
    // row yet.
    if (data.id > 0 && (isBuiltIn(db, RightGroupKind::Work, data.id, &ok) || !ok))
        return ok ? Result::BuiltIn : Result::Failed;
    // Whatever a checked module lists must be readable.
    QList<TableRightChecks> rows = data.rows;
    // Rows are matched to the catalogue by position, so a short list is filled with unchecked
    // entries before it is indexed below: 3 rows against a catalogue of 5 get 2 more. This works
    // on a copy, which keeps data unchanged if the save fails.
    while (rows.size() < OperationCatalogue::tableRows().size())
        rows << TableRightChecks{};
    QSet<int> ops(data.operations.begin(), data.operations.end());
    // Read rights are only added here; a right already checked is not taken away.
    for (int row : RightGroupEdit::rowsReadByOperations(ops))
        rows[row].read = true;
    const QHash<QString, qint64> ids = tableIds(db, &ok);
    if (!ok)
        return Result::Failed;
    const TableRightTexts texts = RightGroupEdit::tableTexts(rows, ids);
    // Relations follow from the table list just built, including the tables added through
    // operations, so this cannot run earlier.
    const QString relations = tableRelations(db, texts.tables, &ok);
    if (!ok)
        return Result::Failed;
    const QString workGroup = RightGroupEdit::workGroupText(data.operations);
    qint64 id = data.id;
    QString statement;
    if (id <= 0) {
        // The id is drawn inside the transaction, and zero or less means none could be had.
        id = db.NextID(QStringLiteral("S_WorkGroup"));
        if (id <= 0)
            return Result::Failed;
        statement = r("WorkInsert").arg(QString::number(id), sql::quote(data.name), sql::quote(workGroup),
                                        sql::quote(texts.tables), sql::quote(texts.tableWorks), sql::quote(relations),
                                        sql::quote(data.remark));
    } else {
        statement = r("WorkUpdate").arg(sql::quote(data.name), sql::quote(workGroup), sql::quote(texts.tables),
                                        sql::quote(texts.tableWorks), sql::quote(relations), sql::quote(data.remark),
                                        QString::number(id));
    }
    // A failed statement skips the commit.
    if (!db.ExecuteSql(statement) || !tx.commit())
        return Result::Failed;
    // Set only now: after a failed insert data.id is still 0, so a retry inserts again instead of
    // updating a row that does not exist. The rows go back too, so that the caller sees the read
    // rights that were added.
    data.id = id;
    data.rows = rows;
    return Result::Done;
}

// Follows the same steps as saveWorkGroup but derives nothing: the people list is written as it
// stands in data, so the caller must supply it already framed by commas.
RightGroupStore::Result RightGroupStore::saveQueryGroup(Database &db, QueryGroupData &data)
{
    Transaction tx(db.connection(), writeKind(db.connection()));
    if (!tx.isActive())
        return Result::Failed;
    bool ok = true;
    if (data.id > 0 && (isBuiltIn(db, RightGroupKind::Query, data.id, &ok) || !ok))
        return ok ? Result::BuiltIn : Result::Failed;
    qint64 id = data.id;
    QString statement;
    if (id <= 0) {
        id = db.NextID(QStringLiteral("S_QueryGroup"));
        if (id <= 0)
            return Result::Failed;
        statement = r("QueryInsert").arg(QString::number(id), sql::quote(data.name), sql::quote(data.people),
                                         sql::quote(data.remark));
    } else {
        statement = r("QueryUpdate").arg(sql::quote(data.name), sql::quote(data.people), sql::quote(data.remark),
                                         QString::number(id));
    }
    if (!db.ExecuteSql(statement) || !tx.commit())
        return Result::Failed;
    data.id = id;
    return Result::Done;
}

RightGroupStore::Result RightGroupStore::deleteGroup(Database &db, RightGroupKind kind, qint64 id)
{
    Transaction tx(db.connection(), writeKind(db.connection()));
    if (!tx.isActive())
        return Result::Failed;
    bool ok = true;
    // Unlike the saves, this asks for any id, as there is no new group to let through.
    if (isBuiltIn(db, kind, id, &ok) || !ok)
        return ok ? Result::BuiltIn : Result::Failed;
    if (!db.ExecuteSql(r("DeleteSql").arg(tableOf(kind)).arg(id)) || !tx.commit())
        return Result::Failed;
    return Result::Done;
}

} // namespace tyke
