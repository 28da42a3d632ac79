/*
 * Supplies the base page with what differs between the member, sale and list pages: the statement
 * of the selected id, the extra filters it offers and its footers. When a node is selected, the
 * base calls BuildExtraFilters(), then AfterSelect(), and then runs the analysis, which reaches
 * BuildStatement() if no stored statement exists. AfterGridLoad() follows once the grid's columns
 * have been set up. The filter bar is shared by the analyses of a page, so each selection first
 * hides what the previous one showed.
 */
#include "analysis/TfrmFixedAnalysis.h"

#include "analysis/AnalysisCaptions.h"
#include "analysis/AnalysisFilterBar.h"
#include "analysis/AnalysisWhere.h"
#include "analysis/FixedAnalysisStatements.h"
#include "framework/FrameworkContext.h"
#include "resources/StringTable.h"

#include <QRadioButton>
#include <QSpinBox>

namespace tyke {

namespace {
QString t(const char *key) { return Str(QStringLiteral("Analysis/") + QLatin1String(key)); }

// A saved copy keeps the columns of the analysis it was saved from, and so its footers.
qint64 footerId(const AnalysisDefinition &d)
{
    // A copy with parent 208 uses the footers of 208; a built-in analysis directly below the root
    // has parent 0 and uses its own id.
    return d.parentId > 0 ? d.parentId : d.id;
}

// A changed trend or warning runs the analysis again (its columns may change).
void runOnChange(TfrmPageAnalysis *page, AnalysisFilterBar *f)
{
    static const char *wired = "analysisExtraWired";
    // BuildExtraFilters() is called on every selection. Without this mark the connections would
    // pile up and one click would start several runs.
    if (f->property(wired).toBool())
        return;
    f->setProperty(wired, true);
    for (QRadioButton *rb : f->rbTrend)
        QObject::connect(rb, &QRadioButton::toggled, page, [page](bool on) {
            // Switching the trend toggles two buttons, one off and one on; only the one going on
            // starts a run.
            if (on && page->hasSelectedAnalysis())
                page->RunAnalysis(true);
        });
    // editingFinished waits for Enter or loss of focus, so typing "30" does not run once for "3"
    // and again for "30".
    QObject::connect(f->spnWarning, &QSpinBox::editingFinished, page, [page] {
        if (page->hasSelectedAnalysis())
            page->RunAnalysis(false);
    });
}
} // namespace

TfrmMemberAnalysis::TfrmMemberAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent)
    : TfrmPageAnalysis(context, QStringLiteral("MemberAnalysis"), caption, parent)
{
}

void TfrmMemberAnalysis::BuildExtraFilters()
{
    runOnChange(this, filters);
}

AnalysisStatement TfrmMemberAnalysis::BuildStatement(bool initial)
{
    const AnalysisCaptions captions(m_ctx.catalogue);
    const FixedAnalysisStatements f(captions);
    // An initial run uses the clause that matches no row, which yields the columns alone.
    return f.member({selectedId(), initial ? AnalysisWhere::none() : ComposeAnalysisWhere(), filters->trend(), filters->warning()});
}

void TfrmMemberAnalysis::AfterSelect()
{
    filters->showTrend(false);
    filters->showWarning(false);
    showGroupBy(false);
    switch (selectedId()) {
    case 101:
    case 102:
        filters->showTrend(true, true);
        break;
    case 103:
        filters->showTrend(true, false);
        if (filters->trend() != TrendInterval::Week) {
            // The buttons are wired to RunAnalysis(), and the base runs the analysis right after
            // AfterSelect(). Blocking their signals avoids an extra run while the trend is set to
            // weeks.
            for (QRadioButton *rb : filters->rbTrend)
                rb->blockSignals(true);
            filters->setTrend(TrendInterval::Week);
            for (QRadioButton *rb : filters->rbTrend)
                rb->blockSignals(false);
        }
        break;
    case 110:
        filters->showWarning(true, t("Warning110"), 30);
        showGroupBy(true);
        break;
    case 111:
        filters->showWarning(true, t("Warning111"), 6);
        showGroupBy(true);
        break;
    case 112:
        filters->showWarning(true, t("Warning112"), 6);
        break;
    default:
        break;
    }
}

void TfrmMemberAnalysis::AfterGridLoad()
{
    setFooters(AnalysisFooters::forAnalysis(module(), footerId(current()), AnalysisCaptions(m_ctx.catalogue)));
}

TfrmSaleAnalysis::TfrmSaleAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent)
    : TfrmPageAnalysis(context, QStringLiteral("SaleAnalysis"), caption, parent)
{
}

void TfrmSaleAnalysis::BuildExtraFilters()
{
    runOnChange(this, filters);
}

AnalysisStatement TfrmSaleAnalysis::BuildStatement(bool initial)
{
    const AnalysisCaptions captions(m_ctx.catalogue);
    const FixedAnalysisStatements f(captions);
    return f.sale({selectedId(), initial ? AnalysisWhere::none() : ComposeAnalysisWhere(), filters->trend(), filters->warning()});
}

void TfrmSaleAnalysis::AfterSelect()
{
    filters->showTrend(false);
    filters->showWarning(false);
    showGroupBy(false);
    const qint64 id = selectedId();
    if (id == 200)
        filters->showTrend(true, true);
    // Grouping is offered for the lists 202 to 208, not for the trend, the product types or the
    // commissions.
    if (id >= 202 && id <= 208)
        showGroupBy(true);
    if (id == 208)
        filters->showWarning(true, t("Warning208"), 5);
}

void TfrmSaleAnalysis::AfterGridLoad()
{
    setFooters(AnalysisFooters::forAnalysis(module(), footerId(current()), AnalysisCaptions(m_ctx.catalogue)));
}

TfrmListAnalysis::TfrmListAnalysis(FrameworkContext &context, const QString &caption, QWidget *parent)
    : TfrmPageAnalysis(context, QStringLiteral("ListAnalysis"), caption, parent)
{
}

AnalysisStatement TfrmListAnalysis::BuildStatement(bool initial)
{
    const AnalysisCaptions captions(m_ctx.catalogue);
    const FixedAnalysisStatements f(captions);
    // Trend and warning keep their defaults, because list() reads only the id and the clause.
    return f.list({selectedId(), initial ? AnalysisWhere::none() : ComposeAnalysisWhere()});
}

void TfrmListAnalysis::AfterSelect()
{
    const qint64 id = selectedId();
    if (id != 1 && id != 2)
        return;
    const QString table = id == 1 ? QStringLiteral("U_Sale") : QStringLiteral("U_Exchange");
    // The date field is chosen only if the catalogue has a name for it. This happens before the
    // run, so the composed clause can already use it; list 2 asks for "U_Exchange.CreateDate".
    if (AnalysisCaptions(m_ctx.catalogue).hasName(table, QStringLiteral("CreateDate")))
        filters->chooseDateField(table + QStringLiteral(".CreateDate"));
}

void TfrmListAnalysis::AfterGridLoad()
{
    setFooters(AnalysisFooters::forAnalysis(module(), footerId(current()), AnalysisCaptions(m_ctx.catalogue)));
}

} // namespace tyke
