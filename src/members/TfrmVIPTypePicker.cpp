/*
 * Shows VIP types in a popup tree and hands back the one picked. Levels are queried when first
 * opened, and an item holds only its name and ID. After the dialog is accepted, the caller asks
 * chosen(), which reads the picked type's full values from the database.
 */
#include "members/TfrmVIPTypePicker.h"

#include "engine/Database.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Members/") + QLatin1String(key)); }
constexpr int kIdRole = Qt::UserRole;
constexpr int kPlaceholderRole = Qt::UserRole + 1;

// Turns one row into type values. A null Discount, Times, Account or Credited stays unset, which
// differs from 0, while a null Exchange becomes 0.
VIPTypeValues valuesOf(const ResultSet &rs, int r)
{
    VIPTypeValues v;
    v.id = rs.integer(r, QStringLiteral("ID"));
    v.parentId = rs.integer(r, QStringLiteral("ParentID"));
    v.pedigree = rs.text(r, QStringLiteral("Pedigree"));
    v.name = rs.text(r, QStringLiteral("Name"));
    auto num = [&](const char *c) { return rs.value(r, QLatin1String(c)); };
    if (!num("Discount").isNull())
        v.discount = num("Discount").toDouble();
    if (!num("Times").isNull())
        v.times = num("Times").toLongLong();
    if (!num("Account").isNull())
        v.account = num("Account").toDouble();
    if (!num("Credited").isNull())
        v.credited = num("Credited").toDouble();
    v.exchange = num("Exchange").toLongLong();
    v.remark = rs.text(r, QStringLiteral("Remark"));
    return v;
}
} // namespace

// As a Qt::Popup window it closes on a click outside. The top level, parent ID 0, is loaded here,
// so the tree is filled before the dialog is shown.
TfrmVIPTypePicker::TfrmVIPTypePicker(Database &db, QWidget *parent) : QDialog(parent, Qt::Popup), m_db(db)
{
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *choose = buttons->addButton(s("PopupChoose"), QDialogButtonBox::AcceptRole);
    choose->setToolTip(s("PopupChooseHint"));
    choose->setDefault(true);
    QPushButton *close = buttons->addButton(s("Close"), QDialogButtonBox::RejectRole);
    close->setToolTip(Str(QStringLiteral("Grid/CancelHint")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TfrmVIPTypePicker::expand);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(m_tree, 1);
    lay->addWidget(buttons);
    fill(nullptr, 0);
    resize(280, 300);
}

void TfrmVIPTypePicker::fill(QTreeWidgetItem *parent, qint64 parentId)
{
    ResultSet rs;
    if (!m_db.OpenQuery(s("TypePopupSql").arg(parentId), rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const VIPTypeValues v = valuesOf(rs, r);
        auto *item = parent ? new QTreeWidgetItem(parent, QStringList{v.name}) : new QTreeWidgetItem(m_tree, QStringList{v.name});
        item->setData(0, kIdRole, v.id);
        // A dummy child makes the item expandable without asking the database for its children.
        // The role marks it, so a real type named "-" is not mistaken for it.
        auto *ph = new QTreeWidgetItem(item, QStringList{QStringLiteral("-")});
        ph->setData(0, kPlaceholderRole, true);
    }
}

// Replaces the dummy with the real children on first opening. Later openings find a real child or
// none and return at once.
void TfrmVIPTypePicker::expand(QTreeWidgetItem *item)
{
    if (!item || item->childCount() == 0 || !item->child(0)->data(0, kPlaceholderRole).toBool())
        return;
    const QString text = item->text(0);
    item->setText(0, text + s("Expanding"));
    delete item->takeChild(0);
    fill(item, item->data(0, kIdRole).toLongLong());
    item->setText(0, text);
}

// Gives nothing when no item is current or the dummy row is. Double-clicking the dummy still
// accepts the dialog, so callers must handle an empty result even then.
std::optional<VIPTypeValues> TfrmVIPTypePicker::chosen() const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->data(0, kPlaceholderRole).toBool())
        return std::nullopt;
    return readType(m_db, item->data(0, kIdRole).toLongLong());
}

// Static, so a type can be read by ID without building the popup. A failed query and an unknown ID
// both give nullopt.
std::optional<VIPTypeValues> TfrmVIPTypePicker::readType(Database &db, qint64 id)
{
    ResultSet rs;
    if (!db.OpenQuery(s("TypeByIdSql").arg(id), rs) || rs.isEmpty())
        return std::nullopt;
    return valuesOf(rs, 0);
}

} // namespace tyke
