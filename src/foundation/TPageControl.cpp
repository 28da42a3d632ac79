/*
 * Keeps the open pages as tabs and refuses to leave one that is marked busy. A tab change, whether
 * by click or by code, ends in onCurrentChanged, which compares it with m_current, the last page
 * accepted, and switches back when that one is busy. The busy mark is a property on the page
 * widget itself, so it goes when the page is deleted.
 */
#include "foundation/TPageControl.h"

#include "foundation/BrandArt.h"
#include "resources/StringTable.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace tyke {
namespace {
const char *kBusy = "tykePageBusy";
}

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    setMovable(false);
    setElideMode(Qt::ElideRight);
    // Double clicks on a tab are delivered to the tab bar, not to this widget.
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, &TPageControl::onCurrentChanged);
}

QWidget *TPageControl::OpenPage(const QString &caption, const QIcon &icon)
{
    if (count() >= m_maxPageCount) {
        tell(Str(QStringLiteral("Foundation/PageLimit")).replace(QLatin1String("%d"), QString::number(m_maxPageCount)));
        return nullptr;
    }
    if (!m_multiPage) {
        for (int i = 0; i < count(); ++i)
            if (tabText(i) == caption) {
                activatePage(i);
                // Null tells the caller there is no new page to fill.
                return nullptr;
            }
    }
    // A busy page keeps the focus; the new page must not take it from it.
    if (QWidget *cur = currentWidget(); cur && pageBusy(cur) && count() > 0) {
        tell(Str(QStringLiteral("Foundation/PageBusy")));
        return nullptr;
    }
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = addTab(page, icon, caption);
    setCurrentIndex(index);
    emit pagesChanged();
    return page;
}

void TPageControl::ClosePage(QWidget *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    // Mark and pointer are cleared first because removeTab can call onCurrentChanged, which must
    // not hold on to the page being closed.
    page->setProperty(kBusy, false);
    if (m_current == page)
        m_current = nullptr;
    removeTab(index);
    // removeTab takes the page out of the tabs without deleting it.
    delete page; // the forms on it go with it
    m_current = currentWidget();
    emit pagesChanged();
}

void TPageControl::CloseAllPages()
{
    while (count() > 0)
        ClosePage(currentWidget() ? currentWidget() : widget(0));
}

void TPageControl::setPageBusy(QWidget *page, bool busy)
{
    if (page)
        page->setProperty(kBusy, busy);
}

bool TPageControl::pageBusy(QWidget *page) const { return page && page->property(kBusy).toBool(); }

bool TPageControl::activatePage(int index)
{
    if (index < 0 || index >= count())
        return false;
    setCurrentIndex(index);
    // onCurrentChanged has already run inside setCurrentIndex, so a refused change shows here as
    // the old index.
    return currentIndex() == index;
}

void TPageControl::setTabStripHidden(bool hidden) { tabBar()->setHidden(hidden); }

void TPageControl::onCurrentChanged(int index)
{
    // Switching back signals again; the flag keeps that from being announced as a page change.
    if (m_reverting)
        return;
    QWidget *next = index >= 0 ? widget(index) : nullptr;
    if (m_current && next != m_current && indexOf(m_current) >= 0 && count() > 1 && pageBusy(m_current)) {
        m_reverting = true;
        setCurrentWidget(m_current);
        m_reverting = false;
        tell(Str(QStringLiteral("Foundation/PageBusy")));
        return;
    }
    m_current = next;
    emit pagesChanged();
}

void TPageControl::paintEvent(QPaintEvent *event)
{
    QTabWidget::paintEvent(event);
    // The watermark is for the empty control; with pages open the normal painting is enough.
    if (count() > 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf7, 0xf9, 0xfc));
    BrandArt::paintWatermark(p, rect());
}

bool TPageControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && currentWidget()) {
            ClosePage(currentWidget());
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace tyke
