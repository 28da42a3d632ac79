/*
 * Lets the user browse, add, edit and delete product types in a tree beside a name and a remark
 * field. The mode steers everything: in Browse the tree is usable and the fields are read-only, in
 * the other modes it is the reverse until the entry is saved or undone. A command copies the
 * selected type into m_remembered, and SaveType works out the row from that copy, writes it to the
 * database and then updates the tree. The caller runs start() before showing the dialog, since
 * that loads the tree, and afterwards reads changed().
 */
#include "orders/TfrmProductTypeEdit.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "engine/WriteTransaction.h"
#include "foundation/MessageBoxes.h"
#include "framework/CaptionText.h"
#include "framework/FrameworkContext.h"
#include "orders/ProductTypeTree.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Products/") + QLatin1String(key)); }
const QString kTable = QStringLiteral("U_ProductType");

QAction *action(QObject *parent, const char *text, const char *hint)
{
    auto *a = new QAction(s(text), parent);
    a->setToolTip(s(hint));
    a->setStatusTip(s(hint));
    return a;
}
} // namespace

TfrmProductTypeEdit::TfrmProductTypeEdit(FrameworkContext &context, QWidget *parent) : QDialog(parent), m_ctx(context)
{
    // Titled as the main window's command that opens it.
    const QString title = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(QStringLiteral("U_Product"), QStringLiteral("Type"))
                                          : QString();
    // The ribbon's text serves as the title when there is no catalogue or it has no name for the
    // field.
    setWindowTitle(title.isEmpty() ? Str(QStringLiteral("Ribbon/actProductType")) : CleanCaption(title));
    resize(640, 420);

    actNewHom = action(this, "TreeNewSibling", "TreeNewSiblingHint");
    actNewSub = action(this, "TreeNewChild", "TreeNewChildHint");
    actEdit = action(this, "TreeEdit", "TreeEditHint");
    actDel = action(this, "TreeDelete", "TreeDeleteHint");
    actSave = action(this, "TreeSave", "TreeSaveHint");
    actUndo = action(this, "TreeUndo", "TreeUndoHint");
    actClose = action(this, "TreeClose", "TreeCloseHint");
    // Visibility carries the user's rights: start() also reads it and does not trigger a command
    // that is hidden here.
    actNewHom->setVisible(m_ctx.hasTableRight(kTable, 0));
    actNewSub->setVisible(m_ctx.hasTableRight(kTable, 0));
    actEdit->setVisible(m_ctx.hasTableRight(kTable, 1));
    actDel->setVisible(m_ctx.hasTableRight(kTable, 2));

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {actNewHom, actNewSub, actEdit, actDel})
        bar->addAction(a);
    bar->addSeparator();
    bar->addAction(actSave);
    bar->addAction(actUndo);
    bar->addSeparator();
    bar->addAction(actClose);

    auto *typeTree = new QTreeWidget(this);
    typeTree->setHeaderHidden(true);
    typeTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    typeTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {actNewHom, actNewSub, actEdit, actDel, actSave, actUndo})
        typeTree->addAction(a);
    m_types = new ProductTypeTree(*m_ctx.db, typeTree, true);

    auto *fields = new QWidget(this);
    auto *fl = new QVBoxLayout(fields);
    fl->setContentsMargins(6, 0, 0, 0);
    m_nameLabel = new QLabel(caption(QStringLiteral("Name")) + QStringLiteral(":"), fields);
    m_name = new QLineEdit(fields);
    m_name->setMaxLength(255);
    m_nameLabel->setBuddy(m_name);
    m_remarkGroup = new QGroupBox(caption(QStringLiteral("Remark")), fields);
    auto *rl = new QVBoxLayout(m_remarkGroup);
    m_remark = new QPlainTextEdit(m_remarkGroup);
    rl->addWidget(m_remark);
    fl->addWidget(m_nameLabel);
    fl->addWidget(m_name);
    fl->addWidget(m_remarkGroup, 1);

    auto *split = new QSplitter(this);
    split->addWidget(typeTree);
    split->addWidget(fields);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(split, 1);

    connect(typeTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_types->loading())
            return;
        const auto sel = m_types->selectedNodes();
        // The fields follow the selection only in Browse and for a single node, so text being
        // entered is not overwritten. With several nodes selected they keep what they showed.
        if (m_mode == Browse && sel.size() == 1)
            showNode(sel.front());
        updateActions();
    });
    connect(m_types, &ProductTypeTree::levelLoaded, this, [this] { updateActions(); });
    connect(actNewHom, &QAction::triggered, this, [this] {
        const auto sel = m_types->selectedNodes();
        // In an empty tree there is nothing to select, yet the first type must be possible.
        // m_remembered is then empty, which makes the new type a top-level one.
        if (!(sel.size() == 1 || tree()->topLevelItemCount() == 0))
            return;
        m_remembered = sel.size() == 1 ? std::optional<ProductTypeNode>(ProductTypeTree::nodeOf(sel.front())) : std::nullopt;
        m_name->clear();
        m_remark->clear();
        setMode(NewSibling);
    });
    connect(actNewSub, &QAction::triggered, this, [this] {
        const auto sel = m_types->selectedNodes();
        if (sel.size() != 1)
            return;
        m_remembered = ProductTypeTree::nodeOf(sel.front());
        m_name->clear();
        m_remark->clear();
        setMode(NewChild);
    });
    connect(actEdit, &QAction::triggered, this, [this] {
        const auto sel = m_types->selectedNodes();
        if (sel.size() != 1)
            return;
        m_remembered = ProductTypeTree::nodeOf(sel.front());
        // Needed even though the node is already selected: undoing a new type clears the fields
        // without a selection change, so they may be empty here.
        showNode(sel.front());
        setMode(Edit);
    });
    connect(actDel, &QAction::triggered, this, &TfrmProductTypeEdit::DeleteTypes);
    connect(actSave, &QAction::triggered, this, &TfrmProductTypeEdit::SaveType);
    connect(actUndo, &QAction::triggered, this, [this] {
        // Only an edit has earlier text to go back to, and it comes from the copy taken when the
        // edit began; an abandoned new type just leaves empty fields.
        if (m_mode == Edit && m_remembered) {
            m_name->setText(m_remembered->name);
            m_remark->setPlainText(m_remembered->remark);
        } else {
            m_name->clear();
            m_remark->clear();
        }
        setMode(Browse);
    });
    // reject is virtual, so this reaches the override below with its question about unsaved input.
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    // Comes last because it uses the fields, the tree and the actions built above.
    setMode(Browse);
}

QTreeWidget *TfrmProductTypeEdit::tree() const { return m_types->widget(); }

QString TfrmProductTypeEdit::caption(const QString &field) const
{
    const QString c = m_ctx.catalogue ? m_ctx.catalogue->FieldDisplayName(kTable, field) : QString();
    // The bare field name stands in when the catalogue is absent or has no caption.
    return c.isEmpty() ? field : c;
}

void TfrmProductTypeEdit::start(Mode startMode, qint64 typeId)
{
    m_types->loadChildren(nullptr, 0);
    // The target stays null for typeId 0 or a type that is not found. NewChild and Edit then leave
    // the dialog in Browse, while NewSibling starts a top-level type.
    QTreeWidgetItem *target = typeId > 0 ? m_types->reveal(typeId) : nullptr;
    if (target) {
        tree()->clearSelection();
        tree()->setCurrentItem(target);
        target->setSelected(true);
        showNode(target);
    }
    // Has to run before the switch, because triggering a disabled action does nothing; with the
    // target selected this enables the commands used below.
    updateActions();
    switch (startMode) {
    case NewSibling:
        // Without a type (the list's root) the new type is a top-level one.
        if (!target) {
            // Set up by hand because actNewHom is disabled when types exist but none is selected.
            tree()->clearSelection();
            m_remembered.reset();
            m_name->clear();
            m_remark->clear();
            setMode(NewSibling);
        } else if (actNewHom->isVisible()) {
            actNewHom->trigger();
        }
        break;
    case NewChild:
        if (target && actNewSub->isVisible())
            actNewSub->trigger();
        break;
    case Edit:
        if (target && actEdit->isVisible())
            actEdit->trigger();
        break;
    case Browse:
        break;
    }
}

void TfrmProductTypeEdit::showNode(QTreeWidgetItem *item)
{
    const ProductTypeNode n = ProductTypeTree::nodeOf(item);
    m_name->setText(n.name);
    m_remark->setPlainText(n.remark);
}

// The tree is disabled while editing, so the user cannot select another type before the entry
// begun from m_remembered is saved or undone.
void TfrmProductTypeEdit::setMode(Mode m)
{
    m_mode = m;
    const bool editing = m != Browse;
    m_name->setReadOnly(!editing);
    m_remark->setReadOnly(!editing);
    tree()->setEnabled(!editing);
    if (editing)
        m_name->setFocus();
    updateActions();
}

// Save and Undo are enabled exactly when the mode is not Browse; reject() relies on this to
// recognise an open entry. A new sibling needs one selected node or an empty tree, a child or an
// edit exactly one node, a deletion at least one.
void TfrmProductTypeEdit::updateActions()
{
    const bool browse = m_mode == Browse;
    const int selected = int(m_types->selectedNodes().size());
    const bool empty = tree()->topLevelItemCount() == 0;
    actNewHom->setEnabled(browse && (selected == 1 || empty));
    actNewSub->setEnabled(browse && selected == 1);
    actEdit->setEnabled(browse && selected == 1);
    actDel->setEnabled(browse && selected >= 1);
    actSave->setEnabled(!browse);
    actUndo->setEnabled(!browse);
}

// Returns true only once the row is written and the tree updated. After a false return the mode
// and the typed text remain, so the user can correct the entry and save again.
bool TfrmProductTypeEdit::SaveType()
{
    if (m_mode == Browse)
        return false;
    ProductTypeNode n;
    n.name = m_name->text().trimmed();
    n.remark = m_remark->toPlainText().trimmed();
    // The name was trimmed first, so one made only of spaces is refused too.
    if (n.name.isEmpty()) {
        m_name->setFocus();
        ShowInformation(this, s("Required").arg(CleanCaption(m_nameLabel->text())));
        return false;
    }
    Database &db = *m_ctx.db;
    QTreeWidgetItem *parentNode = nullptr;
    if (m_mode == Edit) {
        if (!m_remembered)
            return false;
        // ID, parent and pedigree come from the copy, so an edit changes the name and remark but
        // does not move the type.
        n.id = m_remembered->id;
        n.parentId = m_remembered->parentId;
        n.pedigree = m_remembered->pedigree;
        if (!db.ExecuteSql(productTypeUpdateSql(n)))
            return false;
    } else {
        if (m_mode == NewChild && !m_remembered)
            return false;
        const ProductTypePlacement place
            = m_mode == NewChild ? childTypePlacement(*m_remembered) : siblingTypePlacement(m_remembered);
        if (m_remembered) {
            QTreeWidgetItem *at = m_types->findLoaded(m_remembered->id);
            // With B below A remembered, a new child goes under B and a new sibling under A. For a
            // top-level B, or with nothing remembered, parentNode stays null.
            parentNode = m_mode == NewChild ? at : (at ? at->parent() : nullptr);
        }
        // The new ID and the row go in together.
        Transaction tx(db.connection(), writeKind(db.connection()));
        if (!tx.isActive()) {
            ShowInformation(this, messages::kWriteFailed);
            return false;
        }
        const int id = db.NextID(kTable);
        // The returns from here to the commit leave the transaction uncommitted and the tree
        // untouched.
        if (id <= 0)
            return false;
        n.id = id;
        n.parentId = place.parentId;
        // The pedigree is built from the new ID as well as the place, so it cannot be worked out
        // before NextID.
        n.pedigree = newTypePedigree(place, id);
        if (!db.ExecuteSql(productTypeInsertSql(n, Database::NewGuid())))
            return false;
        if (!tx.commit()) {
            ShowInformation(this, messages::kWriteFailed);
            return false;
        }
    }
    // Set only after the write succeeded, so a failed or refused save does not make the caller
    // reload.
    m_changed = true;
    const Mode was = m_mode;
    QTreeWidgetItem *item = nullptr;
    if (was == Edit) {
        // An edited type keeps its item and gets the new values stored in it; a new one has to be
        // placed first. Either way item may be null, hence the test further down.
        item = m_types->findLoaded(n.id);
        if (item)
            ProductTypeTree::store(item, n);
    } else {
        item = m_types->placeSaved(n, parentNode);
        if (parentNode)
            tree()->expandItem(parentNode);
    }
    // Browse must return before the item is selected: it enables the tree again, and the selection
    // handler shows a node only in that mode.
    setMode(Browse);
    if (item) {
        tree()->clearSelection();
        tree()->setCurrentItem(item);
        item->setSelected(true);
        showNode(item);
    }
    updateActions();
    return true;
}

void TfrmProductTypeEdit::DeleteTypes()
{
    // This one list supplies the IDs, the names and later the items to remove, so the tree loses
    // the same nodes that were sent for deletion.
    const auto sel = m_types->selectedNodes();
    if (sel.isEmpty() || !AskYesNo(this, s("DeleteQuestion")))
        return;
    QList<qint64> ids;
    QStringList names;
    for (QTreeWidgetItem *i : sel) {
        ids << ProductTypeTree::idOf(i);
        names << i->text(0);
    }
    const TypeDeleteResult r = deleteProductTypes(*m_ctx.db, ids, names);
    if (r.outcome != TypeDeleteResult::Deleted) {
        if (!r.message.isEmpty())
            ShowInformation(this, r.message);
        return;
    }
    m_changed = true;
    m_types->removeNodes(sel);
    // With no type left there is nothing to select and show, so the fields are emptied by hand.
    if (tree()->topLevelItemCount() == 0) {
        m_name->clear();
        m_remark->clear();
    }
    updateActions();
}

// Escape, the window's close button and the close command all end here. The question appears
// whenever a new type or an edit is open, even if nothing was typed, because it tests the mode
// through actSave and does not compare text. Answering no keeps the dialog open.
void TfrmProductTypeEdit::reject()
{
    if (actSave->isEnabled() && !AskYesNo(this, s("UnsavedQuestion")))
        return;
    QDialog::reject();
}

} // namespace tyke
