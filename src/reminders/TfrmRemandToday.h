// Today's reminders: the eleven kinds on the left with their windows of days, the
// members or orders of the chosen kind on the right, to print, export or text.
#pragma once
#include "framework/TfrmPage.h"
#include "reminders/RemindToday.h"

#include <functional>

class QAction;
class QLabel;
class QTreeWidget;

namespace tyke {

class TframeFastQuery;
class TframeGrid;

class TfrmRemandToday : public TfrmPage {
    Q_OBJECT
public:
    explicit TfrmRemandToday(FrameworkContext &context, QWidget *parent = nullptr);

    QTreeWidget *tvRemind = nullptr;
    TframeFastQuery *fastQuery = nullptr;
    TframeGrid *grid = nullptr;
    QAction *actSetRemind = nullptr;
    QAction *actSMS = nullptr;
    QAction *actPrint = nullptr;
    QAction *actExcel = nullptr;
    QAction *actRefresh = nullptr;

    // Opens the compose window with a caption and the recipients ("n1,n2,"); set by
    // the program (the SMS screens sit above this page).
    std::function<void(const QString &caption, const QString &numbers)> composeSms;
    // Edits the windows of days; true when they were saved. Default: the options dialog.
    std::function<bool(QWidget *parent)> editWindows;

    // Fills the tree from the options and selects the first node, which loads the list.
    void BuildTree();
    const QList<RemindNode> &nodes() const { return m_nodes; }
    int currentNode() const;
    void selectNode(int index);
    // Reads the list of the chosen node again (the node's window from today's date).
    void loadGrid();
    // The mobile numbers of the chosen rows (all rows when none is chosen), each
    // followed by ","; rows without one are skipped.
    QString smsRecipients();
    // Extra condition of the page, emptied whenever the node changes.
    QString extraCondition;

private:
    void sendSms();
    void updateActions();
    QString mobileColumn() const;

    QLabel *m_queryLabel = nullptr;
    QList<RemindNode> m_nodes;
    QString m_boundTable;
    bool m_building = false;
};

} // namespace tyke
