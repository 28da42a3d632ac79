/*
 * Shows a product type tree in a pop-up window and hands back the picked node by value. The
 * constructor fills the tree, focusType puts the cursor on a known type, runUnder places the
 * window and blocks until it closes, and chosen reads the current item. The button and a double
 * click accept only while chosen has a value, so a placeholder row cannot close the pop-up.
 */
#include "orders/TfrmProductTypePopup.h"

#include "orders/ProductTypeTree.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

TfrmProductTypePopup::TfrmProductTypePopup(Database &db, bool withAll, QWidget *parent) : QDialog(parent, Qt::Popup)
{
    auto *tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    m_types = new ProductTypeTree(db, tree, false);
    if (withAll)
        tree->setCurrentItem(m_types->addRoot(Str(QStringLiteral("Products/TypeAll")), false));
    // Runs after the node for every type was added, which keeps that node first.
    m_types->loadChildren(nullptr, 0);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *choose = buttons->addButton(Str(QStringLiteral("Members/PopupChoose")), QDialogButtonBox::AcceptRole);
    choose->setToolTip(Str(QStringLiteral("Members/PopupChooseHint")));
    choose->setDefault(true);
    QPushButton *close = buttons->addButton(Str(QStringLiteral("Members/Close")), QDialogButtonBox::RejectRole);
    close->setToolTip(Str(QStringLiteral("Grid/CancelHint")));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosen())
            accept();
    });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(tree, 1);
    lay->addWidget(buttons);
    resize(280, 320);
}

QTreeWidget *TfrmProductTypePopup::tree() const { return m_types->widget(); }

std::optional<ProductTypeNode> TfrmProductTypePopup::chosen() const
{
    QTreeWidgetItem *item = tree()->currentItem();
    if (!item || ProductTypeTree::isPlaceholder(item))
        return std::nullopt;
    ProductTypeNode n = ProductTypeTree::nodeOf(item);
    // The root row stands for every type, so its ID is forced to 0.
    if (item == m_types->root())
        n.id = 0;
    return n;
}

void TfrmProductTypePopup::focusType(qint64 id)
{
    // An ID of 0 goes to the root; a null item leaves the current row alone.
    if (QTreeWidgetItem *item = id > 0 ? m_types->reveal(id) : m_types->root())
        tree()->setCurrentItem(item);
}

bool TfrmProductTypePopup::runUnder(QWidget *anchor)
{
    if (anchor) {
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
        // An anchor 160 wide gives 260, one 400 wide gives 400.
        resize(std::max(anchor->width(), 260), 320);
    }
    return exec() == QDialog::Accepted;
}

} // namespace tyke
