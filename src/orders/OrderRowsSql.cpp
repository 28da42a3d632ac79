/*
 * Turns an order's shoots, lines, photos and header into SQL. The inserts pair one statement
 * holding ? marks with a list of value rows, and each row's values must stand in the column order
 * of the statement text, which comes from the string table. The update of a stored header is built
 * as text instead: it compares the edited header with the loaded one, names just the changed
 * columns and lets the database add payments to what is stored. Nothing is executed here; the
 * caller supplies the first free ID and runs the result inside its transaction.
 */
#include "orders/OrderRowsSql.h"

#include "orders/OrderSqlText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }

// Insert and update both take the state text from here, so it can't disagree with the Inspected
// flag, which is derived from the same waits value.
QString approvalState(const ApprovalValues &a) { return a.waits ? s("Submitted") : s("Approved"); }

// A header column incremented by an amount, a NULL total counting as 0.
QString grown(const char *column, const QString &amount)
{
    // For column Cashin and the amount text 50 this gives "Cashin = IIF(Cashin IS NULL, 0, Cashin)
    // + 50". The database does the adding, so an amount booked since the order was loaded isn't
    // overwritten.
    const QString c = QLatin1String(column);
    return c + QStringLiteral(" = IIF(") + c + QStringLiteral(" IS NULL, 0, ") + c + QStringLiteral(") + ") + amount;
}

// The insert of the table with one ? per value of its rows.
OrderWrites withMarks(OrderWrites w, const char *key)
{
    // The first row decides the number of marks, so all rows of one OrderWrites need the same
    // number of values. With no rows the statement gets 0 marks, and there is nothing to run it
    // with.
    w.sql = s(key).arg(orderparam::marks(w.rows.empty() ? 0 : int(w.rows.front().size())));
    return w;
}

} // namespace

OrderWrites orderShootInserts(qint64 orderId, const QList<OrderShoot> &shoots, qint64 firstId, const GuidSource &guid)
{
    using namespace orderparam;
    OrderWrites out;
    out.rows.reserve(size_t(shoots.size()));
    qint64 next = firstId;
    for (const OrderShoot &r : shoots) {
        // The order of this list is the contract with the SaleDInsert text: a value added, dropped
        // or moved here needs the same change there. Swapping two values of one type would raise
        // no error and fill the wrong columns.
        out.rows.push_back({id(orderId), idOrNull(r.operatorId), idOrNull(r.selectionId), idOrNull(r.designerId),
                            idOrNull(r.getterId), idOrNull(r.cameristId), text(guid()), id(next++), text(r.operatorName),
                            text(r.selection), text(r.designer), text(r.getter), text(r.camerist), minute(r.reserveDate),
                            minute(r.takeDate), minute(r.selectDate), minute(r.designDate), minute(r.publishedDate),
                            minute(r.getDate), text(r.remark)});
    }
    return withMarks(std::move(out), "SaleDInsert");
}

OrderWrites orderLineInserts(qint64 orderId, const QList<OrderLine> &lines, qint64 firstId, const GuidSource &guid)
{
    using namespace orderparam;
    OrderWrites out;
    out.rows.reserve(size_t(lines.size()));
    qint64 next = firstId;
    for (const OrderLine &l : lines) {
        // A skipped line uses up no ID, as next only advances when a row is written: with firstId
        // 40 and the second of three lines not counting, the other two get 40 and 41.
        if (!l.counts())
            continue;
        out.rows.push_back({id(orderId), id(l.productId), id(l.typeId), flag(l.stocks), money(l.inPriceTotal()),
                            flag(l.isPackage), text(guid()), id(next++), text(l.code), text(l.name), text(l.spec),
                            text(l.unit), number(l.number), money(l.price), number(l.discount), money(l.amount),
                            text(l.remark)});
    }
    return withMarks(std::move(out), "SalePInsert");
}

OrderWrites orderPhotoInserts(qint64 orderId, const QList<OrderPhoto> &photos, qint64 firstId, const GuidSource &guid)
{
    using namespace orderparam;
    OrderWrites out;
    out.rows.reserve(size_t(photos.size()));
    qint64 next = firstId;
    for (const OrderPhoto &p : photos) {
        // A name of blanks alone counts as no file, and like a skipped item line it leaves no gap
        // in the IDs.
        if (p.name.trimmed().isEmpty())
            continue;
        out.rows.push_back({id(orderId), text(p.fileExt()), text(guid()), id(next++), flag(p.selected), flag(p.got),
                            text(p.name), text(p.remark)});
    }
    return withMarks(std::move(out), "PhotoInsert");
}

OrderWrites orderHeaderInsert(const OrderHeader &h, const OrderHeaderValues &v)
{
    using namespace orderparam;
    const ApprovalValues &a = v.approval;
    // Covers the whole payment of this save, whereas cash, account and credited below hold the
    // booked parts and can be zero while this isn't.
    const Money paid = v.paidNow;
    OrderWrites out;
    // Gross profit and the unpaid rest are computed here from the same header values that are
    // stored beside them. With cost 300, payable 1000 and 400 paid, the row holds a gross profit
    // of 700 and 600 unpaid. An order that waits for approval gets an empty parameter in place of
    // its approval date.
    out.rows.push_back(
        {id(a.inspectorId), flag(!a.waits), id(h.packageId), id(v.memberId), id(v.userId), id(h.salesId), money(h.cost),
         money(h.accountPayable - h.cost), text(v.guid), id(v.orderId), text(h.name), text(h.childName), text(h.sex),
         text(h.mobile), text(h.tel), text(h.code.trimmed()), text(h.package), text(v.userName), text(h.sales),
         date(h.createDate), money(h.standardMoney), money(h.accountPayable), money(paid),
         money(h.accountPayable - paid), money(v.cash), money(v.account), money(v.credited), number(v.points),
         text(a.inspector), text(approvalState(a)), date(a.today), a.waits ? SqlParam() : date(a.today),
         flag(h.got), text(h.remark)});
    return withMarks(std::move(out), "SaleInsert");
}

QString orderHeaderUpdateSql(const OrderHeader &now, const OrderHeader &loaded, const OrderHeaderValues &v)
{
    using namespace ordersql;
    QStringList sets;
    // The value must already be SQL text, quoted or formatted by the ordersql helpers; it is
    // joined in unchanged.
    auto set = [&sets](const char *column, const QString &value) { sets << QLatin1String(column) + QStringLiteral(" = ") + value; };
    // ID and name are written together when either differs, so the stored pair can't come from two
    // different packages. The same goes for the sales person below.
    if (now.packageId != loaded.packageId || now.package != loaded.package) {
        set("PackageID", id(now.packageId));
        set("Package", text(now.package));
    }
    if (now.salesId != loaded.salesId || now.sales != loaded.sales) {
        set("SalesID", id(now.salesId));
        set("Sales", text(now.sales));
    }
    if (now.name != loaded.name)
        set("Name", text(now.name));
    if (now.childName != loaded.childName)
        set("ChildName", text(now.childName));
    if (now.sex != loaded.sex)
        set("Sex", text(now.sex));
    if (now.mobile != loaded.mobile)
        set("Mobile", text(now.mobile));
    if (now.tel != loaded.tel)
        set("Tel", text(now.tel));
    // Trimmed on both sides, so blanks around the code alone don't count as a change.
    if (now.code.trimmed() != loaded.code.trimmed())
        set("Code", text(now.code.trimmed()));
    if (now.createDate != loaded.createDate)
        set("CreateDate", date(now.createDate));
    if (now.standardMoney != loaded.standardMoney)
        set("StandardMoney", money(now.standardMoney));
    if (now.got != loaded.got)
        set("Got", flag(now.got));
    if (now.remark != loaded.remark)
        set("Remark", text(now.remark));
    // Values computed from other columns use the stored ones where the person
    // changed nothing, so a change booked meanwhile elsewhere is kept.
    const bool payableChanged = now.accountPayable != loaded.accountPayable;
    const bool costChanged = now.cost != loaded.cost;
    // Holds either the new amount or an expression reading the stored column. If only the cost
    // changes, to 350, GrossProfit becomes the stored AccountPayable minus 350.
    const QString payable = payableChanged ? money(now.accountPayable) : QStringLiteral("IIF(AccountPayable IS NULL, 0, AccountPayable)");
    const QString cost = costChanged ? money(now.cost) : QStringLiteral("IIF(Cost IS NULL, 0, Cost)");
    if (payableChanged)
        set("AccountPayable", payable);
    if (costChanged)
        set("Cost", cost);
    // Left alone when neither part changed, since the stored result still fits.
    if (payableChanged || costChanged)
        set("GrossProfit", payable + QStringLiteral(" - ") + cost);
    const QString paid = QStringLiteral("IIF(AccountPaid IS NULL, 0, AccountPaid)");
    // NonPayment adds the payment itself, because the expression counts on AccountPaid having its
    // value from before this update. With 1000 payable, 400 stored as paid and 200 paid now,
    // AccountPaid grows to 600 and NonPayment becomes 1000 - (400 + 200) = 400. Both branches set
    // NonPayment, which is why the column list is never empty.
    if (!v.paidNow.isZero()) {
        sets << grown("AccountPaid", money(v.paidNow));
        set("NonPayment", payable + QStringLiteral(" - (") + paid + QStringLiteral(" + ") + money(v.paidNow) + QLatin1Char(')'));
    } else {
        set("NonPayment", payable + QStringLiteral(" - ") + paid);
    }
    // Zero amounts are left out of the statement, while a negative one is added like any other and
    // lowers the stored total.
    if (!v.cash.isZero())
        sets << grown("Cashin", money(v.cash));
    if (!v.account.isZero())
        sets << grown("Account", money(v.account));
    if (!v.credited.isZero())
        sets << grown("Credited", money(v.credited));
    if (v.points != 0)
        sets << grown("Point", number(v.points));
    // Skipped when the stored approval has to stay as it is, including who approved the order and
    // when.
    if (v.writeApproval) {
        const ApprovalValues &a = v.approval;
        set("InspectorID", id(a.inspectorId));
        set("Inspected", flag(!a.waits));
        set("Inspector", text(a.inspector));
        set("InspectingState", text(approvalState(a)));
        set("SubmitDate", date(a.today));
        set("InspectedDate", a.waits ? QStringLiteral("NULL") : date(a.today));
    }
    return s("SaleUpdate").arg(sets.join(QStringLiteral(", ")), id(v.orderId));
}

} // namespace tyke
