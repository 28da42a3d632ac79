/*
 * Builds the settings of one save from the framework context: options are read by key, the date
 * and the person's name through the database, and the captions from the catalogue. The point
 * options read first feed the member options, so that order matters. Without a database or a
 * catalogue the result is still filled, with defaults or fallback texts.
 */
#include "orders/OrderSaveSettings.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "framework/CaptionText.h"
#include "framework/FrameworkContext.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

QString fieldCaption(const TCatalogue *catalogue, const char *table, const char *field, const QString &fallback)
{
    const QString c = catalogue ? catalogue->FieldDisplayName(QLatin1String(table), QLatin1String(field)) : QString();
    return c.isEmpty() ? fallback : CleanCaption(c);
}

} // namespace

OrderSaveSettings OrderSaveSettings::fromContext(const FrameworkContext &ctx, OrderStage stage)
{
    OrderSaveSettings s;
    s.stage = stage;
    auto option = [&ctx](const QString &key) { return ctx.option(key); };
    // The comparison is exact: "true", "1" or an empty value all count as off.
    auto on = [&ctx](const char *key) { return ctx.option(QLatin1String(key)) == QLatin1String("True"); };
    s.userId = ctx.personnelId;
    // Without a database, today stays a null date and userName stays empty; userName also stays
    // empty when the query fails or finds no row.
    if (ctx.db) {
        s.today = ctx.db->ServerTime().date();
        ResultSet rs;
        if (ctx.db->connection().select(Str(QStringLiteral("Sale/PersonnelNameSql")).arg(ctx.personnelId), rs) && !rs.isEmpty())
            s.userName = rs.text(0, QStringLiteral("Name"));
    }
    s.inspectMember = on("InspectMember");
    s.inspectCashIn = on("InspectCashIn");
    s.inspectPoint = on("InspectPoint");
    s.inspectSale = on("InspectSale");
    // This must come before the member options, which copy the start threshold from it.
    s.ledger = LedgerOptions::read(option);
    s.ledger.inspectPoint = s.inspectPoint;
    s.member.useRecommend = on("UseRecommend");
    s.member.recommendPoint = ctx.option(QStringLiteral("RecommendPoint")).trimmed();
    s.member.usePointStart = s.ledger.usePointStart;
    s.member.pointStart = s.ledger.pointStart.toDouble();
    s.member.inspectPoint = s.inspectPoint;
    s.member.inspectMember = s.inspectMember;
    s.points = OrderPointSettings::read(option);
    // The payment fields follow the member's columns the catalogue shows.
    const TCatalogue *cat = ctx.catalogue;
    // An empty caption means the catalogue hides the column, and with it the payment field; having
    // no catalogue at all hides nothing.
    s.accountShown = !cat || !cat->FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Account")).isEmpty();
    s.creditShown = on("UseCreditedPoint")
        && (!cat || !cat->FieldDisplayName(QStringLiteral("U_Member"), QStringLiteral("Credited")).isEmpty());
    s.captions.name = fieldCaption(cat, "U_Member", "Name", Str(QStringLiteral("Sale/NameCaption")));
    s.captions.code = fieldCaption(cat, "U_Sale", "Code", Str(QStringLiteral("Sale/CodeCaption")));
    s.captions.items = Str(QStringLiteral("Sale/ItemsCaption"));
    if (cat) {
        const QString tab = cat->TableDisplayName(QStringLiteral("U_SaleP"));
        if (!tab.isEmpty())
            s.captions.items = CleanCaption(tab);
    }
    return s;
}

} // namespace tyke
