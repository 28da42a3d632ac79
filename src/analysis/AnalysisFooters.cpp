/*
 * Decides which summaries a built-in analysis shows and computes their texts. forAnalysis picks
 * the entries by module and id; texts() finds each entry's column in the result, has value() work
 * out the number and text() put it into its caption. Entries refer to columns by name, so a
 * heading that differs from the result's drops its footer without an error. The same entries serve
 * the whole grid and its groups, told apart by the row list and the group flag.
 */
#include "analysis/AnalysisFooters.h"

#include "analysis/AnalysisCaptions.h"
#include "engine/Money.h"
#include "framework/GridRowBlock.h"

namespace tyke {

namespace {
FooterEntry sum(const char *column, ColumnKind kind, const char *caption, bool group = false)
{
    return {QString::fromUtf8(column), SummaryKind::Sum, kind, QString::fromUtf8(caption), group};
}
FooterEntry count(const QString &column, const char *caption, bool group)
{
    return {column, SummaryKind::Count, ColumnKind::Integer, QString::fromUtf8(caption), group};
}
// Shared by the sale analyses, with the flag passed on so that all three sums appear in group
// footers or none does.
QList<FooterEntry> moneyTriple(bool group)
{
    return {sum("合计消费", ColumnKind::Money, "消费", group), sum("合计成本", ColumnKind::Money, "成本", group),
            sum("合计毛利", ColumnKind::Money, "毛利", group)};
}
} // namespace

// Sums name their columns by fixed headings in the member and sale analyses, while counts take the
// heading from the captions. An id without a branch gives an empty list, and so no texts.
QList<FooterEntry> AnalysisFooters::forAnalysis(const QString &module, qint64 id, const AnalysisCaptions &c)
{
    const QString member = QStringLiteral("U_Member"), personnel = QStringLiteral("U_Personnel"), product = QStringLiteral("U_Product");
    const QString name = QStringLiteral("Name");
    if (module == QLatin1String("MemberAnalysis")) {
        if (id == 100 || (id >= 102 && id <= 108))
            return {sum("合计会员数", ColumnKind::Integer, "会员数"), sum("合计消费", ColumnKind::Money, "消费")};
        if (id == 101)
            return {sum("合计新开卡会员数", ColumnKind::Integer, "开卡会员数"), sum("合计消费", ColumnKind::Money, "消费")};
        if (id == 109)
            return {sum("合计转介绍会员数", ColumnKind::Integer, "转介绍会员数"), sum("转介绍会员合计消费", ColumnKind::Money, "消费")};
        if (id == 110 || id == 111)
            return {count(c.name(member, name), "会员数", true)};
        return {};
    }
    if (module == QLatin1String("SaleAnalysis")) {
        if (id == 200 || id == 201)
            return QList<FooterEntry>{sum("合计消费次数", ColumnKind::Integer, "消费次数")} + moneyTriple(false);
        if (id == 202)
            return QList<FooterEntry>{count(c.name(member, name), "会员数", true)} + moneyTriple(true);
        if (id >= 203 && id <= 205)
            return QList<FooterEntry>{count(c.name(personnel, name), "人员数", true)} + moneyTriple(true);
        if (id == 206)
            return QList<FooterEntry>{count(c.name(product, name), "商品数", true)} + moneyTriple(true);
        if (id == 207)
            return QList<FooterEntry>{count(c.name(product, name), "套系数", true)} + moneyTriple(true);
        if (id == 208)
            return {count(c.name(product, name), "商品数", true)};
        return {};
    }
    if (module == QLatin1String("ListAnalysis")) {
        QList<FooterEntry> out;
        // Computed before the id is checked, which does no harm: any id but 1 and 2 returns before
        // it is used.
        const QString lines = id == 1 ? QStringLiteral("U_SaleP") : QStringLiteral("U_ExchangeD");
        if (id != 1 && id != 2)
            return out;
        // Each entry is added only if the captions know the field, so this list can hold two, one
        // or no entries.
        if (c.hasName(lines, name))
            out << count(c.name(lines, name), id == 1 ? "消费明细数" : "兑换明细数", true);
        if (c.hasName(lines, QStringLiteral("Amount"))) {
            // The same field is summed as Money for id 1 and as a plain double for id 2, which
            // also sets how the text is formatted.
            FooterEntry amount{c.name(lines, QStringLiteral("Amount")), SummaryKind::Sum, id == 1 ? ColumnKind::Money : ColumnKind::Double,
                               QString::fromUtf8(id == 1 ? "总消费明细金额" : "兑换明细积分"), true};
            out << amount;
        }
        return out;
    }
    return {};
}

// The numbers in rows are row indexes into the block. A null pointer means every row, an empty
// list means none and gives 0. The column is not checked here; texts() passes only those it has
// found.
double AnalysisFooters::value(const FooterEntry &entry, const GridRowBlock &block, int column, const QVector<int> *rows)
{
    const int n = rows ? int(rows->size()) : block.size();
    if (entry.summary == SummaryKind::Count) {
        // A row counts if its value is not NULL, so repeated names count each time.
        int present = 0;
        for (int i = 0; i < n; ++i)
            present += block.isNull(rows ? (*rows)[i] : i, column) ? 0 : 1;
        return present;
    }
    if (entry.valueKind == ColumnKind::Money) {
        // Adding up in Money avoids the drift of doubles, where ten times 0.1 comes to slightly
        // less than 1; the conversion to double happens once, at the end.
        Money total;
        for (int i = 0; i < n; ++i) {
            const int r = rows ? (*rows)[i] : i;
            if (!block.isNull(r, column))
                total += Money::fromVariant(block.value(r, column));
        }
        return total.toDouble();
    }
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const int r = rows ? (*rows)[i] : i;
        if (!block.isNull(r, column))
            total += block.value(r, column).toDouble();
    }
    return total;
}

QString AnalysisFooters::text(const FooterEntry &entry, double value)
{
    // The caption and kinds first make a display format, into which the value is then put.
    return SummaryText::apply(SummaryText::format(entry.summary, entry.valueKind, entry.caption), value);
}

QStringList AnalysisFooters::texts(const QList<FooterEntry> &entries, const GridRowBlock &block, const QStringList &columns,
                                   const QVector<int> *rows, bool groupOnly)
{
    QStringList out;
    for (const FooterEntry &e : entries) {
        // For a group footer, entries not marked for groups are skipped, such as the sums of sale
        // analyses 200 and 201.
        if (groupOnly && !e.group)
            continue;
        // The name must match exactly; if two result columns share it, the first is used.
        const int column = int(columns.indexOf(e.column));
        if (column < 0)
            continue;
        out << text(e, value(e, block, column, rows));
    }
    return out;
}

} // namespace tyke
