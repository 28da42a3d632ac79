/*
 * Reads members, orders and packages from the database into the in-memory order model, and fills
 * an order from a chosen package. FindOrderCandidates yields pairs of member and order ID;
 * LoadOrder takes such a pair, reads the parts one after another and then derives the package
 * price and the open amount from them. Most rows pass through readRows, which finds the columns by
 * name, and Cells, which reads them by the index of a column enum. ChoosePackage needs no
 * database: it replaces shoots and lines and has the money computed again.
 */
#include "orders/OrderLoad.h"

#include "engine/Connection.h"
#include "engine/RowView.h"
#include "engine/Database.h"
#include "orders/OrderCalc.h"
#include "resources/StringTable.h"

#include <optional>
#include <vector>

namespace tyke {

namespace {

QString s(const char *key) { return Str(QStringLiteral("Sale/") + QLatin1String(key)); }

// Drops the time of day, which momentOf keeps; NULL gives an invalid date in both.
QDate dateOf(const QVariant &v) { return v.isNull() ? QDate() : v.toDateTime().date(); }
QDateTime momentOf(const QVariant &v) { return v.isNull() ? QDateTime() : v.toDateTime(); }

// Shoots a package entitles to: a count that is not stored counts as one.
int growingOf(const QVariant &v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    // "3" gives 3 and "-2" gives 0, while NULL and "abc" give 1.
    return v.isNull() || !ok ? 1 : std::max(0, n);
}

// One row of a running select read by column position: the positions are
// looked up by name once per statement, not once per cell, and a number is
// read with one call into SQLite (NULL reads as 0, as ResultSet reads it). A
// column the result lacks (position -1) reads as NULL.
class Cells {
public:
    // Holds references only, so a Cells object must not be kept beyond the callback it is handed
    // to.
    Cells(const RowView &row, const std::vector<int> &at) : m_row(row), m_at(at) {}
    // The argument c is an index into the list of names given to readRows, not the column number
    // of the result; at() translates it.
    bool isNull(int c) const { return at(c) < 0 || m_row.isNull(at(c)); }
    QVariant value(int c) const { return at(c) < 0 ? QVariant() : m_row.value(at(c)); }
    QString text(int c) const
    {
        // Text columns hold text or NULL (their affinity turns numbers into
        // text), so the stored text is read without asking for the type first.
        if (at(c) < 0)
            return QString();
        // toString copies the characters, so the result stays valid after the select has moved on
        // to the next row.
        const QUtf8StringView t = m_row.text(at(c));
        return t.isNull() ? QString() : t.toString();
    }
    double number(int c) const { return at(c) < 0 ? 0.0 : m_row.number(at(c)); }
    qint64 integer(int c) const { return at(c) < 0 ? 0 : m_row.integer(at(c)); }
    bool flag(int c) const { return number(c) != 0.0; }
    Money money(int c) const { return Money::fromDouble(number(c)); }
    // Keeps NULL apart from a stored zero, which money() would merge.
    std::optional<Money> moneyOrNothing(int c) const { return isNull(c) ? std::nullopt : std::optional<Money>(money(c)); }
    QDate date(int c) const { return dateOf(value(c)); }
    QDateTime moment(int c) const { return momentOf(value(c)); }

private:
    // Not range-checked: c must come from the enum that belongs to the list of names in use.
    int at(int c) const { return m_at[size_t(c)]; }
    const RowView &m_row;
    const std::vector<int> &m_at;
};

// Runs a select and hands every row to fn as Cells over the named columns, in
// the order given.
template<typename Fn>
bool readRows(Connection &conn, const QString &sql, std::initializer_list<const char *> names, Fn fn)
{
    // Stays empty until the first row arrives, which is when the column names are looked up; a
    // select without rows never needs them.
    std::vector<int> at;
    return conn.forEachRowView(sql, [&](const RowView &row) {
        if (at.empty()) {
            std::vector<const char *> columns(size_t(row.columnCount()));
            for (int i = 0; i < row.columnCount(); ++i)
                columns[size_t(i)] = row.columnName(i);
            at.reserve(names.size());
            for (const char *n : names) {
                // A missing column is stored as -1 instead of being left out, so that the names
                // after it keep their index. Of two columns with the same name the first one wins,
                // and the case of ASCII letters does not matter.
                int found = -1;
                for (size_t i = 0; i < columns.size() && found < 0; ++i)
                    if (qstricmp(columns[i], n) == 0)
                        found = int(i);
                at.push_back(found);
            }
        }
        fn(Cells(row, at));
        return true;
    });
}

// Each value is the index of its name in kMemberColumns. The two must be changed together: a name
// inserted in only one of them shifts all later fields, and the compiler does not notice.
enum MemberColumn {
    MId, MName, MChildName, MPetName, MSex, MBirthday, MLunarBirthday, MHoroscope, MMobile, MTel, MAddress,
    MCreateDate, MVipTypeId, MVipType, MVipNo, MIntro, MVipDate, MVipUse, MAccount, MTimes, MDiscount, MCredited,
    MAvailableCredited, MIntroducerId, MIntroducerIds, MIntroducer, MPassword, MPoint, MIntroPoint
};
constexpr std::initializer_list<const char *> kMemberColumns = {
    "ID", "Name", "ChildName", "PetName", "Sex", "Birthday", "LunarBirthday", "Horoscope", "Mobile", "Tel", "Address",
    "CreateDate", "VIPTypeID", "VIPType", "VIPNO", "Intro", "VIPDate", "VIPUse", "Account", "Times", "Discount",
    "Credited", "AvailableCredited", "IntroducerID", "IntroducerIDs", "Introducer", "Password", "Point", "IntroPoint"};

// Fills the member from one row. Fields read as optional tell "nothing stored" from zero, and
// ChoosePackage depends on that: a missing discount becomes 100 there, while a stored 0 stays 0.
void readMember(const Cells &c, OrderMember *m)
{
    OrderMemberFields &f = m->fields;
    m->id = c.integer(MId);
    f.name = c.text(MName);
    f.childName = c.text(MChildName);
    f.petName = c.text(MPetName);
    f.sex = c.text(MSex);
    f.birthday = c.date(MBirthday);
    f.lunarBirthday = c.text(MLunarBirthday);
    f.horoscope = c.text(MHoroscope);
    f.mobile = c.text(MMobile);
    f.tel = c.text(MTel);
    f.address = c.text(MAddress);
    f.createDate = c.date(MCreateDate);
    f.vipTypeId = c.integer(MVipTypeId);
    f.vipType = c.text(MVipType);
    f.vipNo = c.text(MVipNo);
    f.intro = c.text(MIntro);
    f.vipDate = c.date(MVipDate);
    f.vipUse = c.flag(MVipUse);
    f.account = c.moneyOrNothing(MAccount);
    f.times = c.isNull(MTimes) ? std::nullopt : std::optional<qint64>(c.value(MTimes).toLongLong());
    f.discount = c.isNull(MDiscount) ? std::nullopt : std::optional<double>(c.value(MDiscount).toDouble());
    f.credited = c.moneyOrNothing(MCredited);
    f.availableCredited = c.moneyOrNothing(MAvailableCredited);
    f.introducerId = c.integer(MIntroducerId);
    f.introducerIds = c.text(MIntroducerIds);
    f.introducer = c.text(MIntroducer);
    f.password = c.text(MPassword);
    // Has to follow the last assignment to f, so that loaded is a full copy of the fields as they
    // were read.
    m->loaded = f;
    m->point = c.number(MPoint);
    m->introPoint = c.number(MIntroPoint);
    m->openingIntroducerId = f.introducerId;
}

// Runs parallel to kHeaderColumns, under the same rule as MemberColumn.
enum HeaderColumn {
    HId, HCode, HPackageId, HPackage, HSalesId, HSales, HCreateDate, HStandardMoney, HAccountPayable, HCost, HGot,
    HRemark, HName, HChildName, HSex, HMobile, HTel, HAccountPaid
};
constexpr std::initializer_list<const char *> kHeaderColumns = {
    "ID", "Code", "PackageID", "Package", "SalesID", "Sales", "CreateDate", "StandardMoney", "AccountPayable", "Cost",
    "Got", "Remark", "Name", "ChildName", "Sex", "Mobile", "Tel", "AccountPaid"};

// Fills the order from its stored row. The package's price, purchase price and number of shoots
// are not among these columns; LoadOrder works them out once the lines are there.
void readHeader(const Cells &c, OrderModel *o)
{
    OrderHeader &h = o->header;
    o->id = c.integer(HId);
    h.code = c.text(HCode);
    h.packageId = c.integer(HPackageId);
    h.package = c.text(HPackage);
    h.salesId = c.integer(HSalesId);
    h.sales = c.text(HSales);
    h.createDate = c.date(HCreateDate);
    h.standardMoney = c.money(HStandardMoney);
    h.accountPayable = c.money(HAccountPayable);
    h.cost = c.money(HCost);
    h.got = c.flag(HGot);
    h.remark = c.text(HRemark);
    h.name = c.text(HName);
    h.childName = c.text(HChildName);
    h.sex = c.text(HSex);
    h.mobile = c.text(HMobile);
    h.tel = c.text(HTel);
    // The stored sum goes to previouslyPaid, the base to which RecalcPayments adds the payments of
    // the current save.
    o->previouslyPaid = c.money(HAccountPaid);
    o->loadedPayable = h.accountPayable;
}

// Runs parallel to kShootColumns.
enum ShootColumn {
    SId, SOperatorId, SOperator, SSelectionId, SSelection, SDesignerId, SDesigner, SGetterId, SGetter, SCameristId,
    SCamerist, SReserveDate, STakeDate, SSelectDate, SDesignDate, SPublishedDate, SGetDate, SRemark
};
constexpr std::initializer_list<const char *> kShootColumns = {
    "ID", "OperatorID", "Operator", "SelectionID", "Selection", "DesignerID", "Designer", "GetterID", "Getter",
    "CameristID", "Camerist", "ReserveDate", "TakeDate", "SelectDate", "DesignDate", "PublishedDate", "GetDate", "Remark"};

// The dates of a shoot keep their time of day, unlike the order's createDate.
OrderShoot shootOf(const Cells &c)
{
    OrderShoot sh;
    sh.id = c.integer(SId);
    sh.operatorId = c.integer(SOperatorId);
    sh.operatorName = c.text(SOperator);
    sh.selectionId = c.integer(SSelectionId);
    sh.selection = c.text(SSelection);
    sh.designerId = c.integer(SDesignerId);
    sh.designer = c.text(SDesigner);
    sh.getterId = c.integer(SGetterId);
    sh.getter = c.text(SGetter);
    sh.cameristId = c.integer(SCameristId);
    sh.camerist = c.text(SCamerist);
    sh.reserveDate = c.moment(SReserveDate);
    sh.takeDate = c.moment(STakeDate);
    sh.selectDate = c.moment(SSelectDate);
    sh.designDate = c.moment(SDesignDate);
    sh.publishedDate = c.moment(SPublishedDate);
    sh.getDate = c.moment(SGetDate);
    sh.remark = c.text(SRemark);
    return sh;
}

// Runs parallel to kLineColumns.
enum LineColumn {
    LNameId, LTypeId, LCode, LName, LSpec, LUnit, LRemark, LIsPackage, LStocks, LNumber, LPrice, LDiscount, LAmount,
    LInPrice
};
constexpr std::initializer_list<const char *> kLineColumns = {
    "NameID", "TypeID", "Code", "Name", "Spec", "Unit", "Remark", "IsPackage", "Stocks", "Number", "Price", "Discount",
    "Amount", "InPrice"};

OrderLine lineOf(const Cells &c)
{
    OrderLine l;
    l.productId = c.integer(LNameId);
    l.typeId = c.integer(LTypeId);
    l.code = c.text(LCode);
    l.name = c.text(LName);
    l.spec = c.text(LSpec);
    l.unit = c.text(LUnit);
    l.remark = c.text(LRemark);
    l.isPackage = c.flag(LIsPackage);
    l.stocks = c.flag(LStocks);
    l.number = c.number(LNumber);
    l.price = c.money(LPrice);
    // NULL means no reduction, so the line counts at 100 percent; a stored 0 stays 0.
    l.discount = c.isNull(LDiscount) ? 100.0 : c.value(LDiscount).toDouble();
    l.amount = c.money(LAmount);
    // InPrice holds the cost of the whole line, not of one unit: 90 for a quantity of 3 gives a
    // unit price of 30. A quantity of 0 gives a unit price of 0, which avoids the division.
    l.storedInPrice = c.money(LInPrice);
    // The grid shows the unit purchase price; the stored total stays exact
    // while quantity and unit are left alone (OrderLine::inPriceTotal).
    l.unitInPrice = l.number != 0 ? Money::fromDouble(l.storedInPrice.toDouble() / l.number) : Money();
    l.stored = true;
    // Quantity and unit price as read, to be compared with the current ones later. A total of 100
    // for 3 pieces has no exact unit price, so multiplying back could miss the stored total.
    l.loadedNumber = l.number;
    l.loadedUnitInPrice = l.unitInPrice;
    return l;
}

enum PhotoColumn { PId, PName, PSelected, PGot, PRemark };
constexpr std::initializer_list<const char *> kPhotoColumns = {"ID", "Name", "Selected", "Got", "Remark"};

OrderPhoto photoOf(const Cells &c)
{
    // Filled by position, so the order of OrderPhoto's members matters here.
    return OrderPhoto{c.integer(PId), c.text(PName), c.flag(PSelected), c.flag(PGot), c.text(PRemark)};
}

} // namespace

// A blank condition turns into one that is never true, so an empty search finds nothing instead of
// listing everybody. Any other condition is put in unchanged and has to bring its own leading AND,
// as the fallback does.
QString findOrderSql(OrderStage stage, const QString &condition, int limit)
{
    const QString c = condition.trimmed().isEmpty() ? QStringLiteral(" AND (1 = 0) ") : condition;
    // Both values go into a single arg call on purpose: Qt then replaces the two places in one
    // pass, and a "%1" inside the condition, as a LIKE pattern may contain, is left alone.
    return s(stage == OrderStage::Reserve ? "FindMembersSql" : "FindOrdersSql").arg(QString::number(std::max(1, limit)), c);
}

bool FindOrderCandidates(Connection &conn, OrderStage stage, const QString &condition, QList<OrderCandidate> *out,
                         int limit)
{
    // Cleared before the select, so a failed search leaves no earlier hits behind.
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

// Member and header are required: without either the result is not ok. Shoots, lines and photos
// are read independently, and a failure there leaves ok true but clears that part's flag and sets
// the message. Callers therefore have to look at the flags too before they treat an empty list as
// "none stored".
OrderLoadResult LoadOrder(Connection &conn, OrderStage stage, qint64 memberId, qint64 orderId, OrderModel *out)
{
    OrderLoadResult r;
    *out = OrderModel();
    out->stage = stage;
    bool found = false;
    // found separates a select that ran without a row from one that delivered the member; both a
    // failed select and a missing row end the load.
    if (!readRows(conn, s("LoadMemberSql").arg(memberId), kMemberColumns, [&](const Cells &c) {
            readMember(c, &out->member);
            found = true;
        })
        || !found) {
        r.message = messages::kReadFailed;
        return r;
    }
    // The result is deliberately not checked, as an order can be shown without the picture.
    // Returning false ends the reading after the first row.
    conn.forEachRowView(s("LoadMemberPhotoSql").arg(memberId), [&](const RowView &row) {
        out->member.photo = row.value(0).toByteArray();
        return false;
    });
    // A reservation, or a member without an order, needs the member only; header, lists and
    // package stay as a new OrderModel has them.
    if (stage == OrderStage::Reserve || orderId == 0) {
        r.ok = true;
        return r;
    }
    found = false;
    if (!readRows(conn, s("LoadSaleSql").arg(orderId), kHeaderColumns, [&](const Cells &c) {
            readHeader(c, out);
            found = true;
        })
        || !found) {
        r.message = messages::kReadFailed;
        return r;
    }
    r.ok = true;

    // Each part on its own: an order without shoots still shows its items.
    r.shootsRead = readRows(conn, s("LoadShootsSql").arg(orderId), kShootColumns,
                            [&](const Cells &c) { out->shoots << shootOf(c); });
    // A select can fail after some rows have been handed over, so what was collected is dropped
    // instead of passing for the full list. Lines and photos are treated the same way.
    if (!r.shootsRead)
        out->shoots.clear();
    r.linesRead = readRows(conn, s("LoadLinesSql").arg(orderId), kLineColumns,
                           [&](const Cells &c) { out->lines << lineOf(c); });
    if (!r.linesRead)
        out->lines.clear();
    r.photosRead = readRows(conn, s("LoadPhotosSql").arg(orderId), kPhotoColumns,
                            [&](const Cells &c) { out->photos << photoOf(c); });
    if (!r.photosRead)
        out->photos.clear();
    if (!r.shootsRead || !r.linesRead || !r.photosRead)
        r.message = messages::kReadFailed;

    // The package by its stored ID, whatever it is called now or whether it is
    // still offered; gone altogether, its price is what the order's sum leaves.
    OrderHeader &h = out->header;
    // A first value from the shoots that exist, at least 1; the package's own count replaces it
    // when the package is found.
    h.growing = std::max(1, int(out->shoots.size()));
    Money extras, extrasCost;
    for (const OrderLine &l : out->lines)
        if (!l.isPackage) {
            extras += l.amount;
            extrasCost += l.storedInPrice;
        }
    // Stays false both when the package is gone and when its select fails, so the two cases take
    // the same way out below.
    bool known = false;
    if (h.packageId != 0) {
        readRows(conn, s("LoadPackageSql").arg(h.packageId), {"Price", "InPrice", "Growing"}, [&](const Cells &c) {
            // Only the first row counts.
            if (known)
                return;
            known = true;
            h.packagePrice = c.money(0);
            h.packageInPrice = c.money(1);
            h.growing = growingOf(c.value(2));
        });
        if (!known) {
            // RecalcStandardMoney turned round: a list value of 1500 with extras of 300 leaves
            // 1200 for the package, and computing forward again gives 1500. The purchase price is
            // derived from the stored cost in the same way.
            h.packagePrice = h.standardMoney - extras;
            h.packageInPrice = h.cost - extrasCost;
        }
    } else if (h.package.isEmpty()) {
        // Only an order with neither package ID nor package name gets this name; a name stored
        // without an ID is kept.
        h.package = freeSelectionName();
    }
    // Copied last, so that the derived package price, shoot count and name belong to the loaded
    // state and do not look like changes.
    out->loaded = h;
    // Nothing is being paid in this save yet, so the paid sum equals what was stored.
    out->accountPaid = out->previouslyPaid;
    out->nonPayment = h.accountPayable - out->accountPaid;
    return r;
}

bool ReadPackageChoices(Connection &conn, QList<PackageChoice> *out)
{
    // The free selection, with ID 0, is added before the select runs, so the list offers it even
    // when false is returned.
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

// Replaces all shoots and lines of the order, including extra items added by hand and dates
// already entered. AccountPayable is left alone; only NonPayment is computed again from it.
void ChoosePackage(OrderModel &order, const PackageChoice &package, const QList<PackageLine> &lines)
{
    OrderHeader &h = order.header;
    h.packageId = package.id;
    h.package = package.id ? package.name : freeSelectionName();
    h.packagePrice = package.price;
    h.packageInPrice = package.inPrice;
    // A free selection always gets one shoot. A package stored with a count of 0 gets none, as the
    // loop below then does not run.
    h.growing = package.id ? package.growing : 1;
    order.shoots.clear();
    for (int i = 0; i < h.growing; ++i)
        order.shoots << OrderShoot{};
    order.lines.clear();
    // The member's discount alters the amounts shown for the package lines but not StandardMoney,
    // which takes the package price whole.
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
        // A price or quantity that yields no value becomes 0, so the line is kept with an amount
        // of 0.
        l.price = linePrice(pl.price).value_or(Money());
        l.number = lineNumber(pl.number).value_or(0.0);
        l.discount = discount;
        order.lines << l;
    }
    // Amounts before the list value, which is summed from them.
    RecalcLineAmounts(order);
    RecalcStandardMoney(order);
}

} // namespace tyke
