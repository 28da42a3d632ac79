/*
 * Puts a department tree beside the staff grid and filters the grid by the selected departments.
 * The root stands for the company and carries id 0, which staffFilter() reads as all staff. Levels
 * are read on demand: a placeholder child makes a node expandable, and expandNode() swaps it for
 * the real children. A selection change updates the actions and refreshes the grid, with
 * m_loadingTree holding the refresh back while the tree is rebuilt. Department edits and deletions
 * end in reloadTree(), while a company edit only renames the root.
 */
#include "admin/TfrmDepartmentPersonnel.h"

#include "admin/DepartmentStatements.h"
#include "admin/TfrmCompanyEdit.h"
#include "admin/TfrmDepartmentEdit.h"
#include "admin/TfrmPersonnelEdit.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeGrid.h"
#include "resources/StringTable.h"
#include "rights/OperationCatalogue.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString d(const char *key) { return Str(QStringLiteral("DepartmentPersonnel/") + QLatin1String(key)); }
const QString kDepartment = QStringLiteral("U_Department");
constexpr int kIdRole = Qt::UserRole;
// A separate role marks placeholders, because their id role is unset and would read as 0, the same
// as the root.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

// The staff editor is known before the list asks whether it may add and edit.
QString personnelTable()
{
    TfrmPersonnelEdit::Register();
    return QStringLiteral("U_Personnel");
}

void addPlaceholder(QTreeWidgetItem *node)
{
    auto *p = new QTreeWidgetItem(node, QStringList{QStringLiteral("-")});
    p->setData(0, kPlaceholderRole, true);
    // Without flags the placeholder cannot be selected, so it does not reach the filter or the
    // actions.
    p->setFlags(Qt::NoItemFlags);
}

bool isPlaceholder(const QTreeWidgetItem *node) { return node && node->data(0, kPlaceholderRole).toBool(); }
qint64 nodeId(const QTreeWidgetItem *node) { return node ? node->data(0, kIdRole).toLongLong() : 0; }
} // namespace

// personnelTable() is evaluated as a base class argument, so the staff editor is registered before
// TfrmPageGrid is constructed.
TfrmDepartmentPersonnel::TfrmDepartmentPersonnel(FrameworkContext &context, QWidget *parent)
    : TfrmPageGrid(context, personnelTable(), parent)
{
    // Takes the grid out of the layout without deleting it; adding it to the splitter further down
    // gives it its new parent.
    m_layout->removeWidget(m_master);
    auto *outer = new QSplitter(Qt::Horizontal, this);
    m_treePane = new QWidget(outer);
    auto *tl = new QVBoxLayout(m_treePane);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto *tools = new QToolBar(m_treePane);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlTree = new QTreeWidget(m_treePane);
    tlTree->setHeaderHidden(true);
    tlTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tlTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    tl->addWidget(tools);
    tl->addWidget(tlTree, 1);
    outer->addWidget(m_treePane);
    outer->addWidget(m_master);
    outer->setStretchFactor(0, 0);
    outer->setStretchFactor(1, 1);
    m_treePane->setMinimumWidth(300);
    outer->setCollapsible(0, false);
    outer->setSizes({300, 900});
    m_layout->addWidget(outer, 1);

    actNewSibling = new QAction(d("NewSibling"), this);
    actNewChild = new QAction(d("NewChild"), this);
    actEditNode = new QAction(d("Edit"), this);
    actDeleteNode = new QAction(d("Delete"), this);
    actRefreshTree = new QAction(d("Refresh"), this);
    for (QAction *a : {actNewSibling, actNewChild, actEditNode, actDeleteNode, actRefreshTree}) {
        tlTree->addAction(a);
        // Refresh is offered in the context menu only; the other actions are in the toolbar too.
        if (a != actRefreshTree)
            tools->addAction(a);
    }
    connect(actNewSibling, &QAction::triggered, this, [this] { openDepartmentEditor(TfrmDepartmentEdit::NewSibling); });
    connect(actNewChild, &QAction::triggered, this, [this] { openDepartmentEditor(TfrmDepartmentEdit::NewChild); });
    connect(actEditNode, &QAction::triggered, this, &TfrmDepartmentPersonnel::editNode);
    connect(actDeleteNode, &QAction::triggered, this, &TfrmDepartmentPersonnel::deleteDepartments);
    connect(actRefreshTree, &QAction::triggered, this, &TfrmDepartmentPersonnel::reloadTree);
    // Rights on the departments decide which tree actions exist.
    actNewSibling->setVisible(m_ctx.hasTableRight(kDepartment, 0));
    actNewChild->setVisible(m_ctx.hasTableRight(kDepartment, 0));
    actEditNode->setVisible(m_ctx.hasTableRight(kDepartment, 1));
    actDeleteNode->setVisible(m_ctx.hasTableRight(kDepartment, 2));

    connect(tlTree, &QTreeWidget::itemExpanded, this, &TfrmDepartmentPersonnel::expandNode);
    connect(tlTree, &QTreeWidget::itemSelectionChanged, this, &TfrmDepartmentPersonnel::treeSelectionChanged);
    connect(tlTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        // Both tests are needed: one for the right, the other for a selection that can be edited.
        if (it && !isPlaceholder(it) && actEditNode->isVisible() && actEditNode->isEnabled())
            editNode();
    });

    // Runs after the signals are connected, because expanding the root relies on expandNode() to
    // load the first level. PageCondition() and AddContext() read the tree, so it is built before
    // the final refresh.
    reloadTree();
    Refresh(true);
}

void TfrmDepartmentPersonnel::reloadTree()
{
    // Clearing and selecting fire itemSelectionChanged; the flag turns those into action updates
    // only, and the call at the end does a single refresh.
    m_loadingTree = true;
    tlTree->clear();
    ResultSet rs;
    QString company;
    if (m_ctx.db->OpenQuery(d("CompanySql"), rs) && !rs.isEmpty())
        company = rs.text(0, QStringLiteral("Name")).trimmed();
    m_root = new QTreeWidgetItem(tlTree, QStringList{company});
    m_root->setData(0, kIdRole, qint64(0));
    // Must be added before setExpanded(), as expandNode() does nothing for a node without a
    // placeholder.
    addPlaceholder(m_root);
    m_root->setExpanded(true);
    m_root->setSelected(true);
    tlTree->setCurrentItem(m_root);
    m_loadingTree = false;
    treeSelectionChanged();
}

void TfrmDepartmentPersonnel::expandNode(QTreeWidgetItem *node)
{
    // Only a node whose single child is the placeholder is loaded. A node already filled is
    // skipped, even one with a single real department, so collapsing and expanding again runs no
    // query.
    if (!node || node->childCount() != 1 || !isPlaceholder(node->child(0)))
        return;
    const QString text = node->text(0);
    node->setText(0, text + d("Expanding"));
    // takeChild() only detaches the item, so it is deleted here. It goes before the fill, or it
    // would stay among the real children.
    delete node->takeChild(0);
    fillNode(node);
    // The saved text removes the progress suffix again, also when the query gave no rows.
    node->setText(0, text);
}

void TfrmDepartmentPersonnel::fillNode(QTreeWidgetItem *node)
{
    ResultSet rs;
    if (!m_ctx.db->OpenQuery(d("LevelSql").arg(nodeId(node)), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto *item = new QTreeWidgetItem(node, QStringList{rs.text(r, QStringLiteral("Name"))});
        item->setData(0, kIdRole, rs.integer(r, QStringLiteral("ID")));
        // Each department gets one without asking whether it has children; a leaf loses its
        // expander once it has been opened.
        addPlaceholder(item);
    }
}

QTreeWidgetItem *TfrmDepartmentPersonnel::findDepartment(qint64 id) const
{
    // Searches only levels already loaded, so a null result does not prove that the department is
    // absent from the database.
    for (QTreeWidgetItemIterator it(tlTree); *it; ++it)
        if (!isPlaceholder(*it) && *it != m_root && nodeId(*it) == id)
            return *it;
    return nullptr;
}

QList<qint64> TfrmDepartmentPersonnel::selectedDepartmentIds() const
{
    // The root is kept and adds 0, which staffFilter() depends on.
    QList<qint64> ids;
    for (QTreeWidgetItem *i : tlTree->selectedItems())
        if (!isPlaceholder(i))
            ids << nodeId(i);
    return ids;
}

QString TfrmDepartmentPersonnel::staffFilter(const QList<qint64> &departmentIds)
{
    // The company outweighs other choices: {0, 5} shows all staff, as does an empty selection,
    // while {3, 7} gives FilterStart, FilterNode for 3, FilterNode for 7, then FilterEnd.
    if (departmentIds.isEmpty() || departmentIds.contains(0))
        return d("AllStaff");
    QString out = d("FilterStart");
    for (qint64 id : departmentIds)
        out += d("FilterNode").arg(id);
    return out + d("FilterEnd");
}

QString TfrmDepartmentPersonnel::PageCondition() const
{
    // The department filter comes first and the base condition is appended as it stands, so the
    // filter texts must be written to be continued.
    return staffFilter(selectedDepartmentIds()) + TfrmPageGrid::PageCondition();
}

void TfrmDepartmentPersonnel::AddContext(const QString &table, QStringList &context) const
{
    TfrmPageGrid::AddContext(table, context);
    // A new person goes into the department chosen in the tree.
    const QList<QTreeWidgetItem *> sel = tlTree->selectedItems();
    QTreeWidgetItem *node = sel.isEmpty() ? nullptr : sel.first();
    // Two entries are added in either case, id and name, so the context grows by the same length;
    // the root and an empty selection give "0" and an empty name. With several departments
    // selected, the first one listed is used.
    if (node && node != m_root && !isPlaceholder(node))
        context << QString::number(nodeId(node)) << node->text(0);
    else
        context << QStringLiteral("0") << QString();
}

void TfrmDepartmentPersonnel::treeSelectionChanged()
{
    updateTreeActions();
    if (m_loadingTree)
        return;
    treeCondition.clear();
    Refresh(false);
}

void TfrmDepartmentPersonnel::updateTreeActions()
{
    const QList<QTreeWidgetItem *> sel = tlTree->selectedItems();
    const bool one = sel.size() == 1;
    const bool rootOnly = one && sel.first() == m_root;
    // Also allowed with nothing selected, where openDepartmentEditor() creates a top-level
    // department.
    actNewSibling->setEnabled(sel.size() <= 1);
    actNewChild->setEnabled(one && !rootOnly);
    // The company's own record needs its own right.
    const bool companyRight = !m_ctx.rights || !m_ctx.rights->useRight() || m_ctx.rights->HasOperation(22);
    actEditNode->setEnabled(one && (!rootOnly || companyRight));
    bool anyDepartment = false;
    for (QTreeWidgetItem *i : sel)
        anyDepartment |= i != m_root;
    // Enabled as soon as one department is among the selected items; deleteDepartments() leaves
    // the root out itself.
    actDeleteNode->setEnabled(anyDepartment);
}

void TfrmDepartmentPersonnel::openDepartmentEditor(int mode)
{
    const QList<QTreeWidgetItem *> sel = tlTree->selectedItems();
    QTreeWidgetItem *node = sel.size() == 1 ? sel.first() : nullptr;
    qint64 id = node ? nodeId(node) : 0;
    // On the company, a new department is a top-level one.
    if (id == 0)
        mode = TfrmDepartmentEdit::NewSibling;
    TfrmDepartmentEdit editor(*m_ctx.db, this);
    editor.start(TfrmDepartmentEdit::Mode(mode), id);
    if (departmentEditorRun)
        departmentEditorRun(editor);
    else
        editor.exec();
    // Asks the editor what it did, not how it was closed, so changes made before a cancel still
    // show. Reloading returns the selection to the company.
    if (editor.changed())
        reloadTree();
}

void TfrmDepartmentPersonnel::editNode()
{
    const QList<QTreeWidgetItem *> sel = tlTree->selectedItems();
    if (sel.size() != 1)
        return;
    // The root is not a U_Department row; its data is the company record, which has its own
    // editor.
    if (sel.first() != m_root) {
        openDepartmentEditor(TfrmDepartmentEdit::Edit);
        return;
    }
    TfrmCompanyEdit editor(m_ctx, this);
    if (!editor.load())
        return;
    const bool ok = companyEditorRun ? companyEditorRun(editor) : editor.exec() == QDialog::Accepted;
    // Renaming the root in place keeps the expanded levels and the selection, which a reload would
    // lose.
    if (ok)
        m_root->setText(0, editor.companyName());
}

void TfrmDepartmentPersonnel::deleteDepartments()
{
    QList<QTreeWidgetItem *> chosen;
    for (QTreeWidgetItem *i : tlTree->selectedItems())
        if (i != m_root && !isPlaceholder(i))
            chosen << i;
    if (chosen.isEmpty() || !AskYesNo(this, d("AskDelete")))
        return;
    QStringList statements;
    for (QTreeWidgetItem *i : chosen)
        statements << DepartmentStatements::deleteSql(nodeId(i));
    // One batch: all the chosen departments go, or none. Staff and sub-departments stay.
    if (!m_ctx.db->ExecuteSql(statements.join(QStringLiteral(" GO "))))
        return;
    reloadTree();
}

} // namespace tyke
