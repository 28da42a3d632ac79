/*
 * Builds the SQL text with which an order save writes its member; nothing here runs a statement. A
 * new member becomes one insert from the panel's values. For a stored member the panel is compared
 * with its loaded copy, and the result is split in two: an update of the differing columns plus
 * the approval columns, and separate ledger steps for the three balances. Both parts need the same
 * pair of current and loaded fields, because the update only notes that a balance changed and
 * leaves the amount to the steps.
 */
#include "orders/OrderMemberSql.h"

#include "engine/ColumnKind.h"
#include "framework/EditRecordSet.h"
#include "members/LedgerSql.h"
#include "members/MemberRules.h"
#include "members/PinyinInitials.h"
#include "orders/OrderSqlText.h"
#include "resources/StringTable.h"

#include <QVariant>

namespace tyke {

namespace {

// Looks up a text under the "Sale/" prefix; the statement templates as well as the captions and
// messages come from there.
QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }

// An ID of 0 means none here, so it turns into a null value instead of a reference to row 0.
QVariant idValue(qint64 v) { return v ? QVariant(v) : QVariant(); }
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant moneyValue(const std::optional<Money> &m) { return m ? QVariant(m->toSqlText()) : QVariant(); }

// The panel's columns an order save writes, with how each is stored.
struct PanelColumn {
    const char *column;
    // Decides both how two values are compared and how the new one is written as a literal.
    ColumnKind kind;
    QVariant (*get)(const OrderMemberFields &);
};

// The update walks this table, so a panel column missing here is never updated. Name and VIPNO are
// trimmed in the getter, which runs on both the current and the loaded fields: "Ann " against
// "Ann" is no change. The balances are left out because they move through the ledger steps.
const PanelColumn kPanelColumns[] = {
    {"IntroducerID", ColumnKind::Integer, [](const OrderMemberFields &f) { return idValue(f.introducerId); }},
    {"IntroducerIDs", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.introducerIds); }},
    {"Introducer", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.introducer); }},
    {"VIPTypeID", ColumnKind::Integer, [](const OrderMemberFields &f) { return idValue(f.vipTypeId); }},
    {"[Password]", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.password); }},
    {"Name", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.name.trimmed()); }},
    {"ChildName", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.childName); }},
    {"PetName", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.petName); }},
    {"Sex", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.sex); }},
    {"Birthday", ColumnKind::Date, [](const OrderMemberFields &f) { return dateValue(f.birthday); }},
    {"LunarBirthday", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.lunarBirthday); }},
    {"Horoscope", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.horoscope); }},
    {"Mobile", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.mobile); }},
    {"Tel", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.tel); }},
    {"Address", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.address); }},
    {"VIPType", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.vipType); }},
    {"VIPNO", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(f.vipNo.trimmed()); }},
    {"Intro", ColumnKind::Text, [](const OrderMemberFields &f) { return QVariant(savedIntro(f.intro)); }},
    {"VIPDate", ColumnKind::Date, [](const OrderMemberFields &f) { return dateValue(f.vipDate); }},
    {"VIPUse", ColumnKind::Flag, [](const OrderMemberFields &f) { return QVariant(f.vipUse); }},
    {"Times", ColumnKind::Integer, [](const OrderMemberFields &f) { return f.times ? QVariant(*f.times) : QVariant(); }},
    {"Discount", ColumnKind::Double,
     [](const OrderMemberFields &f) { return f.discount ? QVariant(*f.discount) : QVariant(); }},
};

QString literal(const QVariant &v, ColumnKind kind) { return EditRecordSet::literal(v, kind); }

// Shared by insert and update, so both store the same state text for the same approval.
QString approvalState(const ApprovalValues &a) { return a.waits ? s("Submitted") : s("Approved"); }

int ageOf(const QDate &birthday, const QDate &today) { return memberAge(birthday, today); }

} // namespace

// Applied to the current and the loaded list alike before they are compared, so a difference that
// the normalizing removes does not count as a change.
QString savedIntro(const QString &intro) { return normalizedIntro(intro); }

// The introducer's chain and name are written only together with an introducer ID; with ID 0 all
// three are NULL, whatever the texts hold. An empty discount becomes 100. The age is reckoned at
// approval.today, the same day the submit date gets.
QString orderMemberInsertSql(const OrderMemberFields &f, const NewMemberValues &v)
{
    using namespace ordersql;
    const ApprovalValues &a = v.approval;
    const QString name = f.name.trimmed();
    // These values are positional: their order and number must match the column list in the
    // MemberInsert text, so a column added there needs its value at the same place here.
    const QStringList vals{
        id(a.inspectorId), flag(!a.waits), idOrNull(v.personnelId), idOrNull(f.introducerId),
        f.introducerId ? text(f.introducerIds) : QStringLiteral("NULL"),
        f.introducerId ? text(f.introducer) : QStringLiteral("NULL"), id(v.userId), idOrNull(f.vipTypeId),
        QStringLiteral("0"), text(f.password), text(v.guid), id(v.id), text(name), text(f.childName), text(f.petName),
        text(PinyinInitials(name)), text(v.userName), text(v.personnel), text(f.sex), date(f.birthday),
        text(f.lunarBirthday), text(f.horoscope),
        f.birthday.isValid() ? QString::number(ageOf(f.birthday, a.today)) : QStringLiteral("NULL"), text(f.mobile),
        text(f.tel), text(f.address), text(f.vipType), text(f.vipNo.trimmed()), date(f.vipDate), flag(f.vipUse),
        date(f.createDate), f.account ? money(*f.account) : QStringLiteral("NULL"),
        f.times ? QString::number(*f.times) : QStringLiteral("NULL"), number(f.discount.value_or(100.0)),
        f.credited ? money(*f.credited) : QStringLiteral("NULL"),
        f.availableCredited ? money(*f.availableCredited) : QStringLiteral("NULL"),
        // Point, IntroPoint, Intro; buy dates and payments wait for the booking.
        QStringLiteral("0"), QStringLiteral("0"), text(savedIntro(f.intro)), QStringLiteral("NULL"),
        QStringLiteral("NULL"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), text(a.inspector),
        text(approvalState(a)), date(a.today), a.waits ? QStringLiteral("NULL") : date(a.today), QStringLiteral("-1")};
    return s("MemberInsert").arg(values(vals));
}

// Collects one assignment per differing column and returns an empty string when neither a column
// nor a balance differs, so the caller must check for that before running it.
QString orderMemberUpdateSql(qint64 memberId, const OrderMemberFields &now, const OrderMemberFields &loaded,
                             const ApprovalValues &approval)
{
    QStringList sets;
    for (const PanelColumn &c : kPanelColumns) {
        const QVariant v = c.get(now);
        // Compares the values as the column would store them, not as the panel holds them.
        if (EditRecordSet::sameStored(v, c.get(loaded), c.kind))
            continue;
        sets << QLatin1String(c.column) + QStringLiteral(" = ") + literal(v, c.kind);
        // PYCode and Age are derived from Name and Birthday and have to be rewritten with them.
        // The test is on the column text, so renaming either entry in the table would silently
        // stop this.
        if (qstrcmp(c.column, "Name") == 0)
            sets << QStringLiteral("PYCode = ") + ordersql::text(PinyinInitials(now.name.trimmed()));
        if (qstrcmp(c.column, "Birthday") == 0)
            sets << QStringLiteral("Age = ")
                    + (now.birthday.isValid() ? QString::number(ageOf(now.birthday, approval.today))
                                              : QStringLiteral("NULL"));
    }
    // A balance edit adds no assignment of its own but still counts as a change to the member.
    const bool balanceChanged = !EditRecordSet::sameStored(moneyValue(now.account), moneyValue(loaded.account), ColumnKind::Money)
        || !EditRecordSet::sameStored(moneyValue(now.credited), moneyValue(loaded.credited), ColumnKind::Money)
        || !EditRecordSet::sameStored(moneyValue(now.availableCredited), moneyValue(loaded.availableCredited),
                                      ColumnKind::Money);
    // This test must come before the approval columns are added, since the list is never empty
    // afterwards. If only the stored value went from 100 to 150, the update goes on with just the
    // approval columns.
    if (sets.isEmpty() && !balanceChanged)
        return QString();
    // A changed member goes through approval again, as a new one does.
    using namespace ordersql;
    sets << QStringLiteral("InspectorID = ") + id(approval.inspectorId)
         << QStringLiteral("Inspected = ") + flag(!approval.waits)
         << QStringLiteral("Inspector = ") + text(approval.inspector)
         << QStringLiteral("InspectingState = ") + text(approvalState(approval))
         << QStringLiteral("SubmitDate = ") + date(approval.today)
         << QStringLiteral("InspectedDate = ") + (approval.waits ? QStringLiteral("NULL") : date(approval.today));
    // Both values go into a single arg() call, so a "%2" typed into a name or address stays text
    // and is not replaced by the member ID.
    return s("MemberUpdate").arg(sets.join(QStringLiteral(", ")), QString::number(memberId));
}

// Yields at most one step per balance, in table order, and an empty list when none moved. Moving
// by the difference keeps what others booked since loading: loaded 100, shown 150, meanwhile 80 in
// the database gives 130.
QList<LedgerStep> orderMemberBalanceSteps(qint64 memberId, const OrderMemberFields &now,
                                          const OrderMemberFields &loaded, const QString &memberName)
{
    struct Balance {
        const std::optional<Money> OrderMemberFields::*field;
        const char *caption;
        QString (*up)(qint64, Money);        // goes down by its amount: called with -d
        QString (*down)(qint64, Money);      // guarded
    };
    static const Balance kBalances[] = {
        {&OrderMemberFields::account, "AccountCaption", AccountChangeSql, AccountDecreaseGuardedSql},
        {&OrderMemberFields::credited, "CreditedCaption", CreditedChangeSql, CreditedDecreaseGuardedSql},
        {&OrderMemberFields::availableCredited, "AvailableCreditedCaption", AvailableCreditedChangeSql,
         AvailableCreditedDecreaseGuardedSql},
    };
    QList<LedgerStep> steps;
    for (const Balance &b : kBalances) {
        // An empty balance counts as 0, so clearing a loaded 100 is a decrease of 100.
        const Money d = (now.*b.field).value_or(Money()) - (loaded.*b.field).value_or(Money());
        if (d.isZero())
            continue;
        // The change functions subtract their amount, hence the sign: from 100 to 150, d is 50 and
        // -50 is passed. From 100 to 70, d is -30 and the guarded function gets 30, with a refusal
        // text naming the member, the balance and the amount.
        if (d > Money())
            steps << LedgerStep{b.up(memberId, -d), false, QString()};
        else
            steps << LedgerStep{b.down(memberId, d.abs()), true,
                                s("BalanceShort").arg(memberName, s(b.caption), d.abs().toSqlText())};
    }
    return steps;
}

} // namespace tyke
