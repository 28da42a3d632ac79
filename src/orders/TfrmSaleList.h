// The order list: orders with their shoots under them, opening on today's orders.
// New and edit open the order editor in a page of its own (an edited order is
// searched by its ID there).
#pragma once
#include "framework/TfrmPageGridTab.h"

namespace tyke {

class TfrmWorkEdit;

class TfrmSaleList : public TfrmPageGridTab {
    Q_OBJECT
public:
    explicit TfrmSaleList(FrameworkContext &context, QWidget *parent = nullptr);

    // The order editor for operation 1 (new) or 4 (the focused order) in a new page;
    // null when no page could be opened.
    TfrmWorkEdit *openWorkEdit(int operation);

signals:
    void workEditOpened(tyke::TfrmWorkEdit *editor);
};

} // namespace tyke
