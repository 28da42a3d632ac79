// The built-in analyses on the generated studio: each statement as the analysis
// pages compose it (Jet text through the engine, read-only, as the page's reader
// runs it) against hand-written SQLite computing the same rows.
#include "BenchCases.h"
#include "StallProbe.h"
#include "BenchStudio.h"

#include "analysis/AnalysisCaptions.h"
#include "analysis/AnalysisDefinition.h"
#include "analysis/AnalysisWhere.h"
#include "analysis/FixedAnalysisStatements.h"
#include "analysis/TfrmFixedAnalysis.h"
#include "analysis/AnalysisFilterBar.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeDateQuery.h"
#include "catalogue/TCatalogue.h"
#include "engine/Money.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <ctime>
#include <memory>
#include <cmath>
#include <cstdio>
#include <deque>

namespace tyke::bench {

namespace {

// One comparison of the benchmark: engineRun runs the Jet statement and rawRun the native text.
// `raw` starts null; rawStatement fills it on first use and keeps it, so timing and verification
// step the same prepared statement.
struct AnalysisCase {
    std::string name;
    AnalysisStatement jet;
    QString native;
    sqlite3_stmt *raw = nullptr;
};

// A deque, because add() keeps the address of the newest element inside its benchmark closures:
// push_back on a deque leaves references to existing elements valid, while a growing vector would
// move them.
std::deque<AnalysisCase> &cases()
{
    static std::deque<AnalysisCase> c;
    return c;
}

// The stored time of the studio's clock, for the hand-written day counts.
const char *kNow = "'2026-06-15 10:30:00'";

// Whole calendar days from a date expression to the studio's clock. date() drops the time of day
// first, so 2026-05-15 22:00 gives 31. A NULL date gives NULL, which no comparison in a WHERE
// clause accepts.
QString days(const QString &from) { return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(from, QLatin1String(kNow)); }

// A sum of money exact to four places, as the engine keeps currency: in ten-thousandths.
QString money(const QString &sum)
{
    // Callers pass the whole aggregate, and the wrapper is taken off so that rounding happens per
    // row: "SUM(s.AccountPayable)" has 21 characters, and mid(4, 16) leaves "s.AccountPayable".
    QString inner = sum;
    if (inner.startsWith(QLatin1String("SUM(")) && inner.endsWith(QLatin1Char(')')))
        inner = inner.mid(4, inner.size() - 5);
    // Each amount becomes an integer before it is added, so no binary fraction error builds up:
    // 0.1 and 0.2 sum as 1000 + 2000 = 3000 and come out as 0.3. NULL amounts are skipped, and a
    // group holding only NULLs yields NULL.
    return QStringLiteral("(SUM(CAST(round(%1 * 10000) AS INTEGER)) / 10000.0)").arg(inner);
}

// The one value as both sides are compared: numbers to four places, text as stored.
QString cellText(int type, qint64 i, double d, const QString &t)
{
    switch (type) {
    // NULL has a mark of its own, so it doesn't compare equal to an empty string.
    case SQLITE_NULL: return QStringLiteral("∅");
    case SQLITE_INTEGER: return QString::number(i);
    case SQLITE_FLOAT: {
        // One side may return an integer where the other returns a real, so 12.0 is written as
        // "12". The bound keeps the cast within qint64 and below the size where doubles stop
        // holding every whole number.
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        // Smaller differences than the fourth place disappear here: 12.34567 is compared as
        // "12.3457".
        return QString::number(d, 'f', 4);
    }
    default: return t;
    }
}

// The engine side: the total first where the analysis has one, then every value of every row.
bool engineRun(Connection &c, const AnalysisStatement &st, long long *rows, QStringList *texts, QString *error)
{
    QString sql = st.sql;
    // The total's query is part of the timed work, since the statement can't be completed until
    // its value has been put into the text by withTotal.
    if (!st.totalSql.isEmpty()) {
        QVariant total;
        // The callback keeps the first column and returns false to ask for no further rows. On
        // failure the function leaves before `*rows` is written, so callers start that variable at
        // zero.
        if (!c.forEachRowViewReadOnly(st.totalSql, [&](const RowView &v) { return total = v.value(0), false; })) {
            *error = c.lastError().message;
            return false;
        }
        sql = st.withTotal(Money::fromVariant(total).toSqlText());
    }
    long long n = 0;
    // With `texts` null, as in the benchmarks, values are read but not formatted, which keeps
    // string building out of the timing. Verification passes a list and gets one joined line per
    // row.
    const bool ok = c.forEachRowViewReadOnly(sql, [&](const RowView &row) {
        ++n;
        QStringList cells;
        for (int i = 0; i < row.columnCount(); ++i) {
            switch (row.type(i)) {
            case RowView::Type::Null:
                if (texts)
                    cells << cellText(SQLITE_NULL, 0, 0, QString());
                break;
            case RowView::Type::Integer:
                // The value is otherwise unused when timing; DoNotOptimize keeps the compiler from
                // dropping the read.
                benchmark::DoNotOptimize(row.integer(i));
                if (texts)
                    cells << cellText(SQLITE_INTEGER, row.integer(i), 0, QString());
                break;
            case RowView::Type::Real:
                benchmark::DoNotOptimize(row.number(i));
                if (texts)
                    cells << cellText(SQLITE_FLOAT, 0, row.number(i), QString());
                break;
            // Whatever is not null, integer or real is read as text, matching the default branch
            // of rawRun.
            default: {
                const QUtf8StringView t = row.text(i);
                benchmark::DoNotOptimize(t.data());
                if (texts)
                    cells << t.toString();
            }
            }
        }
        if (texts)
            *texts << cells.join(QLatin1Char('|'));
        return true;
    });
    // The translated SQL goes into the message, because a failure in it can't be understood from
    // the Jet text alone.
    if (!ok)
        *error = c.lastError().message + QStringLiteral(" [") + c.lastError().nativeSql + QLatin1Char(']');
    *rows = n;
    return ok;
}

// Steps an already prepared statement through all its rows and reads each column by its stored
// type, mirroring engineRun so that both cost the same reads and yield the same cell texts.
// Preparation is left to rawStatement and stays outside the timed loop.
bool rawRun(sqlite3_stmt *st, long long *rows, QStringList *texts)
{
    long long n = 0;
    const int columns = sqlite3_column_count(st);
    // Declared outside the loop because the last code tells a finished result from a failed step.
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++n;
        QStringList cells;
        for (int i = 0; i < columns; ++i) {
            // The type is asked for before any value is fetched: fetching text may convert the
            // column, after which SQLite no longer defines what its type reports.
            const int type = sqlite3_column_type(st, i);
            qint64 iv = 0;
            double dv = 0;
            QString tv;
            switch (type) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: benchmark::DoNotOptimize(iv = sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(dv = sqlite3_column_double(st, i)); break;
            default: {
                // Text is fetched before sqlite3_column_bytes, so the length belongs to the UTF-8
                // form that the pointer refers to.
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                benchmark::DoNotOptimize(p);
                if (texts)
                    tv = QString::fromUtf8(p, sqlite3_column_bytes(st, i));
            }
            }
            if (texts)
                cells << cellText(type, iv, dv, tv);
        }
        if (texts)
            *texts << cells.join(QLatin1Char('|'));
    }
    // Makes the statement ready for the next iteration and ends its read of the database. The
    // outcome is already held in `rc`.
    sqlite3_reset(st);
    *rows = n;
    return rc == SQLITE_DONE;
}

// Prepares the native text once per case. The benchmark library may call a benchmark function
// several times while it settles the iteration count, and later calls get the kept statement.
// After a failure the pointer stays null, so the next call tries again and sets the error again.
sqlite3_stmt *rawStatement(AnalysisCase &c, QString *error)
{
    if (!c.raw)
        c.raw = BenchStudio::instance().rawPrepare(c.native, error);
    return c.raw;
}

// Stores the case and registers its "/engine" and "/raw" pair. The closures run only later, when
// the benchmarks are started, and therefore hold a pointer to the stored case and none of the
// arguments.
void add(const std::string &name, const AnalysisStatement &jet, const QString &native)
{
    cases().push_back({name, jet, native});
    AnalysisCase *c = &cases().back();
    benchmark::RegisterBenchmark((name + "/engine").c_str(), [c](benchmark::State &state) {
        Connection &conn = BenchStudio::instance().engine();
        long long rows = 0;
        QString error;
        for (auto _ : state) {
            if (!engineRun(conn, c->jet, &rows, nullptr, &error)) {
                // SkipWithError doesn't leave the loop by itself, so the break has to follow.
                state.SkipWithError(error.toUtf8().constData());
                break;
            }
        }
        // Each run overwrites `rows`, so the counter shows the rows of one execution and not their
        // sum over the iterations.
        state.counters["rows"] = double(rows);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "/raw").c_str(), [c](benchmark::State &state) {
        QString error;
        sqlite3_stmt *st = rawStatement(*c, &error);
        if (!st) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        long long rows = 0;
        for (auto _ : state)
            rawRun(st, &rows, nullptr);
        state.counters["rows"] = double(rows);
    })->Unit(benchmark::kMillisecond);
}

// The alias comes with its dot: "m." gives "m.VIPType, m.VIPNO, ...", and an empty one gives bare
// names. The order of the columns matters, as verification compares rows cell by cell.
QString memberColumns(const QString &alias)
{
    QStringList out;
    for (const char *f : {"VIPType", "VIPNO", "Personnel", "Sex", "Birthday", "Mobile", "Tel", "Address", "ZIP", "Email"})
        out << alias + QLatin1String(f);
    return out.join(QStringLiteral(", "));
}

// Members' count and spending per value of a member expression; the period of a
// trend or a grouping column. NULL groups keep NULL counts, as the joins of the
// analysis leave them.
QString byMember(const QString &expr, const QString &labelSelect, bool distinct)
{
    // Counted apart from the sales: in a join with U_Sale a member with three sales would count
    // three times. GROUP BY 1 groups by the expression in the first column.
    const QString counts = QStringLiteral("SELECT %1 AS k, COUNT(*) AS n FROM U_Member WHERE Closed = 0 GROUP BY 1").arg(expr);
    // Once U_Member is aliased as m its full name no longer resolves, so the prefix is rewritten,
    // U_Member.VIPDate becoming m.VIPDate. The copy is needed because replace() edits in place and
    // `expr` is used again below.
    const QString sums = QStringLiteral("SELECT %1 AS k, %2 AS s FROM U_Member m JOIN U_Sale s ON m.ID = s.NameID "
                                        "WHERE m.Closed = 0 GROUP BY 1")
                             .arg(QString(expr).replace(QLatin1String("U_Member."), QLatin1String("m.")), money(QStringLiteral("SUM(s.AccountPayable)")));
    // Trends take this branch and ignore `labelSelect`. NULL never equals NULL in the join, so the
    // group without a key gets no sum, and the CASE blanks its count as well.
    if (!distinct)
        return QStringLiteral("SELECT a.k, CASE WHEN a.k IS NULL THEN NULL ELSE a.n END AS n, b.s FROM (%1) a LEFT JOIN (%2) b ON b.k = a.k "
                              "ORDER BY b.s DESC, 2 DESC")
            .arg(counts, sums);
    // The label of a group is a member column beside the key (the staff member's name).
    return QStringLiteral("SELECT DISTINCT l.label, a.n, b.s FROM (SELECT DISTINCT %1 AS k, %2 AS label FROM U_Member WHERE Closed = 0) l "
                          "LEFT JOIN (%3) a ON a.k = l.k LEFT JOIN (%4) b ON b.k = l.k ORDER BY b.s DESC, a.n DESC")
        .arg(expr, labelSelect, counts, sums);
}

} // namespace

// Must run before verifyAnalyses, which walks the list filled here. For each analysis the engine's
// statement comes from FixedAnalysisStatements, and the native text beside it has to return the
// same columns in the same order.
void registerAnalysisCases()
{
    BenchStudio &s = BenchStudio::instance();
    // Static, as are the two objects after it: captions is given this catalogue's address, and the
    // statements are built on the captions, so they are created in this order and stay alive after
    // the function returns.
    static TCatalogue catalogue(s.db());
    catalogue.LoadTableCatalogue();
    catalogue.LoadFieldCatalogue();
    static AnalysisCaptions captions(&catalogue);
    static FixedAnalysisStatements f(captions);
    // Builds the condition from the tables that S_Analysis lists for the analysis, with no filter
    // set. An id without a row gives an empty table list.
    auto where = [&](qint64 id) {
        ResultSet rs;
        s.db().OpenQuery(QStringLiteral("SELECT TableName FROM S_Analysis WHERE ID = %1").arg(id), rs);
        return AnalysisWhere::compose(AnalysisDefinition::splitList(rs.isEmpty() ? QString() : rs.text(0, QStringLiteral("TableName"))), {},
                                      QString(), QString());
    };
    // The last argument is the threshold of the warning analyses, in days here and in stock for
    // sale(208, 5). It has to match the number written into the native text.
    auto member = [&](qint64 id, int warning = 0) { return f.member({id, where(id), TrendInterval::Month, warning}); };
    auto sale = [&](qint64 id, int warning = 0) { return f.sale({id, where(id), TrendInterval::Month, warning}); };
    // Months of different years fall together: June 2025 and June 2026 are both 6. The '%m'
    // survives arg(), which replaces only numbered places.
    const QString month = QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)");

    // Left joins from the level table keep levels without members or sales, with NULL in those
    // columns.
    add("analysis/100_card_levels", member(100),
        QStringLiteral("SELECT t.ID, t.Name, a.n, b.s FROM U_VIPType t "
                       "LEFT JOIN (SELECT VIPTypeID, COUNT(*) AS n FROM U_Member WHERE Closed = 0 GROUP BY VIPTypeID) a ON a.VIPTypeID = t.ID "
                       "LEFT JOIN (SELECT m.VIPTypeID, %1 AS s FROM U_Member m JOIN U_Sale s ON m.ID = s.NameID WHERE m.Closed = 0 "
                       "GROUP BY m.VIPTypeID) b ON b.VIPTypeID = t.ID ORDER BY b.s DESC, a.n DESC")
            .arg(money(QStringLiteral("SUM(s.AccountPayable)"))));
    add("analysis/101_new_cards_by_month", member(101), byMember(month.arg(QStringLiteral("U_Member.VIPDate")), QString(), false));
    add("analysis/102_registered_by_month", member(102), byMember(month.arg(QStringLiteral("U_Member.CreateDate")), QString(), false));
    add("analysis/103_latest_purchase_by_month", member(103),
        byMember(month.arg(QStringLiteral("U_Member.LatestBuyDate")), QString(), false));
    // Grouped by the staff member's id but shown by name; the four cases below use one column as
    // both key and label.
    add("analysis/104_staff", member(104), byMember(QStringLiteral("U_Member.PersonnelID"), QStringLiteral("Personnel"), true));
    add("analysis/105_sex", member(105), byMember(QStringLiteral("U_Member.Sex"), QStringLiteral("Sex"), true));
    add("analysis/106_age", member(106), byMember(QStringLiteral("U_Member.Age"), QStringLiteral("Age"), true));
    add("analysis/107_zodiac", member(107), byMember(QStringLiteral("U_Member.Horoscope"), QStringLiteral("Horoscope"), true));
    add("analysis/108_area", member(108), byMember(QStringLiteral("U_Member.Area"), QStringLiteral("Area"), true));
    // Here i is the introduced member and m the introducer. The inner join drops members who
    // introduced nobody, while the left join keeps introducers whose members bought nothing, with
    // a NULL sum.
    add("analysis/109_introducers", member(109),
        QStringLiteral("SELECT DISTINCT m.Name, a.n, b.s FROM U_Member m "
                       "JOIN (SELECT IntroducerID, COUNT(*) AS n FROM U_Member WHERE Closed = 0 GROUP BY IntroducerID) a ON a.IntroducerID = m.ID "
                       "LEFT JOIN (SELECT i.IntroducerID, %1 AS s FROM U_Member i JOIN U_Sale s ON i.ID = s.NameID WHERE i.Closed = 0 "
                       "GROUP BY i.IntroducerID) b ON b.IntroducerID = m.ID WHERE m.Closed = 0 ORDER BY b.s DESC, a.n DESC")
            .arg(money(QStringLiteral("SUM(s.AccountPayable)"))));
    // Strictly more than 30 days: a last purchase on 2026-05-15 is 31 days back and listed, one on
    // 2026-05-16 is 30 and not. Members without a purchase date drop out, as NULL > 30 isn't true.
    add("analysis/110_idle_30_days", member(110, 30),
        QStringLiteral("SELECT ID, Name, ChildName, %1 AS d, %2 FROM U_Member WHERE Closed = 0 AND %1 > 30 ORDER BY d DESC")
            .arg(days(QStringLiteral("LatestBuyDate")), memberColumns(QString())));
    // With Times at 365 a card is listed from day 360, since 360 > 359, and its fourth column then
    // reads -5; the value turns positive once the days exceed Times.
    add("analysis/111_cards_ending_6_days", member(111, 6),
        QStringLiteral("SELECT ID, Name, ChildName, %1 - Times, %2 FROM U_Member WHERE Closed = 0 AND %1 > Times - 6")
            .arg(days(QStringLiteral("VIPDate")), memberColumns(QString())));
    // Swapping the clock for LatestBuyDate turns the day count into the span between first and
    // last purchase. The cast to REAL avoids integer division: 100 days over 8 sales give 12.5.
    const QString cycle = QStringLiteral("CAST(%1 AS REAL) / SaleNumber").arg(days(QStringLiteral("FirstBuyDate")).replace(QLatin1String(kNow), QStringLiteral("LatestBuyDate")));
    // The cycle is cut to whole days before it becomes a date modifier: 12.5 turns into '12 days',
    // and a last purchase on 2026-06-01 is due on 2026-06-13.
    const QString due = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', LatestBuyDate, CAST(CAST(%1 AS INTEGER) AS TEXT) || ' days')").arg(cycle);
    // The day count runs from the due date to the clock, 2 for 2026-06-13, so dates still ahead
    // are negative and pass too. Requiring more than one sale also keeps the divisor from being
    // zero.
    add("analysis/112_purchase_due_6_days", member(112, 6),
        QStringLiteral("SELECT ID, Name, ChildName, %1, %2, %3 FROM U_Member WHERE Closed = 0 AND SaleNumber > 1 AND FirstBuyDate < LatestBuyDate "
                       "AND %4 < 6")
            .arg(cycle, due, memberColumns(QString()), days(due)));

    // Shared by the sale analyses below; every query that uses it must alias U_Sale as s.
    const QString sums = QStringLiteral("%1 AS s, %2 AS c, %3 AS g")
                             .arg(money(QStringLiteral("SUM(s.AccountPayable)")), money(QStringLiteral("SUM(s.Cost)")),
                                  money(QStringLiteral("SUM(s.GrossProfit)")));
    add("analysis/200_sales_by_month", sale(200),
        QStringLiteral("SELECT %1 AS p, COUNT(*) AS n, %2 FROM U_Sale s WHERE Closed = 0 GROUP BY 1 ORDER BY s DESC, n DESC")
            .arg(month.arg(QStringLiteral("CreateDate")), sums));
    // Works on sale lines, so both the sale and the line must be open. The last column is derived
    // as amount less purchase price and not read from GrossProfit.
    add("analysis/201_product_types", sale(201),
        QStringLiteral("SELECT t.Name, a.n, a.s, a.c, a.s - a.c FROM U_ProductType t JOIN (SELECT l.TypeID, COUNT(l.TypeID) AS n, %1 AS s, "
                       "%2 AS c FROM U_Sale s JOIN U_SaleP l ON s.ID = l.MasterID WHERE s.Closed = 0 AND l.Closed = 0 GROUP BY l.TypeID) a "
                       "ON t.ID = a.TypeID ORDER BY a.s DESC, a.n DESC")
            .arg(money(QStringLiteral("SUM(l.Amount)")), money(QStringLiteral("SUM(l.InPrice)"))));
    add("analysis/202_members", sale(202),
        QStringLiteral("SELECT m.ID, m.Name, m.ChildName, a.s, a.c, a.g, %1 FROM U_Member m JOIN (SELECT s.NameID AS ID, %2 FROM U_Sale s "
                       "WHERE s.Closed = 0 GROUP BY s.NameID) a ON m.ID = a.ID ORDER BY a.s DESC")
            .arg(memberColumns(QStringLiteral("m.")), sums));
    // The two cases differ only in the column naming the person. Each std::tuple deduces to int
    // and two const char pointers, so the list has one element type although the strings differ in
    // length.
    for (const auto &[id, column, name] : {std::tuple{203, "SalesID", "analysis/203_sellers"}, std::tuple{204, "DresserID", "analysis/204_dressers"}})
        add(name, sale(id),
            QStringLiteral("SELECT p.ID, p.Name, a.s, a.c, a.g, p.Department FROM U_Personnel p JOIN (SELECT s.%1 AS ID, %2 FROM U_Sale s "
                           "WHERE s.Closed = 0 GROUP BY s.%1) a ON p.ID = a.ID ORDER BY a.s DESC")
                .arg(QLatin1String(column), sums));
    // The sale's totals are joined to its detail rows, so they are added once per open row: a
    // payable of 500 with two rows of one photographer adds 1000.
    add("analysis/205_photographers", sale(205),
        QStringLiteral("SELECT p.ID, p.Name, a.s, a.c, a.g, p.Department FROM U_Personnel p JOIN (SELECT d.CameristID AS ID, %1 FROM U_SaleD d "
                       "JOIN U_Sale s ON d.MasterID = s.ID WHERE s.Closed = 0 AND d.Closed = 0 GROUP BY d.CameristID) a ON p.ID = a.ID "
                       "ORDER BY a.s DESC")
            .arg(sums));
    // Packages are left out twice, as products through i.Package and as lines through l.IsPackage;
    // the next analysis covers them.
    add("analysis/206_products", sale(206),
        QStringLiteral("SELECT p.ID, p.Name, a.s, a.c, a.s - a.c, p.Type, p.Spec, p.Unit FROM U_Product p JOIN (SELECT l.NameID AS ID, %1 AS s, "
                       "%2 AS c FROM U_Sale s JOIN U_SaleP l ON s.ID = l.MasterID JOIN U_Product i ON l.NameID = i.ID WHERE s.Closed = 0 "
                       "AND l.Closed = 0 AND i.Closed = 0 AND i.Package = 0 AND l.IsPackage = 0 GROUP BY l.NameID) a ON p.ID = a.ID "
                       "ORDER BY a.s DESC")
            .arg(money(QStringLiteral("SUM(l.Amount)")), money(QStringLiteral("SUM(l.InPrice)"))));
    // Sums come from the package product's own price, once per sale that names it, and not from
    // the sale's lines.
    add("analysis/207_packages", sale(207),
        QStringLiteral("SELECT p.ID, p.Name, a.s, a.c, a.s - a.c, p.Type, p.Spec, p.Unit FROM U_Product p JOIN (SELECT i.ID, %1 AS s, %2 AS c "
                       "FROM U_Sale s JOIN U_Product i ON s.PackageID = i.ID WHERE s.Closed = 0 AND i.Closed = 0 GROUP BY i.ID) a "
                       "ON p.ID = a.ID ORDER BY a.s DESC")
            .arg(money(QStringLiteral("SUM(i.Price)")), money(QStringLiteral("SUM(i.InPrice)"))));
    add("analysis/208_stock_below_5", sale(208, 5),
        QStringLiteral("SELECT ID, Name, Number, Type, Spec, Unit, InPrice, DrawOut FROM U_Product WHERE Closed = 0 AND Stocks <> 0 "
                       "AND Number < 5"));
    // The inner sum is one figure for the whole studio, multiplied by each person's rate: 0.02 of
    // 50,000 gives 1000. IFNULL makes it 0 when there are no open sales.
    add("analysis/209_commissions", sale(209),
        QStringLiteral("SELECT Name, Department, Sex, CardNo, Royalty * (SELECT IFNULL(%1, 0) FROM U_Sale WHERE Closed = 0) FROM U_Personnel")
            .arg(money(QStringLiteral("SUM(AccountPaid)"))));
    add("analysis/list1_sale_lines", f.list({1, where(1)}),
        QStringLiteral("SELECT l.ID, s.Name, s.Code, s.ChildName, s.Sex, s.Mobile, s.Tel, s.Sales, s.CreateDate, s.StandardMoney, "
                       "s.AccountPayable, s.AccountPaid, s.NonPayment, s.CashIn, s.Point, l.Name, l.Spec, l.Unit, l.Number, l.Price, "
                       "l.Discount, l.Amount, s.Remark, l.Remark FROM U_Sale s JOIN U_SaleP l ON s.ID = l.MasterID WHERE s.Closed = 0 "
                       "AND l.Closed = 0 ORDER BY s.CreateDate DESC"));
}

// Keeps going after a failure or difference, so one run reports on every case, and returns false
// if any of them failed.
bool verifyAnalyses()
{
    bool same = true;
    Connection &conn = BenchStudio::instance().engine();
    const bool show = qEnvironmentVariableIntValue("TYKESHOT_BENCH_SHOW_SQL") != 0;
    for (AnalysisCase &c : cases()) {
        if (show && !c.jet.sql.isEmpty())
            std::fprintf(stderr, "%s:\n  jet:    %s\n  engine: %s\n  raw:    %s\n", c.name.c_str(), qPrintable(c.jet.sql),
                         qPrintable(conn.translate(c.jet.sql).sql), qPrintable(c.native));
        QString error;
        QStringList engine, raw;
        long long engineRows = 0, rawRows = 0;
        if (!engineRun(conn, c.jet, &engineRows, &engine, &error)) {
            std::fprintf(stderr, "%s: engine failed: %s\n", c.name.c_str(), qPrintable(error));
            same = false;
            continue;
        }
        sqlite3_stmt *st = rawStatement(c, &error);
        if (!st || !rawRun(st, &rawRows, &raw)) {
            std::fprintf(stderr, "%s: raw failed: %s\n", c.name.c_str(), qPrintable(error));
            same = false;
            continue;
        }
        // Rows tied in the order may come in either order; the sets must be equal.
        engine.sort();
        // Sorting both lists means the check covers the values and how often each row occurs, but
        // not the order in which either side returned them.
        raw.sort();
        if (engine != raw) {
            same = false;
            std::fprintf(stderr, "%s: results differ (%lld engine rows, %lld raw rows)\n", c.name.c_str(), engineRows, rawRows);
            // At most three differing pairs are printed. The shorter list is padded with empty
            // strings, and one absent row shifts those after it, so later pairs may be mere
            // followers of the first difference.
            for (int i = 0, shown = 0; i < std::max(engine.size(), raw.size()) && shown < 3; ++i) {
                const QString e = i < engine.size() ? engine[i] : QString();
                const QString r = i < raw.size() ? raw[i] : QString();
                if (e != r) {
                    std::fprintf(stderr, "  engine: %s\n  raw:    %s\n", qPrintable(e), qPrintable(r));
                    ++shown;
                }
            }
        } else {
            std::fprintf(stderr, "%s: %lld rows, same on both sides\n", c.name.c_str(), engineRows);
        }
    }
    return same;
}



// Opens each page in turn and, for every analysis, measures the window thread from the selection
// until the result has been painted.
bool reportAnalysisStalls()
{
    BenchStudio &s = BenchStudio::instance();
    static TCatalogue catalogue(s.db());
    catalogue.LoadTableCatalogue();
    catalogue.LoadRelationCatalogue();
    catalogue.LoadFieldCatalogue();
    FrameworkContext ctx;
    ctx.db = &s.db();
    ctx.catalogue = &catalogue;
    // The pages' user data and cache go to a temporary directory that is removed when the function
    // returns.
    QTemporaryDir dir;
    ctx.userDataDir = dir.path() + QLatin1Char('/');
    ctx.cacheDir = dir.path() + QLatin1Char('/');
    // `make` postpones construction, so a page exists only during its own turn of the loop.
    struct PageCase { const char *name; std::function<TfrmPageAnalysis *()> make; QList<qint64> ids; };
    const PageCase pages[] = {
        {"member", [&] { return new TfrmMemberAnalysis(ctx, QStringLiteral("会员分析")); }, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}},
        {"sale", [&] { return new TfrmSaleAnalysis(ctx, QStringLiteral("消费分析")); }, {200, 201, 202, 203, 204, 205, 206, 207, 208, 209}},
        {"list", [&] { return new TfrmListAnalysis(ctx, QStringLiteral("报表统计")); }, {1, 2}},
    };
    std::printf("\n%-28s %10s %14s %12s %8s\n", "page stall (window thread)", "rows", "longest (CPU)", "(wall)", "target");
    bool met = true;
    StallProbe probe;
    for (const PageCase &pc : pages) {
        std::unique_ptr<TfrmPageAnalysis> page(pc.make());
        page->resize(1366, 720);
        page->show();
        page->open();
        // The run started by opening must finish first, or its work and its signal would be taken
        // for those of the first measured analysis.
        page->waitForRun();
        QApplication::processEvents();
        for (qint64 id : pc.ids) {
            bool shown = false;
            QEventLoop loop;
            // Connected before the selection because the result may be shown before the loop is
            // entered. quit() has no effect on a loop that isn't running, so `shown` tells whether
            // exec() is still needed.
            const auto c = QObject::connect(page.get(), &TfrmPageAnalysis::analysisShown, &loop, [&] {
                shown = true;
                loop.quit();
            });
            probe.start();
            page->selectAnalysis(id);
            // Every order, not only today's: the longest statement each analysis can run.
            if (page->filters->dateFrame->cmbDate->currentIndex() != 0) {
                page->filters->dateFrame->cmbDate->setCurrentIndex(0);
                page->RunAnalysis(false);
            }
            if (!shown)
                loop.exec();
            // The rows drawn once, as the window would after the result arrives.
            page->repaint();
            probe.stop();
            // The closure refers to `shown` and `loop`, which end with this pass, so it is
            // detached before anything else can emit the signal.
            QObject::disconnect(c);
            // Nothing may still be running when lastResult is read below or the next analysis is
            // selected.
            page->waitForRun();
            // The probe's values are divided from nanoseconds to milliseconds: 12,500,000 becomes
            // 12.5.
            const double cpu = double(probe.longestCpu) / 1e6, wall = double(probe.longest) / 1e6;
            // Only CPU time decides, so waiting for other processes doesn't fail a case; wall time
            // is just printed. Exactly 50 ms still passes.
            const bool ok = cpu <= 50.0;
            met = met && ok;
            char name[64];
            std::snprintf(name, sizeof name, "analysis_page/%s_%lld", pc.name, static_cast<long long>(id));
            std::printf("%-28s %10d %11.1f ms %9.1f ms %5.0f ms%s\n", name, page->lastResult().rowCount(), cpu, wall, 50.0,
                        ok ? "" : "  MISSED");
        }
    }
    return met;
}

} // namespace tyke::bench
