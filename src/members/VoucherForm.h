// Editors the voucher forms share: dates that may be empty, amounts, staff and
// customisable pick lists, and the approval of a voucher saved without review.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tyke {

struct FrameworkContext;
class EditRecordSet;
class GuardedComboBox;

namespace voucher {

// A date edit "yyyy-MM-dd" between 1900-01-01 and 2079-06-06; with allowEmpty the
// earliest date stands for "no date" and shows blank.
QDateEdit *dateEdit(QWidget *parent, bool allowEmpty);
QVariant dateOf(const QDateEdit *e);               // null for no date
// The date edit with a small button beside it that empties it.
QWidget *withClearButton(QDateEdit *e);
void setDate(QDateEdit *e, const QVariant &value); // null or invalid: no date

// An amount with up to four decimals; negative amounts only when allowed.
QLineEdit *amountEdit(QWidget *parent, bool allowNegative);
// Whole numbers only (card validity days).
QLineEdit *digitsEdit(QWidget *parent);

// A free-text pick list of the customisable list key ("U_CashIn.Type"), read when
// it first opens; the ellipsis button beside it edits the list. The container
// holds both; the combo box is returned through combo.
QWidget *dataListField(FrameworkContext &ctx, QWidget *parent, const QString &field, const QString &key,
                       const QString &caption, QComboBox **combo);

// The staff pick list: an empty entry first, then every staff member by name.
void fillStaff(FrameworkContext &ctx, QComboBox *box, QStringList *ids);
// Selects the staff member id (none: the empty entry).
void selectStaff(QComboBox *box, const QStringList &ids, qint64 id);
qint64 staffId(const QComboBox *box, const QStringList &ids);

// The logged-in user's name.
QString userName(FrameworkContext &ctx);
// Today, by the database's clock.
QDate today(FrameworkContext &ctx);

// A new voucher saved while its kind is not reviewed is approved at once by its
// staff member; otherwise it waits, submitted for review.
void setApproval(EditRecordSet &r, bool approveNow, qint64 staffId, const QString &staff, const QDate &today);

} // namespace voucher
} // namespace tyke
