/*
 * Binds six ribbon actions to analysis pages through a table that pairs an action name with a
 * factory for its page class. When an action fires, the shared opener takes the current framework
 * context, asks the main window for a page, builds the form inside it and starts it. Nothing is
 * built at registration, so the pages use whatever database is open at the time of the click.
 */
#include "app/AnalysisScreens.h"

#include "analysis/TfrmFixedAnalysis.h"
#include "foundation/RibbonLayout.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "shell/TStudioSession.h"

#include <QAction>
#include <QVBoxLayout>
#include <functional>

namespace tyke {

namespace {

using PageMaker = std::function<TfrmPageAnalysis *(FrameworkContext &, const QString &caption, QWidget *parent)>;

// Turns a page class into a run-time value, so classes with the same constructor signature can sit
// in one table.
template <class Page>
PageMaker maker()
{
    return [](FrameworkContext &ctx, const QString &caption, QWidget *parent) { return new Page(ctx, caption, parent); };
}

void openAnalysis(TfrmMain &main, const QString &action, const PageMaker &make)
{
    FrameworkContext &ctx = FrameworkContext::current();
    if (!ctx.db)
        return;
    // The ampersand marks a shortcut key in action text; "&Sales" becomes "Sales" for the tab.
    const QString caption = main.action(action)->text().remove(QLatin1Char('&'));
    QWidget *page = main.OpenPage(caption, RibbonLayout::imageIndex(action));
    if (!page)
        return;
    TfrmPageAnalysis *form = make(ctx, caption, page);
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(form);
    form->show();
    form->open();
}

} // namespace

void RegisterAnalysisScreens(TStudioSession &studio)
{
    TfrmMain &main = studio.mainWindow();
    const QList<std::pair<const char *, PageMaker>> pages = {
        {"actListAnalysis", maker<TfrmListAnalysis>()},
        {"actMemberAnalysis", maker<TfrmMemberAnalysis>()},
        {"actSaleAnalysis", maker<TfrmSaleAnalysis>()},
        {"actPointAnalysis", maker<TfrmPointAnalysis>()},
        {"actCashInAnalysis", maker<TfrmCashInAnalysis>()},
        {"actPersonnelAnalysis", maker<TfrmPersonnelAnalysis>()},
    };
    for (const auto &[name, make] : pages) {
        const QString action = QLatin1String(name);
        main.setActionHandler(action, [&main, action, make] { openAnalysis(main, action, make); });
    }
}

} // namespace tyke
