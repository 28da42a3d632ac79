/*
 * Registers the product and exchange editors for use by lists, then binds the product and order
 * actions of the ribbon. Most screens go through one helper that opens a page and lets a small
 * factory build its content, so the helper needs no knowledge of the widget classes. The product
 * type editor is the exception and runs as a modal dialog. The context is read at click time, and
 * without a database the actions do nothing.
 */
#include "app/OrderScreens.h"

#include "catalogue/TCatalogue.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "orders/TfrmExchangeEdit.h"
#include "orders/TfrmPackageList.h"
#include "orders/TfrmPointList.h"
#include "orders/TfrmProductEdit.h"
#include "orders/TfrmProductList.h"
#include "orders/TfrmProductTypeEdit.h"
#include "orders/TfrmSaleList.h"
#include "orders/TfrmShootCalendar.h"
#include "orders/TfrmWorkEdit.h"
#include "shell/TStudioSession.h"

#include <QAction>
#include <QVBoxLayout>
#include <functional>

namespace tyke {

namespace {

// A list page in a new tab of the main window, captioned by its action.
void openListPage(TfrmMain &main, const QString &actionName, const QString &table,
                  const std::function<QWidget *(FrameworkContext &, QWidget *)> &make)
{
    // Read on every call, not captured at registration, because the database is set only after
    // sign-in.
    FrameworkContext &ctx = FrameworkContext::current();
    if (!ctx.db)
        return;
    QAction *action = main.action(actionName);
    // An unknown action falls back to the table name as caption, so a page opened that way still
    // has a title.
    QWidget *page = main.OpenPage(action ? action->text() : table, TfrmMain::TableImageIndex(table));
    // Without a page there is no parent for the content, so the factory is not run at all.
    if (!page)
        return;
    auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    // The page is passed as parent, which gives it ownership of the content: closing and
    // destroying the page destroys the widget too.
    QWidget *content = make(ctx, page);
    lay->addWidget(content);
    content->show();
}

} // namespace

void RegisterOrderScreens(TStudioSession &studio)
{
    // Every list of U_Product opens the product editor.
    TfrmProductEdit::Register();
    // Every list of U_Exchange (the member's exchanges too) opens the exchange editor.
    TfrmExchangeEdit::Register();
    TfrmMain &main = studio.mainWindow();
    main.setActionHandler(QStringLiteral("actProductList"), [&main] {
        openListPage(main, QStringLiteral("actProductList"), QStringLiteral("U_Product"),
                     [](FrameworkContext &ctx, QWidget *page) { return new TfrmProductList(ctx, page); });
    });
    // Packages share U_Product with the product list, so both tabs carry the same table image; the
    // captions tell them apart.
    main.setActionHandler(QStringLiteral("actPackageList"), [&main] {
        openListPage(main, QStringLiteral("actPackageList"), QStringLiteral("U_Product"),
                     [](FrameworkContext &ctx, QWidget *page) { return new TfrmPackageList(ctx, page); });
    });
    main.setActionHandler(QStringLiteral("actPointList"), [&main] {
        openListPage(main, QStringLiteral("actPointList"), QStringLiteral("U_Point"),
                     [](FrameworkContext &ctx, QWidget *page) { return new TfrmPointList(ctx, page); });
    });
    // The four stages of the front desk each open the order editor in a page of its own.
    const std::pair<const char *, OrderStage> stages[] = {{"actReserve", OrderStage::Reserve},
                                                          {"actTakePic", OrderStage::TakePhotos},
                                                          {"actSelectPic", OrderStage::SelectPhotos},
                                                          {"actGetPic", OrderStage::PickUp}};
    for (const auto &[name, stage] : stages) {
        const QString action = QLatin1String(name);
        // The handler runs long after this function has returned, so the stage is captured by
        // value. The plain copy is needed because a lambda cannot capture a structured binding
        // before C++20.
        const OrderStage st = stage;
        main.setActionHandler(action, [&main, action, st] {
            openListPage(main, action, QStringLiteral("U_Sale"),
                         [st](FrameworkContext &ctx, QWidget *page) { return new TfrmWorkEdit(ctx, st, page); });
        });
    }
    main.setActionHandler(QStringLiteral("actSaleList"), [&main] {
        openListPage(main, QStringLiteral("actSaleList"), QStringLiteral("U_Sale"),
                     [](FrameworkContext &ctx, QWidget *page) { return new TfrmSaleList(ctx, page); });
    });
    main.setActionHandler(QStringLiteral("actProductType"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        TfrmProductTypeEdit editor(ctx, &main);
        // The editor is put into browse mode before the modal run, since code after RunModal would
        // only execute once the dialog had closed.
        editor.start(TfrmProductTypeEdit::Browse, 0);
        RunModal(editor);
    });
    main.setActionHandler(QStringLiteral("actCalendar"), [&main] {
        openListPage(main, QStringLiteral("actCalendar"), QStringLiteral("U_Sale"),
                     [](FrameworkContext &ctx, QWidget *page) { return new TfrmShootCalendar(ctx, page); });
    });
}

} // namespace tyke
