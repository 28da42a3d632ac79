// The product picker: the record select dialog on U_Product with a type filter
// (a type includes its sub-types) and a look-up box for a code, a bar code or a name.
#pragma once
#include "members/TfrmModalSelect.h"

class QLineEdit;
class QToolButton;

namespace tyke {

class TfrmSelectProduct : public TfrmModalSelect {
    Q_OBJECT
public:
    explicit TfrmSelectProduct(FrameworkContext &context, QWidget *parent = nullptr);

    // The caller's own condition, e.g. " AND Package = 0 AND ID <> 7"; the type and
    // the look-up are added to it.
    void setExtraCondition(const QString &condition);
    const QString &callerCondition() const { return m_caller; }

    // The chosen type (0 = "<全部>") and the list again.
    void setTypeId(qint64 id, const QString &name);
    qint64 typeId() const { return m_typeId; }
    // Enter in the look-up box: products whose code, bar code or name is the text;
    // when none, those whose name or initials contain it. One exact match is chosen
    // at once (the dialog closes with OK). Returns the number of rows listed.
    int lookUp(const QString &typed);

    QToolButton *btnType = nullptr;
    QLineEdit *edtLookup = nullptr;

    // The type pop-up, answered by tests and the gallery instead of a person.
    std::function<bool(class TfrmProductTypePopup &)> typePopupRun;

private:
    void applyConditions();
    void chooseType();

    FrameworkContext &m_ctx;
    QString m_caller;
    QString m_lookup;
    qint64 m_typeId = 0;
};

} // namespace tyke
