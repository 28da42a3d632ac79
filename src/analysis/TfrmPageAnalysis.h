// An analysis page: the tree of the page's stored analyses on the left; on the
// right the filters, the result grid with its footers and the chart. The chosen
// analysis runs its stored statement, or the page composes one from its id.
#pragma once
#include "analysis/AnalysisDefinition.h"
#include "analysis/AnalysisFooters.h"
#include "analysis/AnalysisResult.h"
#include "analysis/AnalysisStatement.h"
#include "analysis/AnalysisStore.h"
#include "framework/GridSnapshot.h"
#include "framework/TfrmPage.h"

#include <QHash>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QSplitter;
class QTableView;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tyke {

class AnalysisChart;
class AnalysisFilterBar;
class AnalysisFooterBar;
class AnalysisGroupModel;
class AnalysisResultModel;
class AnalysisRunner;

class TfrmPageAnalysis : public TfrmPage {
    Q_OBJECT
public:
    // module: the S_Analysis rows of this page ("MemberAnalysis"); caption: the
    // page's name, shown on the tree's root.
    TfrmPageAnalysis(FrameworkContext &context, QString module, QString caption, QWidget *parent = nullptr);
    ~TfrmPageAnalysis() override;

    // Fills the tree and runs the (empty) first analysis. Called once after construction.
    void open();

    const QString &module() const { return m_module; }
    // The analysis the page works with (the root's copy of the selected analysis).
    const AnalysisDefinition &current() const { return m_current; }
    bool hasSelectedAnalysis() const { return m_selectedId > 0; }
    qint64 selectedId() const { return m_selectedId; }
    // Selects an analysis of the tree by id (loading the children it sits under).
    bool selectAnalysis(qint64 id);
    QTreeWidgetItem *itemOf(qint64 id) const;

    void RunAnalysis(bool rebuild, bool initial = false);
    QString ComposeAnalysisWhere();
    // Blocks until the running analysis has been shown (tests, gallery, closing).
    void waitForRun();
    bool isRunning() const;
    const AnalysisResult &lastResult() const { return m_lastResult; }
    // The statement last run (what a saved copy keeps).
    const QString &lastStatement() const { return m_lastResult.statement; }

    // The grid's visible columns and rows (all, or the selected ones).
    GridSnapshot snapshot(bool allRows) const;
    QStringList footerTexts() const;
    bool exportTo(const QString &file, bool allRows, QString *error = nullptr) const;

    // Save-as and rename end when the name edit ends; tests end them directly.
    QTreeWidgetItem *beginSaveAs();
    void commitNameEdit(QTreeWidgetItem *item, const QString &name);
    bool deleteSelected(bool ask = true);
    void chooseChartKind(int kind);

    QTreeWidget *tlTree = nullptr;
    AnalysisFilterBar *filters = nullptr;
    QTableView *grid = nullptr;
    QTreeView *groupedGrid = nullptr;
    QComboBox *cmbGroupBy = nullptr;
    AnalysisChart *chartView = nullptr;
    QLabel *lblStatus = nullptr;
    QToolBar *toolBar = nullptr;

    QAction *actAnalysis = nullptr;
    QAction *actChartKind[8] = {};
    QAction *actSaveChart = nullptr;
    QAction *actBmp = nullptr;
    QAction *actClipboard = nullptr;
    QAction *actExcel = nullptr;
    QAction *actPrint = nullptr;
    QAction *actCopy = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actRename = nullptr;
    QAction *actDel = nullptr;
    QAction *actSaveAs = nullptr;

    AnalysisResultModel *resultModel() const { return m_model; }
    AnalysisRunner *runner() const { return m_runner; }

signals:
    // After a run's rows (or its failure) were shown.
    void analysisShown();

protected:
    // The page's overridable steps, in the order the page calls them.
    virtual void SetCaptions();
    virtual void BuildDateFields();
    virtual void BuildFastQueryTables();
    virtual void BuildExtraFilters() {}
    virtual void LoadAnalysisChildren(QTreeWidgetItem *node);
    virtual void BuildChart();
    // The statement of an analysis without a stored one; initial: the page's first run.
    virtual AnalysisStatement BuildStatement(bool initial);
    virtual void AfterSelect() {}
    virtual void AfterGridLoad() {}

    // The footers of the grid (and of its groups); the group-by choice.
    void setFooters(const QList<FooterEntry> &entries);
    void showGroupBy(bool shown);
    bool eventFilter(QObject *watched, QEvent *event) override;

    AnalysisStore m_store;

private:
    enum class Area { Tree, Grid, Chart };
    void buildActions();
    void buildLayout();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const AnalysisDefinition &d, bool withPlaceholder);
    void expandNode(QTreeWidgetItem *node);
    void onCurrentItemChanged(QTreeWidgetItem *item);
    void onFinished(int run, const AnalysisResult &result);
    void showResult(const AnalysisResult &result);
    void updateActions();
    void updateFooters();
    // Reads the chart's points off the window's thread, then draws them.
    void drawChart(int kind, bool threeD);
    void applyGrouping();
    void reloadChildren(QTreeWidgetItem *node);
    void onExcel();
    void onPrint();
    void onCopy();
    void onBmp();
    bool askAllRows(bool *all);
    QList<int> selectedRows() const;
    bool restrictedScope() const;

    QString m_module;
    QString m_caption;
    QTreeWidgetItem *m_root = nullptr;
    QHash<qint64, AnalysisDefinition> m_defs;
    AnalysisDefinition m_current;
    qint64 m_selectedId = 0;
    bool m_loadingChildren = false;
    bool m_rebuildPending = false;
    int m_run = 0;
    Area m_lastArea = Area::Tree;
    AnalysisResult m_lastResult;
    QList<FooterEntry> m_footers;
    QTreeWidgetItem *m_pendingCopy = nullptr;
    QString m_nameBeforeEdit;

    AnalysisRunner *m_runner = nullptr;
    AnalysisResultModel *m_model = nullptr;
    AnalysisGroupModel *m_groups = nullptr;
    AnalysisFooterBar *m_footerBar = nullptr;
    QWidget *m_gridPanel = nullptr;
    QWidget *m_groupRow = nullptr;
    QSplitter *m_split = nullptr;
    QActionGroup *m_kindGroup = nullptr;
};

} // namespace tyke
