// The drop-down tree in which a product type is chosen: by the product editor's type
// field and by the product picker (which starts it with "<全部>").
#pragma once
#include "orders/ProductTypeRules.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

namespace tyke {

class Database;
class ProductTypeTree;

class TfrmProductTypePopup : public QDialog {
    Q_OBJECT
public:
    // withAll: the first node is "<全部>" (ID 0), standing for every type.
    TfrmProductTypePopup(Database &db, bool withAll, QWidget *parent = nullptr);
    QTreeWidget *tree() const;
    ProductTypeTree *types() const { return m_types; }
    // The chosen node (ID 0 for "<全部>"); nothing when none or a placeholder is current.
    std::optional<ProductTypeNode> chosen() const;
    // Opens on the type currently chosen by the caller.
    void focusType(qint64 id);
    // Shows the pop-up under an editor, as wide as it (and at least 260).
    bool runUnder(QWidget *anchor);

private:
    ProductTypeTree *m_types = nullptr;
};

} // namespace tyke
