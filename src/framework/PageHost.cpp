/*
 * Passes page requests on to either the main window or a separate page control, so callers depend
 * on one interface. Both hosts hold references to objects they do not own, which must outlive
 * them. Image indexes come from TfrmMain's static functions, which need no window.
 */
#include "framework/PageHost.h"

#include "foundation/TPageControl.h"
#include "foundation/TfrmMain.h"
#include "catalogue/TCatalogue.h"

#include <QTabBar>

namespace tyke {

int PageHost::TableImageIndex(const QString &table) const
{
    return TfrmMain::TableImageIndex(table);
}

QWidget *MainWindowPageHost::OpenPage(const QString &caption, int imageIndex)
{
    return m_main.OpenPage(caption, imageIndex);
}

void MainWindowPageHost::ClosePage(QWidget *page)
{
    m_main.ClosePage(page);
}

void MainWindowPageHost::setPageBusy(QWidget *page, bool busy)
{
    m_main.setPageBusy(page, busy);
}

bool MainWindowPageHost::pageTabsVisible() const
{
    // Without a page control the tabs count as hidden; the pointer has to be tested before
    // tabBar() is called on it.
    return m_main.pages() && m_main.pages()->tabBar()->isVisible();
}

QString MainWindowPageHost::OperationCaption(const QString &table, int operation) const
{
    return m_main.OperationCaption(table, operation);
}

QWidget *PageControlHost::OpenPage(const QString &caption, int imageIndex)
{
    return m_pages.OpenPage(caption, TfrmMain::imageIcon(imageIndex));
}

void PageControlHost::ClosePage(QWidget *page)
{
    m_pages.ClosePage(page);
}

void PageControlHost::setPageBusy(QWidget *page, bool busy)
{
    m_pages.setPageBusy(page, busy);
}

QString PageControlHost::OperationCaption(const QString &table, int operation) const
{
    // With no catalogue, the display name passed on is an empty string.
    return TfrmMain::OperationCaptionFor(table, operation, m_catalogue ? m_catalogue->TableDisplayName(table) : QString());
}

} // namespace tyke
