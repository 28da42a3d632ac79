// The operations a group can be granted (the modules of the main window) and the
// table rows the operation-group editor offers, with the tables each concerns.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace tyke {

struct OperationEntry {
    int number;
    QString name;       // as the rights editor shows it
    QStringList tables; // the tables whose lists the module opens
};

struct TableRightRow {
    QString caption;
    QStringList tables; // granted alike; a master with the detail tables its screens read
};

// Table rights as stored in TableWorks.
enum TableRightBit { RightRead = 1, RightNew = 2, RightEdit = 4, RightDelete = 8, RightExport = 16 };

class OperationCatalogue {
public:
    // Every operation the editor offers, ascending (0 and 8 are not offered).
    static const QList<OperationEntry> &operations();
    static const OperationEntry *find(int number);
    // The rows of the editor's table list, in the editor's order.
    static const QList<TableRightRow> &tableRows();
    // Operation 24: maintaining right groups and assigning them to people.
    static constexpr int kRightGroups = 24;
    // Operation 23: the department and staff page.
    static constexpr int kDepartmentPersonnel = 23;
};

} // namespace tyke
