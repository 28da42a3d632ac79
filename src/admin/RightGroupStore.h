// Reading and writing the right groups: operation groups with their table rights
// and relations, query groups with their people. Built-in groups are never
// changed or deleted; every save is one transaction.
#pragma once
#include "rights/RightGroupEdit.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tyke {

class Database;

enum class RightGroupKind { Work = 1, Query = 2 };

struct WorkGroupData {
    qint64 id = 0; // 0 for a new group
    QString name;
    QString remark;
    QList<int> operations;
    QList<TableRightChecks> rows; // parallel to OperationCatalogue::tableRows()
};

struct QueryGroupData {
    qint64 id = 0;
    QString name;
    QString remark;
    QString people = QStringLiteral(","); // ",4,9,"
};

class RightGroupStore {
public:
    enum class Result { Done, BuiltIn, Failed };

    // S_TableInfo ids by lower-cased table name (read from the table itself: the
    // editor must see every table, whatever its own person may read).
    static QHash<QString, qint64> tableIds(Database &db, bool *ok = nullptr);
    static bool loadWorkGroup(Database &db, qint64 id, WorkGroupData *out);
    static bool loadQueryGroup(Database &db, qint64 id, QueryGroupData *out);
    // The relations whose detail table begins with a permitted table's name: ",3,7,".
    static QString tableRelations(Database &db, const QString &tables, bool *ok);

    // New groups get their id here (data.id is set).
    static Result saveWorkGroup(Database &db, WorkGroupData &data);
    static Result saveQueryGroup(Database &db, QueryGroupData &data);
    static Result deleteGroup(Database &db, RightGroupKind kind, qint64 id);
    static QString tableOf(RightGroupKind kind);
};

} // namespace tyke
