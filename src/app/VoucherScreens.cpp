#include "app/VoucherScreens.h"

#include "foundation/MessageBoxes.h"
#include "foundation/RibbonLayout.h"
#include "foundation/TfrmMain.h"
#include "framework/FrameworkContext.h"
#include "members/TfrmCashInEdit.h"
#include "members/TfrmPointEdit.h"
#include "members/TfrmPointSetEdit.h"
#include "members/TfrmTouchEdit.h"
#include "shell/TStudioSession.h"

#include <QVBoxLayout>

namespace tyke {

void RegisterVoucherScreens(TStudioSession &studio)
{
    // Lists of cash-in vouchers, point vouchers and contacts open these editors.
    TfrmCashInEdit::Register();
    TfrmPointEdit::Register();
    TfrmTouchEdit::Register();
    TfrmMain &main = studio.mainWindow();
    main.setActionHandler(QStringLiteral("actPointSet"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db || !ctx.options)
            return;
        // Credit rules only while credit was in use when the program read its settings.
        TfrmPointSetEdit dlg(ctx, main.settings().UseCreditedPoint, &main);
        dlg.load();
        RunModal(dlg);
    });
    main.setActionHandler(QStringLiteral("actTouch"), [&main] {
        FrameworkContext &ctx = FrameworkContext::current();
        if (!ctx.db)
            return;
        const QString caption = main.OperationCaption(QStringLiteral("U_Touch"), 1);
        QWidget *page = main.OpenPage(caption, RibbonLayout::imageIndex(QStringLiteral("actTouch")));
        if (!page)
            return;
        auto *editor = new TfrmTouchEdit(ctx, page);
        editor->setWindowTitle(caption);
        editor->setHostPage(page);
        auto *lay = page->layout() ? page->layout() : new QVBoxLayout(page);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(editor);
        main.setPageBusy(page, true);
        // Started before it is shown: a new contact, its member to be chosen.
        if (editor->open(EditMode::Add, 0, {QStringLiteral("0"), QStringLiteral("0")}))
            editor->show();
    });
}

} // namespace tyke
