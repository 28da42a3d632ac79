// Which workbench actions are offered where, and the statements of the folder
// actions; a message being sent is never moved by them.
#pragma once
#include "framework/GridColumn.h"
#include "framework/GridQuery.h"

#include <QList>
#include <QString>

namespace tyke {

struct SmsWorkbenchState {
    enum class Group { Messages, PhoneBook, Settings };
    Group group = Group::Messages;
    int accounts = 0;          // accounts in the tree
    int selectedNodes = 0;     // nodes selected in the tree
    int folder = 0;            // folder of the selected node, 0 for an account node
    int selectedRows = 0;      // rows selected in the list
};

class SmsWorkbenchRules {
public:
    // Whether the named action (actEditSMS, actReSend, ...) is offered in this state.
    static bool offered(const QString &action, const SmsWorkbenchState &s);
    static const QStringList &actionNames();

    // Delete in the deleted folder removes rows for good; elsewhere it moves them there.
    static QString deleteStatement(int folder, const QList<qint64> &ids);
    static QString resendStatement(const QList<qint64> &ids);
    // The list of a folder of an account; an account node (folder 0) lists nothing.
    static GridQuery folderQuery(qint64 accountId, int folder, const QString &condition);
    static QString folderCaption(int folder);
    // Widths and kinds of the folder list's columns (times with their minutes).
    static void adjustColumn(GridColumn &column);
    // The folders under every account, in the tree's order.
    static const QList<int> &folders();
};

} // namespace tyke
