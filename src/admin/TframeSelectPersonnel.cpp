/*
 * Shows available and chosen people side by side and moves them between the two. The comma-framed
 * list m_chosen is the one source of truth: both views are filled by queries that exclude or
 * include its ids. Buttons and double clicks all end in move, which changes the list first, then
 * refreshes the views and emits chosenChanged. The tree loads a department's contents only when it
 * is opened, using a placeholder child until then.
 */
#include "admin/TframeSelectPersonnel.h"

#include "engine/Database.h"
#include "engine/SqlText.h"
#include "foundation/BrandArt.h"
#include "resources/StringTable.h"
#include "rights/RightGroupEdit.h"
#include "rights/RightGroupText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("SelectPersonnel/") + QLatin1String(key)); }
// Private item data: the id as the query gave it, person offset included, and the mark of a
// placeholder.
enum Role { RoleId = Qt::UserRole + 1, RolePlaceholder };

bool isPerson(const QTreeWidgetItem *item)
{
    // With the offset of 10000000, an id of 10000004 is person 4, while 4 is a department.
    // Placeholders carry no id and are ruled out first.
    return item && !item->data(0, RolePlaceholder).toBool()
        && item->data(0, RoleId).toLongLong() >= TframeSelectPersonnel::kPersonOffset;
}
} // namespace

TframeSelectPersonnel::TframeSelectPersonnel(Database &db, QWidget *parent) : QWidget(parent), m_db(db)
{
    cmbView = new QComboBox(this);
    cmbView->addItems({s("ViewFlat"), s("ViewTree")});
    tvAvailable = new QTreeWidget(this);
    tvAvailable->setHeaderHidden(true);
    tvAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvChosen = new QTreeWidget(this);
    lvChosen->setHeaderHidden(true);
    lvChosen->setRootIsDecorated(false);
    lvChosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnSelect = new QPushButton(s("Select"), this);
    btnSelectAll = new QPushButton(s("SelectAll"), this);
    btnRemove = new QPushButton(s("Remove"), this);
    btnRemoveAll = new QPushButton(s("RemoveAll"), this);

    auto *viewLabel = new QLabel(s("ViewMode"), this);
    viewLabel->setBuddy(cmbView);
    auto *availableLabel = new QLabel(s("Available"), this);
    availableLabel->setBuddy(tvAvailable);
    lblChosen = new QLabel(s("Chosen"), this);
    lblChosen->setBuddy(lvChosen);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnSelect, btnSelectAll, btnRemove, btnRemoveAll})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(viewLabel);
    top->addWidget(cmbView, 1);
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(availableLabel, 1, 0);
    grid->addWidget(lblChosen, 1, 2);
    grid->addWidget(tvAvailable, 2, 0);
    grid->addLayout(buttons, 2, 1);
    grid->addWidget(lvChosen, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    // Connected after the entries are added, because adding the first one changes the current
    // index and would load a list before the widgets are ready.
    connect(cmbView, &QComboBox::currentIndexChanged, this, [this] { loadAvailable(); });
    connect(btnSelect, &QPushButton::clicked, this, &TframeSelectPersonnel::selectExecute);
    connect(btnSelectAll, &QPushButton::clicked, this, &TframeSelectPersonnel::selectAllExecute);
    connect(btnRemove, &QPushButton::clicked, this, &TframeSelectPersonnel::removeExecute);
    connect(btnRemoveAll, &QPushButton::clicked, this, &TframeSelectPersonnel::removeAllExecute);
    connect(tvAvailable, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        // A double click on a department moves nobody. The offset comes off here because move and
        // m_chosen work with bare person ids.
        if (isPerson(it))
            move({it->data(0, RoleId).toLongLong() - kPersonOffset}, true);
    });
    connect(lvChosen, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *it) {
        if (isPerson(it))
            move({it->data(0, RoleId).toLongLong() - kPersonOffset}, false);
    });
    connect(tvAvailable, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *it) {
        // Only the untouched placeholder starts a load, so closing and reopening a department does
        // not query again or double its rows. A department with no contents simply ends up without
        // children.
        if (it->childCount() == 1 && it->child(0)->data(0, RolePlaceholder).toBool()) {
            delete it->takeChild(0);
            loadTreeLevel(it, it->data(0, RoleId).toLongLong());
        }
    });
    connect(tvAvailable, &QTreeWidget::itemSelectionChanged, this, &TframeSelectPersonnel::updateButtons);
    connect(lvChosen, &QTreeWidget::itemSelectionChanged, this, &TframeSelectPersonnel::updateButtons);
    reload();
}

bool TframeSelectPersonnel::treeView() const { return cmbView->currentIndex() == 1; }

// Reloads through the combo box signal, and so only when the index really changes.
void TframeSelectPersonnel::setTreeView(bool tree) { cmbView->setCurrentIndex(tree ? 1 : 0); }

void TframeSelectPersonnel::setChosenList(const QString &list)
{
    // Only a proper id list is taken; anything else (the built-in scopes) chooses nobody.
    m_chosen = QStringLiteral(",");
    // Rebuilding the list id by id brings it into the form the queries and updateButtons expect.
    // No chosenChanged is emitted, since the caller supplied the list.
    for (qint64 id : RightGroupText::ParseIdList(list))
        m_chosen = RightGroupEdit::addId(m_chosen, id);
    reload();
}

void TframeSelectPersonnel::reload()
{
    loadAvailable();
    loadChosen();
}

// Appends one item per result row, at the top level when parent is null. The query must return
// DepartmentName and TableID even for people, whose names come in the first column and whose ids
// already carry the offset. A failed query adds nothing.
void TframeSelectPersonnel::addRows(QTreeWidget *view, QTreeWidgetItem *parent, const QString &sql, bool expandable)
{
    ResultSet rs;
    if (!m_db.OpenQuery(sql, rs))
        return;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(view);
        item->setText(0, rs.text(r, QStringLiteral("DepartmentName")));
        const qint64 id = rs.integer(r, QStringLiteral("TableID"));
        item->setData(0, RoleId, id);
        // Departments and people look different: only people can be chosen.
        static const QIcon person = BrandArt::tileIcon(QStringLiteral("人"), 30);
        // The icons are static, so they are made once, at the first row, and shared by later ones.
        static const QIcon department = BrandArt::tileIcon(QStringLiteral("部"), 210);
        item->setIcon(0, id >= kPersonOffset ? person : department);
        // The dummy child makes the tree offer the department for opening before its contents are
        // known. Without flags it can be neither selected nor used.
        if (expandable) {
            auto *ph = new QTreeWidgetItem(item, {QStringLiteral("-")});
            ph->setData(0, RolePlaceholder, true);
            ph->setFlags(Qt::NoItemFlags);
        }
    }
}

void TframeSelectPersonnel::loadAvailable()
{
    tvAvailable->clear();
    tvAvailable->setRootIsDecorated(treeView());
    // Level 0 is the root of the tree. The flat query is put together from the inside out: the
    // quoted list, such as ",4,9,", goes into the Exclude condition, and that with the order goes
    // into FlatSql.
    if (treeView())
        loadTreeLevel(nullptr, 0);
    else
        addRows(tvAvailable, nullptr,
                s("FlatSql").arg(s("Exclude").arg(sql::quote(m_chosen)) + s("FlatOrder")), false);
    updateButtons();
}

void TframeSelectPersonnel::loadTreeLevel(QTreeWidgetItem *parent, qint64 departmentId)
{
    // Departments come before people and can be opened; people are leaves. The root level asks for
    // departments only. People already chosen are left out, so a department opened later agrees
    // with the current list.
    addRows(tvAvailable, parent, s("TreeDepartmentsSql").arg(departmentId), true);
    if (departmentId > 0)
        addRows(tvAvailable, parent, s("TreePeopleSql").arg(departmentId).arg(s("Exclude").arg(sql::quote(m_chosen))), false);
}

void TframeSelectPersonnel::loadChosen()
{
    lvChosen->clear();
    // The same query as the flat list, with Include in place of Exclude. An id in m_chosen that
    // the query does not return stays in the list without being shown.
    addRows(lvChosen, nullptr, s("FlatSql").arg(s("Include").arg(sql::quote(m_chosen)) + s("ChosenOrder")), false);
    updateButtons();
}

QList<qint64> TframeSelectPersonnel::peopleIn(const QList<QTreeWidgetItem *> &items)
{
    QList<qint64> ids;
    // Selected departments are dropped, not expanded into their people: a selection of 7 and
    // 10000004 gives just person 4.
    for (const QTreeWidgetItem *it : items)
        if (isPerson(it))
            ids << it->data(0, RoleId).toLongLong() - kPersonOffset;
    return ids;
}

QList<qint64> TframeSelectPersonnel::allAvailablePeople()
{
    // In the tree, "all" means everybody not yet chosen, opened or not.
    ResultSet rs;
    QList<qint64> ids;
    // A failed read gives an empty list, on which move does nothing.
    if (m_db.OpenQuery(s("FlatSql").arg(s("Exclude").arg(sql::quote(m_chosen)) + s("FlatOrder")), rs))
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.integer(r, QStringLiteral("TableID")) - kPersonOffset;
    return ids;
}

void TframeSelectPersonnel::move(const QList<qint64> &personIds, bool toChosen)
{
    if (personIds.isEmpty())
        return;
    // The list must change before the views are refreshed, as their queries are built from it.
    for (qint64 id : personIds)
        m_chosen = toChosen ? RightGroupEdit::addId(m_chosen, id) : RightGroupEdit::removeId(m_chosen, id);
    if (toChosen && treeView()) {
        // Keep the opened tree: take the moved people out of it.
        QList<QTreeWidgetItem *> gone;
        // Items are gathered first and deleted afterwards, because deleting one under the iterator
        // would break the walk. People have no children, so no item in the list is deleted along
        // with another.
        for (QTreeWidgetItemIterator it(tvAvailable); *it; ++it)
            if (isPerson(*it) && personIds.contains((*it)->data(0, RoleId).toLongLong() - kPersonOffset))
                gone << *it;
        qDeleteAll(gone);
    } else {
        // A full rebuild lets removed people appear again in their place, at the price of closing
        // opened departments.
        loadAvailable();
    }
    loadChosen();
    // Emitted last, so a listener that reads chosenList or the views finds them up to date.
    emit chosenChanged();
}

void TframeSelectPersonnel::selectExecute() { move(peopleIn(tvAvailable->selectedItems()), true); }
void TframeSelectPersonnel::selectAllExecute() { move(allAvailablePeople(), true); }
void TframeSelectPersonnel::removeExecute() { move(peopleIn(lvChosen->selectedItems()), false); }

void TframeSelectPersonnel::removeAllExecute()
{
    QList<qint64> all;
    // The rows shown and the stored ids are joined: with person 4 shown and ",4,9," stored, the
    // ids are 4, 4 and 9.
    for (int i = 0; i < lvChosen->topLevelItemCount(); ++i)
        all << lvChosen->topLevelItem(i)->data(0, RoleId).toLongLong() - kPersonOffset;
    // People no longer on the staff may still be listed: the list empties all the same.
    all += RightGroupText::ParseIdList(m_chosen);
    move(all, false);
}

void TframeSelectPersonnel::updateButtons()
{
    // Having only departments selected leaves the button off, since peopleIn finds nobody among
    // them.
    btnSelect->setEnabled(!peopleIn(tvAvailable->selectedItems()).isEmpty());
    btnRemove->setEnabled(!peopleIn(lvChosen->selectedItems()).isEmpty());
    btnSelectAll->setEnabled(tvAvailable->topLevelItemCount() > 0);
    // Judged by the stored list and not by the rows shown, so ids without a visible row can still
    // be cleared.
    btnRemoveAll->setEnabled(m_chosen != QLatin1String(","));
}

} // namespace tyke
