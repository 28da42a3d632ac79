// A bill whose lines are products: a product column with a picker and a look-up of
// what the person types or scans into it (code, bar code or name).
#pragma once
#include "orders/ProductLookup.h"
#include "orders/TfrmBillEdit.h"

#include <QVariant>
#include <functional>

class QPushButton;

namespace tyke {

class TfrmSelectProduct;

// The columns of the chosen product a line copies.
struct ChosenProduct {
    qint64 id = 0;
    QString name;
    QString unit;
    std::function<QVariant(const QString &field)> value; // any other column of the product
};

class TfrmBillProductEdit : public TfrmBillEdit {
    Q_OBJECT
public:
    TfrmBillProductEdit(FrameworkContext &context, ProductLookupUse use, QWidget *parent = nullptr);

    QPushButton *btnSelect = nullptr;
    QPushButton *btnDelete = nullptr;
    int clProductID = -1;
    int clProductName = -1;
    int clProductUnit = -1;

    bool isValidLine(int row) const override;
    // The picker for the focused row (or the first empty one).
    void selectProduct();
    // The text typed into the name cell of row looked up; false when no product has it.
    bool lookUpProduct(int row);

    // Tests and the gallery answer the picker instead of a person.
    std::function<bool(TfrmSelectProduct &)> productSelectRun;

protected:
    void addProductColumns(const QString &nameCaption, const QString &unitCaption);
    // Picker condition of the descendant (" AND Exchange = -1 ").
    virtual QString pickerCondition() const { return QString(); }
    // After a product was put into a row: the descendant copies what else it needs.
    virtual void productCopied(int row, const ChosenProduct &product) { Q_UNUSED(row) Q_UNUSED(product) }
    void lineEdited(int row, int column) override;
    // The row a picked product goes into.
    int targetRow();

private:
    void putProduct(int row, const ChosenProduct &product);
    ProductLookupUse m_use;
};

} // namespace tyke
