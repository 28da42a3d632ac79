/*
 * Lets a person choose one department from a tree that is read from the database level by level. A
 * department starts with a dummy child so that it can be opened; opening it drops the dummy and
 * loads the real level below. The search behind select relies on the same step, expanding items
 * until the wanted id turns up. Making an item current enables OK, and the chosen id and name are
 * read from that current item.
 */
#include "admin/TfrmDepartmentPicker.h"

#include "engine/Database.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString p(const char *key) { return Str(QStringLiteral("Personnel/") + QLatin1String(key)); }
enum Role { RoleId = Qt::UserRole + 1, RolePlaceholder };
} // namespace

TfrmDepartmentPicker::TfrmDepartmentPicker(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(p("PickerCaption"));
    resize(320, 380);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(Str(QStringLiteral("Grid/OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(Str(QStringLiteral("Grid/Cancel")), QDialogButtonBox::RejectRole);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_tree, 1);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        if (it && !it->data(0, RolePlaceholder).toBool())
            accept();
    });
    // The dummy is recognised by its role, not its text, so a level is read only the first time it
    // is opened. A department with real children, or with none left, is not read again.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) {
        if (it->childCount() == 1 && it->child(0)->data(0, RolePlaceholder).toBool()) {
            delete it->takeChild(0);
            loadLevel(it, it->data(0, RoleId).toLongLong());
        }
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this, ok] { ok->setEnabled(chosenId() > 0); });
    loadLevel(nullptr, 0);
    ok->setEnabled(false);
}

void TfrmDepartmentPicker::loadLevel(QTreeWidgetItem *parent, qint64 parentId)
{
    ResultSet rs;
    if (!m_db.OpenQuery(p("DepartmentLevelSql").arg(parentId), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, rs.text(r, QStringLiteral("Name")));
        item->setData(0, RoleId, rs.integer(r, QStringLiteral("ID")));
        auto *ph = new QTreeWidgetItem(item, {QStringLiteral("-")});
        ph->setData(0, RolePlaceholder, true);
        ph->setFlags(Qt::NoItemFlags);
    }
}

// Looks through the whole level before going deeper. Expanding an item loads its children through
// the itemExpanded handler before expandItem returns, so the recursion finds them in place.
// Branches without a match are closed again unless they were open before, while the ancestors of a
// match stay open. An unknown id makes this walk the whole tree.
QTreeWidgetItem *TfrmDepartmentPicker::find(qint64 id, QTreeWidgetItem *under)
{
    const int n = under ? under->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = under ? under->child(i) : m_tree->topLevelItem(i);
        if (!it->data(0, RolePlaceholder).toBool() && it->data(0, RoleId).toLongLong() == id)
            return it;
    }
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *it = under ? under->child(i) : m_tree->topLevelItem(i);
        if (it->data(0, RolePlaceholder).toBool())
            continue;
        const bool open = it->isExpanded();
        m_tree->expandItem(it);
        if (QTreeWidgetItem *f = find(id, it))
            return f;
        if (!open)
            m_tree->collapseItem(it);
    }
    return nullptr;
}

bool TfrmDepartmentPicker::select(qint64 departmentId)
{
    QTreeWidgetItem *it = departmentId > 0 ? find(departmentId, nullptr) : nullptr;
    if (!it)
        return false;
    m_tree->setCurrentItem(it);
    return true;
}

// 0 stands for no choice, which is what keeps OK disabled.
qint64 TfrmDepartmentPicker::chosenId() const
{
    const QTreeWidgetItem *it = m_tree->currentItem();
    return it && !it->data(0, RolePlaceholder).toBool() ? it->data(0, RoleId).toLongLong() : 0;
}

QString TfrmDepartmentPicker::chosenName() const
{
    return chosenId() > 0 ? m_tree->currentItem()->text(0) : QString();
}

} // namespace tyke
