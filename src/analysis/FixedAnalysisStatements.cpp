/*
 * Turns an analysis id into SQL by filling string-table templates with bracketed captions, a
 * period expression and the WHERE clause. The three entry points member(), sale() and list() each
 * switch on the id and give an empty statement for an id they do not know. Most statements are
 * finished text; the commission list is a pair, a total query and a function that completes the
 * second statement with that total. Field names are fixed here, while the captions come from the
 * AnalysisCaptions object, which is held by reference and must outlive the calls.
 */
#include "analysis/FixedAnalysisStatements.h"

#include "resources/StringTable.h"

namespace tyke {

namespace {
// The template keys share one prefix: s("Idle") reads "AnalysisSql/Idle".
QString s(const char *key) { return Str(QStringLiteral("AnalysisSql/") + QLatin1String(key)); }
const QString kMember = QStringLiteral("U_Member");
const QString kSale = QStringLiteral("U_Sale");
const QString kSaleP = QStringLiteral("U_SaleP");
const QString kPersonnel = QStringLiteral("U_Personnel");
const QString kProduct = QStringLiteral("U_Product");
const QString kExchange = QStringLiteral("U_Exchange");
const QString kExchangeD = QStringLiteral("U_ExchangeD");
} // namespace

QString FixedAnalysisStatements::intervalCode(TrendInterval interval)
{
    switch (interval) {
    case TrendInterval::Year: return QStringLiteral("yyyy");
    case TrendInterval::Quarter: return QStringLiteral("q");
    case TrendInterval::Month: return QStringLiteral("m");
    // In DatePart "ww" is the week of the year; a single "w" would be the day of the week.
    case TrendInterval::Week: return QStringLiteral("ww");
    case TrendInterval::Day: return QStringLiteral("d");
    }
    // Reached only by a value outside the enumerators, such as one cast from a number; it counts
    // as a month.
    return QStringLiteral("m");
}

QString FixedAnalysisStatements::trendWord(TrendInterval interval)
{
    // The key is made from the enumerator's number, so Quarter reads "Analysis/Trend1". Reordering
    // TrendInterval would mix up the words.
    return Str(QStringLiteral("Analysis/Trend%1").arg(int(interval)));
}

QString FixedAnalysisStatements::period(TrendInterval interval, const QString &dateColumn)
{
    return s("Period").arg(intervalCode(interval), dateColumn);
}

// ", VIPType AS <name>, VIPNO AS <name>, ..." of the member lists.
QString FixedAnalysisStatements::memberColumns(bool qualified) const
{
    static const char *fields[] = {"VIPType", "VIPNO", "Personnel", "Sex", "Birthday", "Mobile", "Tel", "Address", "ZIP", "Email"};
    QString out;
    for (const char *f : fields) {
        const QString field = QLatin1String(f);
        // Qualified gives "U_Member.VIPType", as sale analysis 202 asks for; the member page
        // passes false and gets the bare "VIPType". The alias is the same in both cases.
        out += s("ColumnAlias").arg(qualified ? kMember + QLatin1Char('.') + field : field, m_c.alias(kMember, field));
    }
    return out;
}

AnalysisStatement FixedAnalysisStatements::member(const FixedAnalysisInput &in) const
{
    const QString &w = in.where;
    const QString n = QString::number(in.warning);
    switch (in.id) {
    case 100:
        return AnalysisStatement::of(s("VipTypes").arg(m_c.alias(QStringLiteral("U_VIPType"), QStringLiteral("Name")), w));
    case 101:
    case 102:
    case 103: {
        const char *column = in.id == 101 ? "U_Member.VIPDate" : in.id == 102 ? "U_Member.CreateDate" : "U_Member.LatestBuyDate";
        const QString p = period(in.trend, QLatin1String(column));
        // The values go in through one arg() call on purpose: it replaces all the markers in a
        // single pass. Chained calls would also replace a "%1" that happens to stand inside the
        // WHERE clause.
        return AnalysisStatement::of(
            s("MemberTrend").arg(p, trendWord(in.trend), in.id == 101 ? s("NewCardCount") : s("MemberCount"), w));
    }
    case 104:
        return AnalysisStatement::of(s("MemberPersonnel").arg(m_c.alias(kMember, QStringLiteral("Personnel")), w));
    case 105:
    case 106:
    case 107:
    case 108: {
        const QString column = in.id == 105 ? QStringLiteral("Sex")
            : in.id == 106                  ? QStringLiteral("Age")
            : in.id == 107                  ? QStringLiteral("Horoscope")
                                            : QStringLiteral("Area");
        // Sex, Age and Horoscope are counted on the grouped column itself; Area takes its count
        // expression from the string table.
        const QString countColumn = in.id == 108 ? s("AreaCountColumn") : column;
        return AnalysisStatement::of(s("MemberColumn").arg(column, m_c.alias(kMember, column), countColumn, w));
    }
    case 109:
        return AnalysisStatement::of(s("Introducers").arg(m_c.alias(kMember, QStringLiteral("Name")), w));
    case 110: {
        const QString x = s("IdleDays");
        // A warning of 0 or less adds no condition, so the clause stays as composed. With 30,
        // IdleWhere receives the day expression and "30".
        const QString where = in.warning > 0 ? w + s("IdleWhere").arg(x, n) : w;
        return AnalysisStatement::of(s("Idle").arg(m_c.alias(kMember, QStringLiteral("Name")),
                                                   m_c.alias(kMember, QStringLiteral("ChildName")), x, memberColumns(false), where));
    }
    case 111: {
        const QString x = s("CardDays");
        // Unlike 110 and 112, the card condition is added whatever the number is, 0 included.
        const QString where = w + s("CardWhere").arg(x, n);
        return AnalysisStatement::of(s("CardExpiry").arg(m_c.alias(kMember, QStringLiteral("Name")),
                                                         m_c.alias(kMember, QStringLiteral("ChildName")), x, memberColumns(false), where));
    }
    case 112: {
        const QString where = in.warning > 0 ? w + s("CycleWhere").arg(n) : w;
        return AnalysisStatement::of(s("Cycle").arg(m_c.alias(kMember, QStringLiteral("Name")),
                                                    m_c.alias(kMember, QStringLiteral("ChildName")), memberColumns(false), where));
    }
    default:
        return {};
    }
}

QString FixedAnalysisStatements::commission(const QString &totalText) const
{
    // The total is the fifth value and becomes part of the SQL text, which is why it arrives as
    // decimal text and not as a number to be formatted here.
    return s("Commission").arg(m_c.alias(kPersonnel, QStringLiteral("Name")), m_c.alias(kPersonnel, QStringLiteral("Department")),
                               m_c.alias(kPersonnel, QStringLiteral("Sex")), m_c.alias(kPersonnel, QStringLiteral("CardNo")),
                               totalText);
}

AnalysisStatement FixedAnalysisStatements::sale(const FixedAnalysisInput &in) const
{
    const QString &w = in.where;
    // Products and packages take the same four captions and differ only in the template named by
    // key.
    auto product = [&](const char *key) {
        return s(key).arg(m_c.alias(kProduct, QStringLiteral("Name")), m_c.alias(kProduct, QStringLiteral("Type")),
                          m_c.alias(kProduct, QStringLiteral("Spec")), m_c.alias(kProduct, QStringLiteral("Unit")), w);
    };
    switch (in.id) {
    case 200:
        return AnalysisStatement::of(s("SaleTrend").arg(period(in.trend, QStringLiteral("CreateDate")), trendWord(in.trend), w));
    case 201:
        return AnalysisStatement::of(s("ProductTypes").arg(m_c.alias(QStringLiteral("U_ProductType"), QStringLiteral("Name")), w));
    case 202:
        return AnalysisStatement::of(s("SaleMembers").arg(m_c.alias(kMember, QStringLiteral("Name")),
                                                          m_c.alias(kMember, QStringLiteral("ChildName")), memberColumns(true), w));
    case 203:
    case 204:
        // Both staff lists share one template; only the join differs, SalesJoin for 203 and
        // DresserJoin for 204.
        return AnalysisStatement::of(s("SalePersons").arg(m_c.alias(kPersonnel, QStringLiteral("Name")),
                                                          m_c.alias(kPersonnel, QStringLiteral("Department")),
                                                          in.id == 203 ? s("SalesJoin") : s("DresserJoin"), w));
    case 205:
        return AnalysisStatement::of(s("Photographers").arg(m_c.alias(kPersonnel, QStringLiteral("Name")),
                                                            m_c.alias(kPersonnel, QStringLiteral("Department")), w));
    case 206:
        return AnalysisStatement::of(product("Products"));
    case 207:
        return AnalysisStatement::of(product("Packages"));
    case 208: {
        // StockWhere applies to every stock list; the low-stock limit is added only for a number
        // above 0, so 5 adds StockLowWhere with "5".
        QString where = w + s("StockWhere");
        if (in.warning > 0)
            where += s("StockLowWhere").arg(QString::number(in.warning));
        return AnalysisStatement::of(s("Stock").arg(
            m_c.alias(kProduct, QStringLiteral("Name")), m_c.alias(kProduct, QStringLiteral("Number")),
            m_c.alias(kProduct, QStringLiteral("Type")), m_c.alias(kProduct, QStringLiteral("Spec")),
            m_c.alias(kProduct, QStringLiteral("Unit")), m_c.alias(kProduct, QStringLiteral("InPrice")),
            m_c.alias(kProduct, QStringLiteral("DrawOut")), where));
    }
    case 209: {
        AnalysisStatement st;
        st.totalSql = s("CommissionTotal").arg(w);
        // Composed now: the total arrives on the thread that runs the statements.
        const QString slot = QStringLiteral("\u0001");
        // The control character marks the place of the total, since it does not turn up in
        // ordinary captions or SQL. A total of "1250.50" later replaces the mark and nothing else.
        const QString text = commission(slot);
        // Both strings are captured by value. The lambda outlives this object and the captions it
        // refers to, which are locals of the page's BuildStatement(), so it must not call
        // commission() itself.
        st.withTotal = [text, slot](const QString &total) { return QString(text).replace(slot, total); };
        return st;
    }
    default:
        return {};
    }
}

AnalysisStatement FixedAnalysisStatements::list(const FixedAnalysisInput &in) const
{
    const QString &w = in.where;
    if (in.id == 1) {
        auto sale = [&](const char *f) { return m_c.alias(kSale, QLatin1String(f)); };
        auto line = [&](const char *f) { return m_c.alias(kSaleP, QLatin1String(f)); };
        // The order and its line both have a Remark field. The line's name gets a prefix before it
        // is bracketed, so that the two result columns can be told apart.
        const QString remark = AnalysisCaptions::bracket(s("SaleLineRemarkPrefix") + m_c.name(kSaleP, QStringLiteral("Remark")));
        // The values match the template's markers by position: the order's fields first, then the
        // line's, the two remarks as 22nd and 23rd and the WHERE clause as 24th. A field added in
        // the middle shifts every marker after it.
        return AnalysisStatement::of(s("SaleLines").arg(
            sale("Name"), sale("Code"), sale("ChildName"), sale("Sex"), sale("Mobile"), sale("Tel"), sale("Sales"),
            sale("CreateDate"), sale("StandardMoney"), sale("AccountPayable"), sale("AccountPaid"), sale("NonPayment"),
            sale("CashIn"), sale("Point"), line("Name"), line("Spec"), line("Unit"), line("Number"), line("Price"),
            line("Discount"), line("Amount"), sale("Remark"), remark, w));
    }
    if (in.id == 2) {
        auto ex = [&](const char *f) { return m_c.alias(kExchange, QLatin1String(f)); };
        auto line = [&](const char *f) { return m_c.alias(kExchangeD, QLatin1String(f)); };
        const QString remark = AnalysisCaptions::bracket(s("ExchangeLineRemarkPrefix") + m_c.name(kExchangeD, QStringLiteral("Remark")));
        // Here too the position counts: four fields of the exchange, six of its line, the remark,
        // and the WHERE clause as the 12th value.
        return AnalysisStatement::of(s("ExchangeLines").arg(ex("Name"), ex("Code"), ex("Sales"), ex("CreateDate"), line("Name"),
                                                            line("Spec"), line("Unit"), line("Number"), line("Point"),
                                                            line("Amount"), remark, w));
    }
    return {};
}

} // namespace tyke
