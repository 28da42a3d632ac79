#include "orders/OrderLoad.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "orders/OrderCalc.h"
#include "resources/StringTable.h"

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }

bool isTrue(const QVariant &v) { return !v.isNull() && v.toDouble() != 0.0; }
QDate dateOf(const QVariant &v) { return v.isNull() ? QDate() : v.toDateTime().date(); }
QDateTime momentOf(const QVariant &v) { return v.isNull() ? QDateTime() : v.toDateTime(); }
std::optional<Money> moneyOrNothing(const QVariant &v) { return v.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(v)); }

// Shoots a package entitles to: a count that is not stored counts as one.
int growingOf(const QVariant &v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return v.isNull() || !ok ? 1 : std::max(0, n);
}

void readMember(const ResultSet &rs, OrderMember *m)
{
    auto t = [&rs](const char *c) { return rs.text(0, QLatin1String(c)); };
    auto v = [&rs](const char *c) { return rs.value(0, QLatin1String(c)); };
    OrderMemberFields &f = m->fields;
    m->id = rs.integer(0, QStringLiteral("ID"));
    f.name = t("Name");
    f.childName = t("ChildName");
    f.petName = t("PetName");
    f.sex = t("Sex");
    f.birthday = dateOf(v("Birthday"));
    f.lunarBirthday = t("LunarBirthday");
    f.horoscope = t("Horoscope");
    f.mobile = t("Mobile");
    f.tel = t("Tel");
    f.address = t("Address");
    f.createDate = dateOf(v("CreateDate"));
    f.vipTypeId = rs.integer(0, QStringLiteral("VIPTypeID"));
    f.vipType = t("VIPType");
    f.vipNo = t("VIPNO");
    f.intro = t("Intro");
    f.vipDate = dateOf(v("VIPDate"));
    f.vipUse = isTrue(v("VIPUse"));
    f.account = moneyOrNothing(v("Account"));
    f.times = v("Times").isNull() ? std::nullopt : std::optional<qint64>(v("Times").toLongLong());
    f.discount = v("Discount").isNull() ? std::nullopt : std::optional<double>(v("Discount").toDouble());
    f.credited = moneyOrNothing(v("Credited"));
    f.availableCredited = moneyOrNothing(v("AvailableCredited"));
    f.introducerId = rs.integer(0, QStringLiteral("IntroducerID"));
    f.introducerIds = t("IntroducerIDs");
    f.introducer = t("Introducer");
    f.password = t("Password");
    m->loaded = f;
    m->point = rs.number(0, QStringLiteral("Point"));
    m->introPoint = rs.number(0, QStringLiteral("IntroPoint"));
    m->openingIntroducerId = f.introducerId;
}

void readHeader(const ResultSet &rs, OrderModel *o)
{
    auto t = [&rs](const char *c) { return rs.text(0, QLatin1String(c)); };
    auto money = [&rs](const char *c) { return Money::fromVariant(rs.value(0, QLatin1String(c))); };
    OrderHeader &h = o->header;
    o->id = rs.integer(0, QStringLiteral("ID"));
    h.code = t("Code");
    h.packageId = rs.integer(0, QStringLiteral("PackageID"));
    h.package = t("Package");
    h.salesId = rs.integer(0, QStringLiteral("SalesID"));
    h.sales = t("Sales");
    h.createDate = dateOf(rs.value(0, QStringLiteral("CreateDate")));
    h.standardMoney = money("StandardMoney");
    h.accountPayable = money("AccountPayable");
    h.cost = money("Cost");
    h.got = isTrue(rs.value(0, QStringLiteral("Got")));
    h.remark = t("Remark");
    h.name = t("Name");
    h.childName = t("ChildName");
    h.sex = t("Sex");
    h.mobile = t("Mobile");
    h.tel = t("Tel");
    o->previouslyPaid = money("AccountPaid");
    o->loadedPayable = h.accountPayable;
}

QList<OrderShoot> shootsOf(const ResultSet &rs)
{
    QList<OrderShoot> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto t = [&](const char *c) { return rs.text(r, QLatin1String(c)); };
        auto i = [&](const char *c) { return rs.integer(r, QLatin1String(c)); };
        auto m = [&](const char *c) { return momentOf(rs.value(r, QLatin1String(c))); };
        OrderShoot sh;
        sh.id = i("ID");
        sh.operatorId = i("OperatorID");
        sh.operatorName = t("Operator");
        sh.selectionId = i("SelectionID");
        sh.selection = t("Selection");
        sh.designerId = i("DesignerID");
        sh.designer = t("Designer");
        sh.getterId = i("GetterID");
        sh.getter = t("Getter");
        sh.cameristId = i("CameristID");
        sh.camerist = t("Camerist");
        sh.reserveDate = m("ReserveDate");
        sh.takeDate = m("TakeDate");
        sh.selectDate = m("SelectDate");
        sh.designDate = m("DesignDate");
        sh.publishedDate = m("PublishedDate");
        sh.getDate = m("GetDate");
        sh.remark = t("Remark");
        out << sh;
    }
    return out;
}

QList<OrderLine> linesOf(const ResultSet &rs)
{
    QList<OrderLine> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto t = [&](const char *c) { return rs.text(r, QLatin1String(c)); };
        auto v = [&](const char *c) { return rs.value(r, QLatin1String(c)); };
        OrderLine l;
        l.productId = rs.integer(r, QStringLiteral("NameID"));
        l.typeId = rs.integer(r, QStringLiteral("TypeID"));
        l.code = t("Code");
        l.name = t("Name");
        l.spec = t("Spec");
        l.unit = t("Unit");
        l.remark = t("Remark");
        l.isPackage = isTrue(v("IsPackage"));
        l.stocks = isTrue(v("Stocks"));
        l.number = rs.number(r, QStringLiteral("Number"));
        l.price = Money::fromVariant(v("Price"));
        l.discount = v("Discount").isNull() ? 100.0 : v("Discount").toDouble();
        l.amount = Money::fromVariant(v("Amount"));
        l.storedInPrice = Money::fromVariant(v("InPrice"));
        // The grid shows the unit purchase price; the stored total stays exact
        // while quantity and unit are left alone (OrderLine::inPriceTotal).
        l.unitInPrice = l.number != 0 ? Money::fromDouble(l.storedInPrice.toDouble() / l.number) : Money();
        l.stored = true;
        l.loadedNumber = l.number;
        l.loadedUnitInPrice = l.unitInPrice;
        out << l;
    }
    return out;
}

QList<OrderPhoto> photosOf(const ResultSet &rs)
{
    QList<OrderPhoto> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        OrderPhoto p;
        p.id = rs.integer(r, QStringLiteral("ID"));
        p.name = rs.text(r, QStringLiteral("Name"));
        p.selected = isTrue(rs.value(r, QStringLiteral("Selected")));
        p.got = isTrue(rs.value(r, QStringLiteral("Got")));
        p.remark = rs.text(r, QStringLiteral("Remark"));
        out << p;
    }
    return out;
}

} // namespace

QString findOrderSql(OrderStage stage, const QString &condition, int limit)
{
    const QString c = condition.trimmed().isEmpty() ? QStringLiteral(" AND (1 = 0) ") : condition;
    return s(stage == OrderStage::Reserve ? "FindMembersSql" : "FindOrdersSql").arg(QString::number(std::max(1, limit)), c);
}

bool FindOrderCandidates(Connection &conn, OrderStage stage, const QString &condition, QList<OrderCandidate> *out,
                         int limit)
{
    out->clear();
    ResultSet rs;
    if (!conn.select(findOrderSql(stage, condition, limit), rs))
        return false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        OrderCandidate c;
        c.memberId = rs.integer(r, QStringLiteral("MemberID"));
        c.orderId = rs.integer(r, QStringLiteral("SaleID"));
        c.name = rs.text(r, QStringLiteral("Name"));
        c.childName = rs.text(r, QStringLiteral("ChildName"));
        c.mobile = rs.text(r, QStringLiteral("Mobile"));
        c.vipNo = rs.text(r, QStringLiteral("VIPNO"));
        c.code = rs.text(r, QStringLiteral("Code"));
        c.package = rs.text(r, QStringLiteral("Package"));
        c.createDate = dateOf(rs.value(r, QStringLiteral("SaleCreateDate")));
        c.accountPayable = Money::fromVariant(rs.value(r, QStringLiteral("AccountPayable")));
        *out << c;
    }
    return true;
}

OrderLoadResult LoadOrder(Connection &conn, OrderStage stage, qint64 memberId, qint64 orderId, OrderModel *out)
{
    OrderLoadResult r;
    *out = OrderModel();
    out->stage = stage;
    ResultSet rs;
    if (!conn.select(s("LoadMemberSql").arg(memberId), rs) || rs.isEmpty()) {
        r.message = messages::kReadFailed;
        return r;
    }
    readMember(rs, &out->member);
    ResultSet photo;
    if (conn.select(s("LoadMemberPhotoSql").arg(memberId), photo) && !photo.isEmpty())
        out->member.photo = photo.value(0, 0).toByteArray();
    if (stage == OrderStage::Reserve || orderId == 0) {
        r.ok = true;
        return r;
    }
    ResultSet head;
    if (!conn.select(s("LoadSaleSql").arg(orderId), head) || head.isEmpty()) {
        r.message = messages::kReadFailed;
        return r;
    }
    readHeader(head, out);
    r.ok = true;

    // Each part on its own: an order without shoots still shows its items.
    ResultSet part;
    r.shootsRead = conn.select(s("LoadShootsSql").arg(orderId), part);
    if (r.shootsRead)
        out->shoots = shootsOf(part);
    r.linesRead = conn.select(s("LoadLinesSql").arg(orderId), part);
    if (r.linesRead)
        out->lines = linesOf(part);
    r.photosRead = conn.select(s("LoadPhotosSql").arg(orderId), part);
    if (r.photosRead)
        out->photos = photosOf(part);
    if (!r.shootsRead || !r.linesRead || !r.photosRead)
        r.message = messages::kReadFailed;

    // The package by its stored ID, whatever it is called now or whether it is
    // still offered; gone altogether, its price is what the order's sum leaves.
    OrderHeader &h = out->header;
    h.growing = std::max(1, int(out->shoots.size()));
    Money extras, extrasCost;
    for (const OrderLine &l : out->lines)
        if (!l.isPackage) {
            extras += l.amount;
            extrasCost += l.storedInPrice;
        }
    bool known = false;
    if (h.packageId != 0) {
        ResultSet pkg;
        if (conn.select(s("LoadPackageSql").arg(h.packageId), pkg) && !pkg.isEmpty()) {
            known = true;
            h.packagePrice = Money::fromVariant(pkg.value(0, QStringLiteral("Price")));
            h.packageInPrice = Money::fromVariant(pkg.value(0, QStringLiteral("InPrice")));
            h.growing = growingOf(pkg.value(0, QStringLiteral("Growing")));
        }
        if (!known) {
            h.packagePrice = h.standardMoney - extras;
            h.packageInPrice = h.cost - extrasCost;
        }
    } else if (h.package.isEmpty()) {
        h.package = freeSelectionName();
    }
    out->loaded = h;
    out->accountPaid = out->previouslyPaid;
    out->nonPayment = h.accountPayable - out->accountPaid;
    return r;
}

bool ReadPackageChoices(Connection &conn, QList<PackageChoice> *out)
{
    out->clear();
    *out << PackageChoice{0, freeSelectionName(), 1, Money(), Money()};
    ResultSet rs;
    if (!conn.select(s("PackageChoicesSql"), rs))
        return false;
    for (int r = 0; r < rs.rowCount(); ++r)
        *out << PackageChoice{rs.integer(r, QStringLiteral("ID")), rs.text(r, QStringLiteral("Name")),
                              growingOf(rs.value(r, QStringLiteral("Growing"))),
                              Money::fromVariant(rs.value(r, QStringLiteral("Price"))),
                              Money::fromVariant(rs.value(r, QStringLiteral("InPrice")))};
    return true;
}

void ChoosePackage(OrderModel &order, const PackageChoice &package, const QList<PackageLine> &lines)
{
    OrderHeader &h = order.header;
    h.packageId = package.id;
    h.package = package.id ? package.name : freeSelectionName();
    h.packagePrice = package.price;
    h.packageInPrice = package.inPrice;
    h.growing = package.id ? package.growing : 1;
    order.shoots.clear();
    for (int i = 0; i < h.growing; ++i)
        order.shoots << OrderShoot{};
    order.lines.clear();
    const double discount = order.member.fields.discount.value_or(100.0);
    for (const PackageLine &pl : lines) {
        if (!pl.counts())
            continue;
        OrderLine l;
        l.productId = pl.id;
        l.code = pl.code;
        l.name = pl.name;
        l.spec = pl.spec;
        l.unit = pl.unit;
        l.isPackage = true;
        l.price = linePrice(pl.price).value_or(Money());
        l.number = lineNumber(pl.number).value_or(0.0);
        l.discount = discount;
        order.lines << l;
    }
    RecalcLineAmounts(order);
    RecalcStandardMoney(order);
}

} // namespace tyke
