/*
 * Puts two framework lists and two customisation dialogs behind ribbon actions. The lists share
 * one template that opens a page and fills it with the given widget class, while the dialogs run
 * directly over the main window. The handlers fetch the framework context when clicked and do
 * nothing while it has no database.
 */
#include "app/FrameworkScreens.h"

#include "foundation/MessageBoxes.h"
#include "foundation/TfrmMain.h"
#include "framework/CatalogueNotifier.h"
#include "framework/DataListEditing.h"
#include "framework/FrameworkContext.h"
#include "framework/TfrmCashInList.h"
#include "framework/TfrmCustomizeEdit.h"
#include "framework/TfrmExchangeList.h"
#include "shell/TStudioSession.h"
#include "catalogue/TCatalogue.h"

#include <QAction>
#include <QVBoxLayout>

namespace tyke {

namespace {

// A list page in a new tab, captioned like its ribbon action.
template <typename Page>
void openListPage(TfrmMain &main, const char *action, const QString &table)
{
    FrameworkContext &ctx = FrameworkContext::current();
    if (!ctx.db)
        return;
    // The table name only picks the tab's icon here; the list class itself gets just the context
    // and the page.
    QWidget *page = main.OpenPage(main.action(QLatin1String(action))->text(), TfrmMain::TableImageIndex(table));
    if (!page)
        return;
    // A widget can own one layout, so an existing one is reused and a new one is made only for a
    // bare page.
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *content = new Page(ctx, page);
    lay->addWidget(content);
    content->show();
}

} // namespace

void RegisterFrameworkScreens(TStudioSession &studio)
{
    TfrmMain &main = studio.mainWindow();
    main.setActionHandler(QStringLiteral("actCashInList"),
                          [&main] { openListPage<TfrmCashInList>(main, "actCashInList", QStringLiteral("U_CashIn")); });
    main.setActionHandler(QStringLiteral("actExchangeList"),
                          [&main] { openListPage<TfrmExchangeList>(main, "actExchangeList", QStringLiteral("U_Exchange")); });
    main.setActionHandler(QStringLiteral("actTable"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        // The dialog lives on the stack, so its changed flag can still be read after the modal run
        // ends.
        TfrmCustomizeEdit dialog(ctx, &main);
        RunModal(dialog);
        // New display names reach the open lists and every caption read from now on.
        if (dialog.changed())
            CatalogueNotifier::ReloadFieldCatalogue(ctx);
    });
    main.setActionHandler(QStringLiteral("actCustomizeData"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (ctx.db)
            EditDataList(ctx, &main, QString(), QString());
    });
}

} // namespace tyke
