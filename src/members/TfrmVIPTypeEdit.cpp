/*
 * Shows VIP types as a tree beside a form and adds, changes or deletes them in the database. A
 * tree level is queried when its parent is first expanded, and a type's item keeps its values in
 * item data, so showing a type needs no query. start() fills the tree, which the constructor
 * leaves empty. The mode decides what is enabled: the new and edit actions copy the selected type
 * into m_remembered and unlock the form, and save() combines that copy with the fields, writes the
 * row, updates the tree and returns to Browse.
 */
#include "members/TfrmVIPTypeEdit.h"

#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "foundation/MessageBoxes.h"
#include "foundation/WheelGuard.h"
#include "members/TreeSelection.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
// Item data roles for the hidden tree columns.
enum Role { RoleId = Qt::UserRole + 1, RoleParent, RolePedigree, RoleDiscount, RoleTimes, RoleAccount, RoleCredited, RoleExchange, RoleRemark, RolePlaceholder };
// Suffix an item carries while expand() loads its children. The item's text is also the type's
// name, so expand() must put the plain text back afterwards.
const QString kExpanding = QStringLiteral(" (正在展开...)");

// An unset value becomes an invalid QVariant, which nodeValues() turns back into nullopt. That
// keeps "no value" apart from a stored 0.
QVariant opt(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant opt(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }

// Wraps the edit and its unit label in one new widget, which becomes the edit's parent. The caller
// can then show or hide both through edit->parentWidget().
QWidget *withUnit(QWidget *edit, const QString &unit, QLabel **unitLabel = nullptr)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    auto *l = new QLabel(unit);
    h->addWidget(l);
    if (unitLabel)
        *unitLabel = l;
    return w;
}
} // namespace

TfrmVIPTypeEdit::TfrmVIPTypeEdit(Database &db, bool showCredited, QWidget *parent)
    : QDialog(parent), m_db(db), m_showCredited(showCredited)
{
    setWindowTitle(QStringLiteral("会员卡等级"));
    resize(720, 460);

    m_actNewSibling = new QAction(QStringLiteral("新增同级(&H)"), this);
    m_actNewChild = new QAction(QStringLiteral("新增下级(&U)"), this);
    m_actEdit = new QAction(QStringLiteral("编辑(&E)"), this);
    m_actDelete = new QAction(QStringLiteral("删除(&D)"), this);
    m_actSave = new QAction(QStringLiteral("保存(&S)"), this);
    m_actCancel = new QAction(QStringLiteral("放弃修改(&C)"), this);
    m_actClose = new QAction(QStringLiteral("关闭"), this);

    auto *bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {m_actNewSibling, m_actNewChild, m_actEdit, m_actDelete})
        bar->addAction(a);
    bar->addSeparator();
    bar->addAction(m_actSave);
    bar->addAction(m_actCancel);
    bar->addSeparator();
    bar->addAction(m_actClose);

    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

    m_name = new QLineEdit;
    m_chkDiscount = new QCheckBox(QStringLiteral("折扣(&Z):"));
    m_chkTimes = new QCheckBox(QStringLiteral("计时(&H):"));
    m_chkAccount = new QCheckBox(QStringLiteral("储值(&H):"));
    m_chkCredited = new QCheckBox(QStringLiteral("记帐(&H):"));
    m_discount = new QDoubleSpinBox;
    // setValue() clamps to this range, so a stored 120 would show as 100.
    m_discount->setRange(0, 100);
    m_discount->setDecimals(2);
    m_times = new QSpinBox;
    m_times->setRange(0, 100000);
    m_account = new QDoubleSpinBox;
    m_account->setRange(0, 1e9);
    m_account->setDecimals(2);
    m_credited = new QDoubleSpinBox;
    m_credited->setRange(0, 1e9);
    m_credited->setDecimals(2);
    m_exchange = new QDoubleSpinBox;
    m_exchange->setRange(0, 1e9);
    m_exchange->setDecimals(0);
    m_remark = new QPlainTextEdit;
    m_remark->setMaximumHeight(80);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("◆ 名称(&N):"), m_name);
    form->addRow(m_chkDiscount, withUnit(m_discount, QStringLiteral("折(%)")));
    form->addRow(m_chkTimes, withUnit(m_times, QStringLiteral("天")));
    form->addRow(m_chkAccount, withUnit(m_account, QStringLiteral("圆")));
    form->addRow(m_chkCredited, withUnit(m_credited, QStringLiteral("圆"), &m_creditedUnit));
    form->addRow(QStringLiteral("积分换卡基数:"), m_exchange);
    form->addRow(QStringLiteral("备注(&R):"), m_remark);
    m_chkCredited->setVisible(m_showCredited);
    // The parent is the wrapper from withUnit(), so the unit label is shown or hidden along with
    // the amount.
    m_credited->parentWidget()->setVisible(m_showCredited);

    auto *box = new QGroupBox(QStringLiteral("会员卡等级资料"));
    box->setLayout(form);

    auto *split = new QSplitter;
    split->addWidget(m_tree);
    split->addWidget(box);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(split, 1);

    // An amount is open only while its box is ticked and the form is being edited. The mode test
    // matters because showNode() ticks boxes in Browse too, which must not unlock the amounts.
    for (auto [chk, edit] : {std::pair<QCheckBox *, QWidget *>{m_chkDiscount, m_discount}, {m_chkTimes, m_times},
                             {m_chkAccount, m_account}, {m_chkCredited, m_credited}})
        connect(chk, &QCheckBox::toggled, edit, [this, edit](bool on) { edit->setEnabled(on && m_mode != Browse); });

    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) { expand(it); });
    // The fields follow the selection only in Browse, so a selection change during an edit cannot
    // overwrite what was typed. With several types selected the fields keep what they last showed.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_mode == Browse) {
            const auto sel = selectedTypes();
            if (sel.size() == 1)
                showNode(sel.front());
        }
        updateActions();
    });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu menu;
        for (QAction *a : {m_actNewSibling, m_actNewChild, m_actEdit, m_actDelete})
            menu.addAction(a);
        menu.addSeparator();
        menu.addAction(m_actSave);
        menu.addAction(m_actCancel);
        menu.exec(m_tree->viewport()->mapToGlobal(p));
    });

    // With no single selection, as in an empty tree, nothing is remembered, and save() hands
    // siblingPlacement() an empty value.
    connect(m_actNewSibling, &QAction::triggered, this, [this] {
        const auto sel = selectedTypes();
        m_remembered = sel.size() == 1 ? std::optional<VIPTypeValues>(nodeValues(sel.front())) : std::nullopt;
        clearFields();
        setMode(NewSibling);
    });
    connect(m_actNewChild, &QAction::triggered, this, [this] {
        const auto sel = selectedTypes();
        if (sel.size() != 1)
            return;
        m_remembered = nodeValues(sel.front());
        // Clear before setMode(): it enables each amount from its box, so a new type starts with
        // all four amounts locked until ticked.
        clearFields();
        setMode(NewChild);
    });
    connect(m_actEdit, &QAction::triggered, this, [this] {
        const auto sel = selectedTypes();
        if (sel.size() != 1)
            return;
        // save() takes the ID, parent and pedigree from this copy, because the form has no fields
        // for them.
        m_remembered = nodeValues(sel.front());
        setMode(Edit);
    });
    connect(m_actDelete, &QAction::triggered, this, [this] { removeSelected(); });
    connect(m_actSave, &QAction::triggered, this, [this] { save(); });
    // Item data changes only after a successful save, so the selected item still holds the values
    // to restore. Giving up a new type blanks the fields instead, even though the old node stays
    // selected.
    connect(m_actCancel, &QAction::triggered, this, [this] {
        const auto sel = selectedTypes();
        if (m_mode == Edit && sel.size() == 1)
            showNode(sel.front());
        else
            clearFields();
        setMode(Browse);
    });
    connect(m_actClose, &QAction::triggered, this, &QDialog::reject);
    setMode(Browse);
    GuardWheel(this);
}

// Rebuilds the tree, picks a node and enters the wanted mode through the same actions the user
// has. The node must be selected first, because those actions read the selection. Without a target
// the new-sibling action is triggered whatever startMode says.
void TfrmVIPTypeEdit::start(Mode startMode, qint64 startId)
{
    m_tree->clear();
    loadLevel(nullptr, 0);
    QTreeWidgetItem *target = startId ? findNode(startId) : nullptr;
    // Plain browsing with no given type falls back to the first top-level one. An ID that was
    // given but not found does not.
    if (!target && m_tree->topLevelItemCount() > 0 && startId == 0 && startMode == Browse)
        target = m_tree->topLevelItem(0);
    if (target) {
        m_tree->setCurrentItem(target);
        target->setSelected(true);
        showNode(target);
    }
    if (startMode == NewChild && target)
        m_actNewChild->trigger();
    else if (startMode == Edit && target)
        m_actEdit->trigger();
    else if (startMode == NewSibling || !target)
        m_actNewSibling->trigger();
    updateActions();
}

// Adds the types under parentId to the given item, or to the tree's top level when parent is null;
// start() passes 0 for that level. A failed query adds nothing.
void TfrmVIPTypeEdit::loadLevel(QTreeWidgetItem *parent, qint64 parentId)
{
    ResultSet rs;
    if (!m_db.OpenQuery(vipTypeLevelSql(parentId), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        VIPTypeValues v;
        v.id = rs.integer(r, QStringLiteral("ID"));
        v.parentId = rs.integer(r, QStringLiteral("ParentID"));
        v.pedigree = rs.text(r, QStringLiteral("Pedigree"));
        v.name = rs.text(r, QStringLiteral("Name"));
        // A null column gives nullopt, so its box stays unticked. A stored 0 gives a ticked box
        // with 0.
        auto readD = [&](const char *c) -> std::optional<double> {
            const QVariant x = rs.value(r, QLatin1String(c));
            return x.isNull() ? std::nullopt : std::optional<double>(x.toDouble());
        };
        v.discount = readD("Discount");
        v.account = readD("Account");
        v.credited = readD("Credited");
        if (auto t = readD("Times"))
            v.times = qint64(*t);
        v.exchange = qint64(rs.number(r, QStringLiteral("Exchange")));
        v.remark = rs.text(r, QStringLiteral("Remark"));
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        storeValues(item, v);
        // The dummy child lets the item be expanded before anyone knows whether it has children.
        // expand() swaps it for the real ones.
        addExpandPlaceholder(item, RolePlaceholder);
    }
}

// Loads a branch once. Only a lone placeholder child triggers the query, so closing and reopening
// a loaded branch changes nothing.
void TfrmVIPTypeEdit::expand(QTreeWidgetItem *item)
{
    if (item->childCount() != 1 || !item->child(0)->data(0, RolePlaceholder).toBool())
        return;
    const QString text = item->text(0);
    item->setText(0, text + kExpanding);
    // The placeholder goes before loading, so that only real types remain under the item.
    delete item->takeChild(0);
    loadLevel(item, item->data(0, RoleId).toLongLong());
    item->setText(0, text);
}

// Searches depth first from the given item, or from the top level when under is null. Looking for
// 7 below 3 in a tree with top types 1 and 3, it opens 1, finds nothing, closes it, then opens 3
// and returns 7 with 3 left open. An unknown ID opens and loads the whole tree, at one query per
// unloaded branch, before returning null.
QTreeWidgetItem *TfrmVIPTypeEdit::findNode(qint64 id, QTreeWidgetItem *under)
{
    const int n = under ? under->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = under ? under->child(i) : m_tree->topLevelItem(i);
        if (it->data(0, RolePlaceholder).toBool())
            continue;
        if (it->data(0, RoleId).toLongLong() == id)
            return it;
        // Only descend into branches on the way to the node: its pedigree is not known here,
        // so expand lazily and look.
        m_tree->expandItem(it);
        if (QTreeWidgetItem *found = findNode(id, it))
            return found;
        m_tree->collapseItem(it);
    }
    return nullptr;
}

// Reverse of storeValues(): a role added to one must be added to the other, or the value is lost
// between loading and showing.
VIPTypeValues TfrmVIPTypeEdit::nodeValues(const QTreeWidgetItem *item)
{
    VIPTypeValues v;
    v.id = item->data(0, RoleId).toLongLong();
    v.parentId = item->data(0, RoleParent).toLongLong();
    v.pedigree = item->data(0, RolePedigree).toString();
    v.name = item->text(0);
    auto d = [&](int role) -> std::optional<double> {
        const QVariant x = item->data(0, role);
        return x.isNull() || !x.isValid() ? std::nullopt : std::optional<double>(x.toDouble());
    };
    v.discount = d(RoleDiscount);
    v.account = d(RoleAccount);
    v.credited = d(RoleCredited);
    if (auto t = d(RoleTimes))
        v.times = qint64(*t);
    v.exchange = item->data(0, RoleExchange).toLongLong();
    v.remark = item->data(0, RoleRemark).toString();
    return v;
}

void TfrmVIPTypeEdit::storeValues(QTreeWidgetItem *item, const VIPTypeValues &v)
{
    item->setText(0, v.name);
    item->setData(0, RoleId, v.id);
    item->setData(0, RoleParent, v.parentId);
    item->setData(0, RolePedigree, v.pedigree);
    item->setData(0, RoleDiscount, opt(v.discount));
    item->setData(0, RoleTimes, opt(v.times));
    item->setData(0, RoleAccount, opt(v.account));
    item->setData(0, RoleCredited, opt(v.credited));
    item->setData(0, RoleExchange, v.exchange);
    item->setData(0, RoleRemark, v.remark);
}

// Clears first, because only values that are set are written below. Otherwise a type without a
// discount would keep the tick of the type shown before it.
void TfrmVIPTypeEdit::showNode(QTreeWidgetItem *item)
{
    const VIPTypeValues v = nodeValues(item);
    clearFields();
    m_name->setText(v.name);
    m_remark->setPlainText(v.remark);
    if (v.discount) { m_chkDiscount->setChecked(true); m_discount->setValue(*v.discount); }
    if (v.times) { m_chkTimes->setChecked(true); m_times->setValue(int(*v.times)); }
    if (v.account) { m_chkAccount->setChecked(true); m_account->setValue(*v.account); }
    if (v.credited) { m_chkCredited->setChecked(true); m_credited->setValue(*v.credited); }
    m_exchange->setValue(double(v.exchange));
}

// The amounts go back to the same defaults that fieldValues() uses for an emptied spin box: 100
// for the discount, 0 for the rest.
void TfrmVIPTypeEdit::clearFields()
{
    m_name->clear();
    m_remark->clear();
    for (QCheckBox *c : {m_chkDiscount, m_chkTimes, m_chkAccount, m_chkCredited})
        c->setChecked(false);
    m_discount->setValue(100);
    m_times->setValue(0);
    m_account->setValue(0);
    m_credited->setValue(0);
    m_exchange->setValue(0);
}

// Switches the form between locked and editable. Callers fill or clear the fields first when the
// mode needs it, since this function leaves their contents alone.
void TfrmVIPTypeEdit::setMode(Mode m)
{
    m_mode = m;
    const bool editing = m != Browse;
    m_name->setReadOnly(!editing);
    m_remark->setReadOnly(!editing);
    m_exchange->setEnabled(editing);
    for (auto [chk, edit] : {std::pair<QCheckBox *, QWidget *>{m_chkDiscount, m_discount}, {m_chkTimes, m_times},
                             {m_chkAccount, m_account}, {m_chkCredited, m_credited}}) {
        chk->setEnabled(editing);
        // The toggled handler runs only when a tick changes, so a mode change has to set the
        // amounts itself.
        edit->setEnabled(editing && chk->isChecked());
    }
    // Locking the tree keeps the selection on the node the edit began with, which Cancel reads
    // again.
    m_tree->setEnabled(!editing);
    if (editing)
        m_name->setFocus();
    updateActions();
}

// Sets the actions from the mode and the number of selected types. In Browse, one selected type
// allows all four tree actions, three allow only delete, and none allows only a new sibling, and
// that only in an empty tree. While editing, just save and cancel are open.
void TfrmVIPTypeEdit::updateActions()
{
    const bool browse = m_mode == Browse;
    const int selected = int(selectedTypes().size());
    const bool empty = m_tree->topLevelItemCount() == 0;
    m_actNewSibling->setEnabled(browse && (selected == 1 || empty));
    m_actNewChild->setEnabled(browse && selected == 1);
    m_actEdit->setEnabled(browse && selected == 1);
    m_actDelete->setEnabled(browse && selected >= 1);
    m_actSave->setEnabled(!browse);
    m_actCancel->setEnabled(!browse);
}

// Reads the form without touching the database. The ID, parent and pedigree stay at their
// defaults, and save() fills them in. An unticked box leaves its value unset, whatever number its
// spin box shows.
VIPTypeValues TfrmVIPTypeEdit::fieldValues() const
{
    VIPTypeValues v;
    v.name = m_name->text().trimmed();
    // An empty spin reads as its default: 100 for the discount, 0 for the others.
    if (m_chkDiscount->isChecked())
        v.discount = m_discount->text().trimmed().isEmpty() ? 100.0 : m_discount->value();
    // A ticked box with erased text gives 0 days, while an unticked one gives no value at all.
    if (m_chkTimes->isChecked())
        v.times = m_times->text().trimmed().isEmpty() ? 0 : m_times->value();
    if (m_chkAccount->isChecked())
        v.account = m_account->text().trimmed().isEmpty() ? 0.0 : m_account->value();
    if (m_showCredited && m_chkCredited->isChecked())
        v.credited = m_credited->text().trimmed().isEmpty() ? 0.0 : m_credited->value();
    // The spin box holds a double, so the value is rounded, not cut, to the whole number that is
    // stored.
    v.exchange = qRound64(m_exchange->value());
    v.remark = m_remark->toPlainText().trimmed();
    return v;
}

// Writes the form as a new or changed type and then brings the tree into line. Each failure
// returns before the mode changes, so the form stays open with the typed values.
bool TfrmVIPTypeEdit::save()
{
    VIPTypeValues v = fieldValues();
    // The name is checked before the transaction opens, so none is held open behind the message
    // box.
    if (v.name.isEmpty()) {
        m_name->setFocus();
        ShowInformation(this, QStringLiteral("请录入 %1 。").arg(QStringLiteral("名称")));
        return false;
    }
    QTreeWidgetItem *parentItem = nullptr;
    QString sql;
    // A new type's ID and its row go in together: another desk cannot take the same ID between them.
    Connection &conn = m_db.connection();
    Transaction tx(conn, writeKind(conn));
    if (m_mode == NewSibling || m_mode == NewChild) {
        VIPTypePlacement p;
        if (m_mode == NewSibling) {
            p = siblingPlacement(m_remembered);
            if (m_remembered) {
                QTreeWidgetItem *node = findNode(m_remembered->id);
                // A top-level node has no parent item. parentItem then stays null and the new type
                // is added at the top level.
                parentItem = node ? node->parent() : nullptr;
            }
        } else {
            p = childPlacement(*m_remembered);
            parentItem = findNode(m_remembered->id);
        }
        const int id = m_db.NextID(QStringLiteral("U_VIPType"));
        if (id == 0)
            return false;
        v.id = id;
        v.parentId = p.parentId;
        // The pedigree is built from the parent's pedigree and the new ID, so the ID has to be
        // drawn first.
        v.pedigree = childPedigree(p.parentPedigree, id);
        sql = vipTypeInsertSql(v);
    } else if (m_mode == Edit && m_remembered) {
        // An edit never moves a type: its place in the tree is written back as remembered.
        v.id = m_remembered->id;
        v.parentId = m_remembered->parentId;
        v.pedigree = m_remembered->pedigree;
        sql = vipTypeUpdateSql(v);
    } else {
        return false;
    }
    // Both the statement and the commit must succeed before the tree is touched, so it never shows
    // a type that was not stored.
    if (!m_db.ExecuteSql(sql) || !tx.commit())
        return false;
    m_changed = true;
    QTreeWidgetItem *item = nullptr;
    if (m_mode == Edit) {
        item = findNode(v.id);
        if (item)
            storeValues(item, v);
    } else {
        if (parentItem) {
            // Expanding a parent not yet loaded reads the new type with its siblings.
            m_tree->expandItem(parentItem);
            // If the parent was already loaded, expanding it runs no query and the new type is not
            // found, so the item is made by hand below. If it was just loaded, the type is found
            // here and a second item would be a duplicate.
            item = findNode(v.id, parentItem);
        }
        if (!item) {
            item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_tree);
            storeValues(item, v);
            addExpandPlaceholder(item, RolePlaceholder);
        }
    }
    // Browse comes first, so the tree is enabled again and selecting the item refreshes the
    // fields. The mode tests above must stay ahead of this line.
    setMode(Browse);
    if (item) {
        m_tree->clearSelection();
        m_tree->setCurrentItem(item);
        item->setSelected(true);
        showNode(item);
    }
    return true;
}

QList<QTreeWidgetItem *> TfrmVIPTypeEdit::selectedTypes() const
{
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItem *it : m_tree->selectedItems())
        if (!it->data(0, RolePlaceholder).toBool())
            out << it;
    return out;
}

// Deletes the selected types from the database after a yes, then from the tree. If the statements
// fail, the items stay and m_changed is not set.
void TfrmVIPTypeEdit::removeSelected()
{
    const auto sel = selectedTypes();
    if (sel.isEmpty() || !AskYesNo(this, QStringLiteral("确定要删除所选内容吗？")))
        return;
    // One statement per type, all or none.
    QStringList statements;
    for (QTreeWidgetItem *it : sel)
        statements << vipTypeDeleteSql(it->data(0, RoleId).toLongLong());
    if (!m_db.ExecuteSql(statements.join(QStringLiteral(" GO "))))
        return;
    // A chosen child goes with its chosen parent's item.
    const QList<QTreeWidgetItem *> outermost = outermostItems(sel);
    for (QTreeWidgetItem *it : outermost)
        delete it;
    m_changed = true;
    // No type is left to show, and updateActions() then opens the new-sibling action for the empty
    // tree.
    if (m_tree->topLevelItemCount() == 0)
        clearFields();
    updateActions();
}

// The save action is enabled exactly while a new or changed type is open, so it serves as the
// unsaved flag. The question comes even when nothing has been typed yet.
bool TfrmVIPTypeEdit::confirmDiscard()
{
    if (!m_actSave->isEnabled())
        return true;
    return AskYesNo(this, QStringLiteral("您未保存修改。要放弃保存吗？"));
}

// Answering no keeps the dialog open with its fields and mode as they were.
void TfrmVIPTypeEdit::reject()
{
    if (confirmDiscard())
        QDialog::reject();
}

} // namespace tyke
