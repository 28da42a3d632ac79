/*
 * Reads a saved exchange voucher and its lines back from the database and turns them into the
 * named fields and the one table of a printed slip. exchangeSlipData runs both queries before it
 * sets a field, then fills what the two kinds share and what belongs to one kind only. The kind
 * also decides the field names and the table's columns, so exchangeSlipTemplate has to be asked
 * with the same kind as the data.
 */
#include "orders/ExchangeSlip.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "framework/StudioLines.h"
#include "members/LedgerText.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Exchange/") + QLatin1String(key)); }

// Falls back to the raw field name when there is no catalogue or the cleaned caption is empty, so
// a value is not printed without a label.
QString caption(const TCatalogue *catalogue, const QString &table, const QString &field)
{
    const QString c = catalogue ? CleanCaption(catalogue->FieldDisplayName(table, field)) : QString();
    return c.isEmpty() ? field : c;
}

// Two fixed decimals, so 12.5 prints as 12.50; quantities go through ledger::quantityText instead.
QString pointsText(double v) { return QString::number(v, 'f', 2); }

// A value that does not convert to a date is printed as its stored text, and a null one as
// nothing.
QString dateText(const QVariant &v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
}

} // namespace

QString exchangeSlipTemplate(ExchangeSlipKind kind)
{
    return kind == ExchangeSlipKind::Standard ? QStringLiteral("exchange-standard") : QStringLiteral("exchange-ticket");
}

// Resets out before reading, so a false return leaves it empty instead of holding an earlier slip.
bool exchangeSlipData(Database &db, const TCatalogue *catalogue, qint64 voucherId, ExchangeSlipKind kind,
                      const ExchangeSlipOptions &options, ReportData *out)
{
    *out = ReportData();
    ResultSet head;
    ResultSet lines;
    if (!db.OpenQuery(s("HeaderSql").arg(voucherId), head) || !db.OpenQuery(s("LinesSql").arg(voucherId), lines))
        return false;
    // A voucher without its header row is refused, while one without lines still yields a slip
    // with an empty table.
    if (head.isEmpty())
        return false;
    const QString ex = QStringLiteral("U_Exchange");
    const QString exd = QStringLiteral("U_ExchangeD");
    const bool standard = kind == ExchangeSlipKind::Standard;
    const StudioLines studio = StudioLines::read(db, catalogue);

    out->setField(QStringLiteral("Company"), s(standard ? "CompanyStandard" : "CompanyTicket").arg(studio.name));
    const QString member = caption(catalogue, ex, QStringLiteral("Name")) + QLatin1Char(':') + head.text(0, QStringLiteral("Name"));
    const QString date = caption(catalogue, ex, QStringLiteral("CreateDate")) + QLatin1Char(':')
        + dateText(head.value(0, QStringLiteral("CreateDate")));
    // With showPoint off the field is not set at all, on either kind of slip.
    if (options.showPoint)
        out->setField(QStringLiteral("Point"), s("PointLine").arg(caption(catalogue, ex, QStringLiteral("Point")),
                                                                  ledger::quantityText(head.number(0, QStringLiteral("Point")))));
    if (standard) {
        out->setField(QStringLiteral("Member"), member);
        out->setField(QStringLiteral("CreateDate"), date);
        out->setField(QStringLiteral("Sales"), caption(catalogue, ex, QStringLiteral("Sales")) + QLatin1Char(':')
                                                   + head.text(0, QStringLiteral("Sales")));
        if (options.showCode)
            out->setField(QStringLiteral("Code"), caption(catalogue, ex, QStringLiteral("Code")) + QLatin1Char(':')
                                                      + head.text(0, QStringLiteral("Code")));
        // A remark of blanks only leaves the field out, since otherwise its caption would stand
        // there alone.
        const QString remark = head.text(0, QStringLiteral("Remark")).trimmed();
        if (!remark.isEmpty())
            out->setField(QStringLiteral("Remark"), caption(catalogue, ex, QStringLiteral("Remark")) + QLatin1Char(':') + remark);
        out->setField(QStringLiteral("SignMember"), s("SignMember"));
        out->setField(QStringLiteral("SignStaff"), s("SignStaff"));
    } else {
        // The ticket takes the same member and date texts under other field names than the sheet.
        out->setField(QStringLiteral("Name"), member);
        out->setField(QStringLiteral("SaleDate"), date);
        out->setField(QStringLiteral("Tel"), studio.tel);
        out->setField(QStringLiteral("Address"), studio.address);
        out->setField(QStringLiteral("Footer"), studio.footer);
    }

    // Headings and cells are matched by position only, so each test of standard here needs its
    // twin in the row loop below. The sheet has six columns, the ticket four: it drops unit and
    // remark.
    ReportTable table;
    table.addColumn(caption(catalogue, QStringLiteral("U_Product"), QStringLiteral("Name")));
    if (standard)
        table.addColumn(caption(catalogue, QStringLiteral("U_Product"), QStringLiteral("Unit")));
    table.addColumn(caption(catalogue, exd, QStringLiteral("Number")), true);
    table.addColumn(caption(catalogue, exd, QStringLiteral("Point")), true);
    table.addColumn(caption(catalogue, exd, QStringLiteral("Amount")), true);
    if (standard)
        table.addColumn(caption(catalogue, exd, QStringLiteral("Remark")));
    for (int r = 0; r < lines.rowCount(); ++r) {
        QStringList row{lines.text(r, QStringLiteral("Name"))};
        if (standard)
            row << lines.text(r, QStringLiteral("Unit"));
        row << ledger::quantityText(lines.number(r, QStringLiteral("Number")))
            << pointsText(lines.number(r, QStringLiteral("Point")))
            << pointsText(lines.number(r, QStringLiteral("Amount")));
        if (standard)
            row << lines.text(r, QStringLiteral("Remark"));
        table.addRow(row);
    }
    out->setTable(QStringLiteral("Lines"), table);
    return true;
}

} // namespace tyke
