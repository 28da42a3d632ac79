/*
 * Builds the input widgets of voucher forms and converts between them and stored values. A date
 * left empty is held as 1900-01-01, and dateEdit, setDate, dateOf and the clear button all depend
 * on that one value. Staff pick lists are a combo box plus a separate id list with matching
 * positions: fillStaff fills both, and selectStaff and staffId translate between index and id, so
 * fillStaff has to run before them. setApproval sets the review fields of a voucher record.
 */
#include "members/VoucherForm.h"

#include "engine/Database.h"
#include "framework/DataListEditing.h"
#include "framework/EditRecordSet.h"
#include "framework/FrameworkContext.h"
#include "members/GuardedComboBox.h"
#include "resources/StringTable.h"
#include "rights/TRightControl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace tyke::voucher {

namespace {
const QDate kNoDate(1900, 1, 1);
QString s(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }
} // namespace

QDateEdit *dateEdit(QWidget *parent, bool allowEmpty)
{
    auto *e = new QDateEdit(parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumDate(kNoDate);
    e->setMaximumDate(QDate(2079, 6, 6));
    if (allowEmpty) {
        // Qt shows this text in place of the minimum date; it is a space because an empty string
        // would switch the feature off.
        e->setSpecialValueText(QStringLiteral(" "));
        e->setDate(kNoDate);
    }
    return e;
}

QVariant dateOf(const QDateEdit *e)
{
    // 1900-01-01 means no date only in an edit with a special text, as dateEdit sets for
    // allowEmpty; elsewhere it is returned as a real date.
    return e->date() == kNoDate && !e->specialValueText().isEmpty() ? QVariant() : QVariant(e->date());
}

QWidget *withClearButton(QDateEdit *e)
{
    // The edit needs its parent already: the container takes that parent, and the layout then
    // moves the edit into the container.
    auto *w = new QWidget(e->parentWidget());
    auto *clear = new QToolButton(w);
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(s("ClearDateHint"));
    QObject::connect(clear, &QToolButton::clicked, e, [e] {
        if (!e->isReadOnly())
            e->setDate(kNoDate);
    });
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(e, 1);
    l->addWidget(clear);
    w->setFocusProxy(e);
    return w;
}

void setDate(QDateEdit *e, const QVariant &value)
{
    // Text is cut to ten characters, so "2024-03-05 14:30:00" is read as 2024-03-05.
    QDate d;
    if (value.typeId() == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QDate)
        d = value.toDate();
    else if (!value.isNull())
        d = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    e->setDate(d.isValid() ? d : kNoDate);
}

QLineEdit *amountEdit(QWidget *parent, bool allowNegative)
{
    auto *e = new QLineEdit(parent);
    const QString sign = allowNegative ? QStringLiteral("-?") : QString();
    // Up to twelve digits and four decimals; each part is optional, so an empty field is accepted
    // too.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(sign + QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit *digitsEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    // Nine digits at most keep the number within a 32-bit int.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    e->setAlignment(Qt::AlignRight);
    return e;
}

QWidget *dataListField(FrameworkContext &ctx, QWidget *parent, const QString &field, const QString &key,
                       const QString &caption, QComboBox **combo)
{
    auto *w = new QWidget(parent);
    auto *box = new GuardedComboBox(w);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // This handler and the button's capture ctx by reference, so ctx has to outlive the widget.
    box->setOpenGuard([&ctx, box, key] {
        FillDataList(ctx, box, key, DataListKind::BlankFirst);
        return true;
    });
    auto *ellipsis = new QToolButton(w);
    ellipsis->setObjectName(field + QStringLiteral("Ellipsis"));
    ellipsis->setText(QStringLiteral("…"));
    ellipsis->setToolTip(s("EditListHint"));
    QObject::connect(ellipsis, &QToolButton::clicked, box, [&ctx, box, key, caption] {
        RefreshDataList(ctx, box, caption, DataListKind::BlankFirst, key);
    });
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(box, 1);
    l->addWidget(ellipsis);
    w->setFocusProxy(box);
    *combo = box;
    return w;
}

void fillStaff(FrameworkContext &ctx, QComboBox *box, QStringList *ids)
{
    // Signals stay blocked so that clearing and refilling do not reach the box's handlers while
    // box and ids are out of step.
    QSignalBlocker block(box);
    box->clear();
    ids->clear();
    if (ctx.rights)
        ctx.rights->FillPersonnel(box, ids, ChoiceStyle::EmptyFirst);
}

void selectStaff(QComboBox *box, const QStringList &ids, qint64 id)
{
    // Id 0 or an id missing from the list selects entry 0; a box without entries gets -1.
    const int i = id ? int(ids.indexOf(QString::number(id))) : -1;
    box->setCurrentIndex(i >= 0 ? i : (box->count() ? 0 : -1));
}

qint64 staffId(const QComboBox *box, const QStringList &ids)
{
    const int i = box->currentIndex();
    return i >= 0 && i < ids.size() ? ids[i].toLongLong() : 0;
}

QString userName(FrameworkContext &ctx)
{
    ResultSet rs;
    if (!ctx.db || !ctx.db->OpenQuery(s("PersonnelNameSql").arg(ctx.personnelId), rs) || rs.isEmpty())
        return QString();
    return rs.text(0, QStringLiteral("Name"));
}

QDate today(FrameworkContext &ctx)
{
    // Without a database the computer's own date is used.
    return ctx.db ? ctx.db->ServerTime().date() : QDate::currentDate();
}

void setApproval(EditRecordSet &r, bool approveNow, qint64 staffId, const QString &staff, const QDate &today)
{
    if (approveNow) {
        // A missing staff id or name is stored as null, not as 0 or empty text.
        r.setValue(QStringLiteral("InspectorID"), staffId ? QVariant(staffId) : QVariant());
        r.setValue(QStringLiteral("Inspected"), true);
        r.setValue(QStringLiteral("Inspector"), staff.isEmpty() ? QVariant() : QVariant(staff));
        r.setValue(QStringLiteral("InspectingState"), s("Approved"));
        r.setValue(QStringLiteral("SubmitDate"), today);
        r.setValue(QStringLiteral("InspectedDate"), today);
    } else {
        r.setValue(QStringLiteral("Inspected"), false);
        r.setValue(QStringLiteral("InspectingState"), s("Submitted"));
        r.setValue(QStringLiteral("SubmitDate"), today);
    }
}

} // namespace tyke::voucher
