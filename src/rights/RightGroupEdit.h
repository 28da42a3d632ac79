// What the right-group editors write: the texts of S_WorkGroup and S_QueryGroup
// built from what was checked, comma-framed id lists edited exactly, and who may
// change whose groups. No widgets.
#pragma once
#include "rights/OperationCatalogue.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace tyke {

class TRightControl;

// One row of the table list with its five checks.
struct TableRightChecks {
    bool read = false, add = false, edit = false, remove = false, exportRows = false;
    // The stored value: read is forced on when any other right is set.
    int value() const;
    static TableRightChecks fromValue(qint64 value);
};

// The three table texts of an operation group.
struct TableRightTexts {
    QString tables;     // ",7,13,14,"
    QString tableWorks; // ",1,31,31,", parallel to tables
};

class RightGroupEdit {
public:
    // ",0," + the checked operations ascending + ",50,": 1 and 7 -> ",0,1,7,50,".
    static QString workGroupText(const QList<int> &checkedOperations);
    // Operation numbers the stored text grants (0 and the closing 50 left out).
    static QSet<int> checkedOperations(const QString &workGroup);

    // rows parallel to OperationCatalogue::tableRows(); tableIds: S_TableInfo ids by
    // table name (lower case). Rows with nothing checked are left out; a row with
    // several tables lists each of them with the same value.
    static TableRightTexts tableTexts(const QList<TableRightChecks> &rows, const QHash<QString, qint64> &tableIds);
    // The checks of each row from stored texts (the first table of a row that is listed decides).
    static QList<TableRightChecks> rowChecks(const QString &tables, const QString &tableWorks,
                                             const QHash<QString, qint64> &tableIds);
    // Rows whose tables a checked operation concerns: they must at least be readable.
    static QList<int> rowsReadByOperations(const QSet<int> &operations);

    // ",11,1," + 5 -> ",11,1,5,"; an id already listed is not repeated. An empty list is ",".
    static QString addId(const QString &framed, qint64 id);
    // Removes exactly the id: ",11,1," - 1 -> ",11,"; never a neighbour that contains its digits.
    static QString removeId(const QString &framed, qint64 id);
    static bool containsId(const QString &framed, qint64 id);

    // Whether the signed-in person may change anyone's right groups: with rights on,
    // only holders of the right-groups operation; staff editing alone is not enough.
    static bool mayAssignGroups(const TRightControl *rights, bool useRight);
};

} // namespace tyke
