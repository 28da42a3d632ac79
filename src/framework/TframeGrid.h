// The list frame of every page: a grid over the list model with the record
// actions (by rights), refresh, print, export, copy and the saved layout.
#pragma once
#include "framework/GridColumn.h"
#include "framework/GridQuery.h"
#include "framework/GridOutputRead.h"
#include "framework/GridSnapshot.h"

#include <functional>

#include <QWidget>
#include <memory>

class QAction;
class QChartView;
class QLabel;
class QListView;
class QStackedWidget;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QTreeView;
class QPrinter;
class QProgressBar;
class QTimer;
class QToolButton;

namespace tyke {

class FrameworkContext;
class GridFilterRow;
class GridListModel;
class GridNestedModel;

class TframeGrid : public QWidget {
    Q_OBJECT
public:
    explicit TframeGrid(FrameworkContext &context, QWidget *parent = nullptr);
    ~TframeGrid() override;

    void setKey(const QString &key);
    const QString &key() const { return m_key; }
    QString table() const;
    void setCondition(const QString &condition) { m_condition = condition; }
    const QString &condition() const { return m_condition; }
    void setCaption(const QString &caption) { m_caption = caption; }
    const QString &caption() const { return m_caption; }

    // Rebuild: columns and layout anew, then rows; otherwise rows only. The rows are
    // read off the window's thread; those on screen stay until the new ones arrive.
    void Refresh(bool rebuild);

    // A list of a statement of its own (today's reminders, message folders) instead of
    // the table's list: its columns come from the result and adjust may type and size
    // each of them, its layout is kept under layoutName, and the page offers its own
    // record actions.
    using ColumnAdjust = std::function<void(GridColumn &column)>;
    void setStatement(const GridQuery &query, const QString &layoutName, ColumnAdjust adjust = {});
    bool hasStatement() const { return m_hasStatement; }
    // Lists whose page has record actions of its own show no new, edit and delete.
    void setRecordActionsShown(bool shown) { m_recordActions = shown; }
    // The page opens the records of this list in an editor of its own (one that is
    // not a record editor), so new and edit are offered without a registered editor.
    void setOwnEditor(bool own) { m_ownEditor = own; updateActionState(); }
    // The rows chosen in the list, in row order.
    QList<int> selectedRows() const { return selectedRowNumbers(); }
    // The busy mark shows this long after a read began, if it is still going.
    static constexpr int kBusyMarkDelayMs = 400;
    bool isBusyMarkShown() const;
    // Shows the mark now, if a read is under way (it shows by itself after the delay).
    void showBusyMark();
    QString statusText() const;
    void ApplyRights();
    // Column captions from the catalogue again (after display names were changed).
    void applyCatalogueCaptions();

    // How the list is shown, from the option named after the table.
    enum class ViewKind { Table, Banded, Card, Chart };
    ViewKind viewKind() const { return m_viewKind; }
    static ViewKind viewKindOf(const QString &optionText);

    GridListModel *model() const { return m_model.get(); }
    QTableView *view() const { return m_view; }
    // The row of column filters; shown only when the table's "Filtering" option is on.
    GridFilterRow *filterRow() const { return m_filterRow; }
    bool isFiltering() const { return m_filtering; }
    // Keys naming a detail table show the master rows as a tree whose rows open
    // onto their detail rows; selection and focus are those of view().
    bool isNested() const { return m_nestedShown; }
    QTreeView *nestedView() const { return m_tree; }
    GridNestedModel *nestedModel() const { return m_nested; }
    QList<qint64> selectedKeys() const;
    qint64 focusedKey() const;
    QVariant focusedValue(const QString &field) const;

    // The visible columns and the chosen rows (selected, or all). Rows not held in
    // memory are read off the window's thread behind a progress dialog that can
    // cancel; readSnapshot says whether all arrived.
    GridSnapshot snapshot(bool allRows);
    bool readSnapshot(bool allRows, GridSnapshot *out, bool *cancelled = nullptr);
    bool exportTo(const QString &file, bool allRows, QString *error = nullptr);
    void printTo(QPrinter *printer, bool allRows);
    QString copyText() const;

    QString layoutFile() const;
    bool saveLayout();
    void resetLayout();

    QAction *actNew = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDel = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actPrint = nullptr;
    QAction *actExcel = nullptr;
    QAction *actCopy = nullptr;
    QAction *actSaveLayout = nullptr;
    QAction *actResetLayout = nullptr;

signals:
    // Operation 1 (add) or 4 (edit) asked by the user.
    void recordRequested(int operation);
    void selectionChanged();
    void recordsDeleted();

private:
    GridSnapshot snapshotColumns(QStringList *fields) const;
    bool rowsAtHand(bool allRows, const QList<int> &rows) const;
    GridOutputRead outputPlan(bool allRows, const QList<int> &rows, const QStringList &fields) const;
    bool runOutputRead(const GridOutputRead &plan, GridOutputRead::Result *result,
                       const std::function<bool(GridOutputRead::Result &)> &finishOffThread = {});
    void buildColumns();
    void onFirstScreen();
    void onBusyChanged(bool busy);
    void updateStatus();
    void applyViewKind();
    void rebuildChart();
    QList<int> selectedRowNumbers() const;
    void applyColumnsToView();
    void buildNestedView();
    void syncTreeSelection();
    void updateActionState();
    void onDelete();
    void onExcel();
    void onPrint();
    void onCopy();
    bool askAllRows(bool *all);

    FrameworkContext &m_ctx;
    QString m_key;
    QString m_condition;
    QString m_caption;
    bool m_hasStatement = false;
    bool m_recordActions = true;
    bool m_ownEditor = false;
    GridQuery m_statement;
    QString m_statementLayout;
    ColumnAdjust m_statementAdjust;
    std::unique_ptr<GridListModel> m_model;
    QTableView *m_view = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_band = nullptr;
    GridFilterRow *m_filterRow = nullptr;
    GridNestedModel *m_nested = nullptr;
    QTreeView *m_tree = nullptr;
    bool m_nestedShown = false;
    bool m_syncing = false;
    bool m_filtering = false;
    QListView *m_cards = nullptr;
    QChartView *m_chart = nullptr;
    ViewKind m_viewKind = ViewKind::Table;
    QHBoxLayout *m_buttons = nullptr;
    QPushButton *m_btnNew = nullptr;
    QPushButton *m_btnEdit = nullptr;
    QPushButton *m_btnDel = nullptr;
    bool m_built = false;
    bool m_rebuildPending = false;
    bool m_captionsPending = false; // display names changed before the columns were built
    QProgressBar *m_busyBar = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_btnStop = nullptr;
    QTimer *m_busyDelay = nullptr;
    qint64 m_rowsRead = 0;
};

} // namespace tyke
