/*
 * Fills a drop-down with saved query names from m_logic and passes the user's choice back to it.
 * Setting a module redraws the entries; the load itself waits until the box is about to open, so
 * an unopened picker costs no read.
 */
#include "framework/TframeMyQuery.h"

#include "rights/TRightControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace tyke {

TframeMyQuery::TframeMyQuery(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frameMyQuery"));
    cmbMyQuery = new QComboBox(this);
    cmbMyQuery->setObjectName(QStringLiteral("cmbMyQuery"));
    cmbMyQuery->setEditable(false);
    cmbMyQuery->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cmbMyQuery->installEventFilter(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cmbMyQuery);
    connect(cmbMyQuery, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_updating)
            m_logic.choose(i);
    });
}

void TframeMyQuery::setRights(const TRightControl *rights)
{
    // The filter keeps the bare pointer, so rights must outlive it or be replaced by another
    // setRights call; null installs an empty filter.
    if (!rights) {
        m_logic.setScopeFilter({});
        return;
    }
    m_logic.setScopeFilter([rights](const QString &table, int mode) {
        return rights->ScopeFilter(table, static_cast<ScopeMode>(mode));
    });
}

void TframeMyQuery::SetSavedQueryModule(const QString &module)
{
    m_logic.SetSavedQueryModule(module);
    showEntries();
}

void TframeMyQuery::cmbMyQueryPropertiesInitPopup()
{
    if (m_logic.loaded())
        return;
    if (m_logic.load())
        showEntries();
}

void TframeMyQuery::showEntries()
{
    // Clearing and refilling the box emits currentIndexChanged, for instance with -1. Without the
    // flag those would reach choose() and could overwrite the choice before chosen() is read
    // below.
    m_updating = true;
    cmbMyQuery->clear();
    cmbMyQuery->addItems(m_logic.names());
    cmbMyQuery->setCurrentIndex(m_logic.chosen());
    m_updating = false;
}

bool TframeMyQuery::eventFilter(QObject *watched, QEvent *event)
{
    // The list is read when it is first dropped down, by the mouse or the Down key.
    if (watched == cmbMyQuery) {
        if (event->type() == QEvent::MouseButtonPress)
            cmbMyQueryPropertiesInitPopup();
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_F4)
                cmbMyQueryPropertiesInitPopup();
        }
    }
    // The event still goes on to the box, which then opens with the names already filled in.
    return QWidget::eventFilter(watched, event);
}

} // namespace tyke
