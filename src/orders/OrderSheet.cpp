/*
 * Fills a ReportData with named text fields and two tables for the printed order. The item and
 * shoot rows are read back from the database by order ID, while the member, header and payment
 * values come from the order in memory, so the caller must pass the order that belongs to that ID.
 * Both queries run before any field is set, which leaves the output empty when either fails.
 * Captions come from the catalogue where it has them, otherwise from the string table.
 */
#include "orders/OrderSheet.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "framework/StudioLines.h"
#include "members/LedgerText.h"
#include "orders/OrderCalc.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("OrderSheet/") + QLatin1String(key)); }

// The catalogue's caption of a column, as the editor captions its field.
QString caption(const TCatalogue *catalogue, const char *table, const char *field, const char *fallbackKey)
{
    // The emptiness test comes after cleaning, so a caption that cleaning reduces to nothing also
    // falls back to the editor's text.
    const QString c = catalogue ? CleanCaption(catalogue->FieldDisplayName(QLatin1String(table), QLatin1String(field))) : QString();
    return c.isEmpty() ? Str(QStringLiteral("WorkEdit/") + QLatin1String(fallbackKey)) : c;
}

QString line(const QString &caption, const QString &text) { return caption + QLatin1Char(':') + text; }

// A null value prints as an empty cell. A value that converts to a date-time prints to the minute,
// for example 2024-05-03 14:30, and one that does not is printed as its own text rather than lost.
QString momentText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : v.toString();
}

} // namespace

QString orderSheetTemplate() { return QStringLiteral("order-standard"); }

bool orderSheetData(Database &db, const TCatalogue *catalogue, const OrderModel &order, qint64 orderId,
                    bool accountShown, ReportData *out)
{
    *out = ReportData();
    // The output was cleared just before, so a caller that reuses a ReportData never sees an
    // earlier order's fields after a failure. If the items query fails, the shoots query is not
    // run.
    ResultSet items, shoots;
    if (!db.OpenQuery(s("ItemsSql").arg(orderId), items) || !db.OpenQuery(s("ShootsSql").arg(orderId), shoots))
        return false;
    const StudioLines studio = StudioLines::read(db, catalogue);
    const OrderMemberFields &m = order.member.fields;
    const OrderHeader &h = order.header;
    const OrderPayment &p = order.payment;

    out->setField(QStringLiteral("Company"), s("Title").arg(studio.name));
    out->setField(QStringLiteral("Code"), line(caption(catalogue, "U_Sale", "Code", "CodeCaption"), h.code));
    out->setField(QStringLiteral("VIPNO"), line(caption(catalogue, "U_Member", "VIPNO", "VIPNOCaption"), m.vipNo));
    out->setField(QStringLiteral("Name"), line(caption(catalogue, "U_Member", "Name", "NameCaption"), m.name));
    out->setField(QStringLiteral("ChildName"), line(caption(catalogue, "U_Member", "ChildName", "ChildNameCaption"), m.childName));
    out->setField(QStringLiteral("Sex"), line(caption(catalogue, "U_Member", "Sex", "SexCaption"), m.sex));
    out->setField(QStringLiteral("Tel"), line(caption(catalogue, "U_Member", "Mobile", "MobileCaption"), m.mobile));
    out->setField(QStringLiteral("Package"), line(caption(catalogue, "U_Sale", "Package", "PackageCaption"), h.package));
    out->setField(QStringLiteral("AccountPayable"),
                  line(caption(catalogue, "U_Sale", "AccountPayable", "AccountPayableCaption"), h.accountPayable.toText(2)));
    out->setField(QStringLiteral("AccountPaid"),
                  line(caption(catalogue, "U_Sale", "AccountPaid", "AccountPaidCaption"), order.accountPaid.toText(2)));
    out->setField(QStringLiteral("NonPayment"),
                  line(caption(catalogue, "U_Sale", "NonPayment", "NonPaymentCaption"), order.nonPayment.toText(2)));
    out->setField(QStringLiteral("CashIn"), line(caption(catalogue, "U_Sale", "CashIn", "CashinCaption"), p.cash.toText(2)));
    // Points are printed as whole numbers, with halves rounded away from zero: 12.5 prints as 13
    // and 12.4 as 12. The order itself keeps the exact value.
    out->setField(QStringLiteral("Point"),
                  line(caption(catalogue, "U_Sale", "Point", "PointCaption"), QString::number(std::llround(p.points))));
    // The field is left unset when the payment field is hidden or nothing was paid from the stored
    // value.
    if (accountShown && !p.stored.isZero()) {
        // The balance left is worked out here, so the order must still hold the member's balance
        // from before this payment: 500.00 with 120.00 paid prints 380.00. A member without a
        // balance counts as zero, which makes the same payment print -120.00.
        const Money left = m.account.value_or(Money()) - p.stored;
        // The three texts go in with one arg call, so a percent sign followed by a digit in a
        // caption is not taken for a later placeholder.
        out->setField(QStringLiteral("Account"), s("AccountLine").arg(caption(catalogue, "U_Sale", "Account", "SaleAccountCaption"),
                                                                      p.stored.toText(2), left.toText(2)));
    }
    out->setField(QStringLiteral("SelfTel"), studio.tel);
    out->setField(QStringLiteral("Address"), studio.address);
    // A remark of blanks only leaves the field unset, so no caption is put out without a text
    // after it.
    if (!h.remark.trimmed().isEmpty())
        out->setField(QStringLiteral("Remark"), line(caption(catalogue, "U_Sale", "Remark", "RemarkCaption"), h.remark));
    out->setField(QStringLiteral("Intro"), studio.footer);
    // Table headings follow the same rule as the column captions: the catalogue's cleaned name
    // first, then the editor's tab text.
    auto tableName = [catalogue](const char *table, const char *fallbackKey) {
        const QString n = catalogue ? CleanCaption(catalogue->TableDisplayName(QLatin1String(table))) : QString();
        return n.isEmpty() ? Str(QStringLiteral("WorkEdit/") + QLatin1String(fallbackKey)) : n;
    };
    out->setField(QStringLiteral("ItemsHeading"), tableName("U_SaleP", "ItemsTab"));
    out->setField(QStringLiteral("ShootsHeading"), tableName("U_SaleD", "ShootsTab"));

    // The items as stored, then a column for the signature.
    ReportTable lines;
    // The order of these columns is the order of the cells in addRow below, so a column must be
    // added or moved in both places.
    lines.addColumn(caption(catalogue, "U_SaleP", "Name", "NameColumn"));
    lines.addColumn(caption(catalogue, "U_SaleP", "Price", "PriceColumn"), true);
    lines.addColumn(caption(catalogue, "U_SaleP", "Number", "NumberColumn"), true);
    lines.addColumn(caption(catalogue, "U_SaleP", "Amount", "AmountColumn"), true);
    lines.addColumn(caption(catalogue, "U_SaleP", "Remark", "RemarkCaption"));
    lines.addColumn(s("Signature"));
    // Amount is taken as stored and not multiplied out again from price and number. The last,
    // empty cell holds the place of the signature column.
    for (int r = 0; r < items.rowCount(); ++r)
        lines.addRow({items.text(r, QStringLiteral("Name")),
                      Money::fromVariant(items.value(r, QStringLiteral("Price"))).toText(2),
                      ledger::quantityText(items.number(r, QStringLiteral("Number"))),
                      Money::fromVariant(items.value(r, QStringLiteral("Amount"))).toText(2),
                      items.text(r, QStringLiteral("Remark")), QString()});
    out->setTable(QStringLiteral("SaleP"), lines);

    // The shoots, each captioned as the editor captions its row.
    ReportTable schedule;
    schedule.addColumn(s("ShootColumn"));
    // These six fields follow the caption column, and the cells of each row below are given in the
    // same order.
    static const char *shootFields[] = {"Operator", "Camerist", "ReserveDate", "SelectDate", "DesignDate", "GetDate"};
    for (const char *f : shootFields)
        schedule.addColumn(caption(catalogue, "U_SaleD", f, "RemarkCaption"));
    // The number of stored rows goes into every row's caption, together with whether the order has
    // a package, so it is the stored count that matters here and not the number of shoots in
    // memory.
    const int n = shoots.rowCount();
    for (int r = 0; r < n; ++r)
        schedule.addRow({ShootCaption(r, n, h.packageId != 0), shoots.text(r, QStringLiteral("Operator")),
                         shoots.text(r, QStringLiteral("Camerist")), momentText(shoots.value(r, QStringLiteral("ReserveDate"))),
                         momentText(shoots.value(r, QStringLiteral("SelectDate"))),
                         momentText(shoots.value(r, QStringLiteral("DesignDate"))),
                         momentText(shoots.value(r, QStringLiteral("GetDate")))});
    out->setTable(QStringLiteral("SaleD"), schedule);
    return true;
}

} // namespace tyke
