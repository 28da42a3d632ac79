#include "framework/TfrmPageGrid.h"

#include "framework/FrameworkContext.h"
#include "framework/GridListModel.h"
#include "framework/GridStatements.h"
#include "framework/PageHost.h"
#include "framework/TframeGrid.h"
#include "framework/catalogue/TCatalogue.h"
#include "rights/TRightControl.h"

#include <QAction>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tyke {

TfrmPageGrid::TfrmPageGrid(FrameworkContext &context, const QString &key, QWidget *parent)
    : TfrmPage(context, parent), m_key(key)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_master = new TframeGrid(m_ctx, this);
    m_master->setKey(key);
    m_master->setCaption(m_ctx.catalogue ? m_ctx.catalogue->TableDisplayName(table()) : table());
    actNewMaster = m_master->actNew;
    actEditMaster = m_master->actEdit;
    actDelMaster = m_master->actDel;
    m_layout->addWidget(m_master, 1);
    connect(m_master, &TframeGrid::recordRequested, this, [this](int op) {
        emit editorRequested(m_master, op, editorContext(m_master, op));
    });
}

QString TfrmPageGrid::table() const
{
    return GridStatements::tableOfKey(m_key);
}

void TfrmPageGrid::setQueryBar(QWidget *bar, std::function<QString()> condition)
{
    if (m_queryBar)
        m_queryBar->deleteLater();
    m_queryBar = bar;
    m_queryCondition = std::move(condition);
    if (bar)
        m_layout->insertWidget(0, bar);
}

void TfrmPageGrid::queryRequested()
{
    // A query replaces the tree's choice.
    treeCondition.clear();
    Refresh(false);
}

QString TfrmPageGrid::PageCondition() const
{
    return treeCondition + (m_queryCondition ? m_queryCondition() : QString());
}

void TfrmPageGrid::AddContext(const QString &, QStringList &context) const
{
    context << QString::number(std::max<qint64>(0, m_master->focusedKey()))
            << m_master->focusedValue(QStringLiteral("Name")).toString();
}

QStringList TfrmPageGrid::editorContext(TframeGrid *frame, int operation) const
{
    QStringList ctx{QStringLiteral("0"), QStringLiteral("0")};
    AddContext(frame->table(), ctx);
    // A new master record has no master row.
    if (operation == 1 && frame == m_master && ctx.size() >= 4) {
        ctx[2] = QStringLiteral("0");
        ctx[3] = QString();
    }
    return ctx;
}

void TfrmPageGrid::Refresh(bool rebuild)
{
    m_master->setCondition(PageCondition());
    m_master->Refresh(rebuild);
}

} // namespace tyke
