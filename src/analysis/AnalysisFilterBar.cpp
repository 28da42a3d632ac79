/*
 * Builds the filter rows of an analysis page and turns the choices made in them into conditions
 * and values for its statement. The constructor leaves the rows hidden; setDateQuery and
 * setFastQuery fill theirs from the catalogue and decide whether it shows, while showTrend and
 * showWarning share the extra row. dateCondition and fastCondition read the choices back. A chosen
 * table reaches the query bar through the combo's change signal, so the order in which that combo
 * is filled matters.
 */
#include "analysis/AnalysisFilterBar.h"

#include "catalogue/TCatalogue.h"
#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "framework/TframeDateQuery.h"
#include "framework/TframeFastQuery.h"
#include "resources/StringTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString t(const char *key) { return Str(QStringLiteral("Analysis/") + QLatin1String(key)); }

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(text) + 8);
    return l;
}
} // namespace

AnalysisFilterBar::AnalysisFilterBar(FrameworkContext &context, int periodPreset, QWidget *parent)
    : QWidget(parent), m_ctx(context)
{
    // The widest of the three captions sets one width for all of them, so the controls beside them
    // line up across the rows.
    const QString labels[] = {t("DateFilter"), t("FastFilter"), t("TrendTitle")};
    int labelWidth = 0;
    for (const QString &l : labels)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(l) + 10);

    m_dateRow = new QWidget(this);
    auto *dl = new QHBoxLayout(m_dateRow);
    dl->setContentsMargins(0, 0, 0, 0);
    auto *dateLabel = caption(t("DateFilter"), m_dateRow);
    dateLabel->setFixedWidth(labelWidth);
    cmbDateField = new QComboBox(m_dateRow);
    cmbDateField->setObjectName(QStringLiteral("cmbDateField"));
    cmbDateField->setMinimumWidth(150);
    cmbDateField->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dateFrame = new TframeDateQuery(m_dateRow);
    dateFrame->setDatabase(m_ctx.db);
    dateFrame->SetPeriodChoices(periodPreset);
    dl->addWidget(dateLabel);
    dl->addWidget(cmbDateField);
    dl->addWidget(dateFrame, 1);

    m_fastRow = new QWidget(this);
    auto *fl = new QHBoxLayout(m_fastRow);
    fl->setContentsMargins(0, 0, 0, 0);
    auto *fastLabel = caption(t("FastFilter"), m_fastRow);
    fastLabel->setFixedWidth(labelWidth);
    cmbTable = new QComboBox(m_fastRow);
    cmbTable->setObjectName(QStringLiteral("cmbTable"));
    cmbTable->setMinimumWidth(150);
    cmbTable->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fastFrame = new TframeFastQuery(m_fastRow);
    fastFrame->setDatabase(m_ctx.db);
    fl->addWidget(fastLabel);
    fl->addWidget(cmbTable);
    fl->addWidget(fastFrame, 1);

    m_extraRow = new QWidget(this);
    auto *xl = new QHBoxLayout(m_extraRow);
    xl->setContentsMargins(0, 0, 0, 0);
    m_trendBox = new QWidget(m_extraRow);
    auto *tl = new QHBoxLayout(m_trendBox);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *trendLabel = caption(t("TrendTitle"), m_trendBox);
    trendLabel->setFixedWidth(labelWidth);
    tl->addWidget(trendLabel);
    m_trendGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        rbTrend[i] = new QRadioButton(FixedAnalysisStatements::trendWord(TrendInterval(i)), m_trendBox);
        // The button id is the TrendInterval value itself, which lets trend() cast the checked id
        // straight back and setTrend() use the interval as an index.
        m_trendGroup->addButton(rbTrend[i], i);
        tl->addWidget(rbTrend[i]);
    }
    rbTrend[int(TrendInterval::Month)]->setChecked(true);
    m_warningBox = new QWidget(m_extraRow);
    auto *wl = new QHBoxLayout(m_warningBox);
    wl->setContentsMargins(16, 0, 0, 0);
    wl->addWidget(caption(t("WarningTitle"), m_warningBox));
    spnWarning = new QSpinBox(m_warningBox);
    spnWarning->setObjectName(QStringLiteral("spnWarning"));
    spnWarning->setRange(0, 99999);
    spnWarning->setMinimumWidth(200);
    wl->addWidget(spnWarning);
    xl->addWidget(m_trendBox);
    xl->addWidget(m_warningBox);
    xl->addStretch(1);
    // Hidden explicitly, because trendShown() and warningShown() read this flag and not what is on
    // screen.
    m_trendBox->hide();
    m_warningBox->hide();
    m_extraRow->hide();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 4, 6, 4);
    lay->setSpacing(4);
    lay->addWidget(m_dateRow);
    lay->addWidget(m_fastRow);
    lay->addWidget(m_extraRow);
    m_dateRow->hide();
    m_fastRow->hide();

    // Runs on each change of the table. The first entry carries an empty value, so it empties and
    // disables the query bar; a real table loads its fields if there is a catalogue. Either way
    // the old condition is cleared last.
    connect(cmbTable, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QString table = cmbTable->itemData(i).toString();
        if (table.isEmpty()) {
            fastFrame->SetFields(QString(), QString(), QString());
            fastFrame->setEnabled(false);
        } else {
            fastFrame->setEnabled(true);
            if (m_ctx.catalogue)
                fastFrame->LoadFields(*m_ctx.catalogue, table);
        }
        // A condition on another table's fields means nothing here.
        fastFrame->actClear->trigger();
    });
    connect(fastFrame, &TframeFastQuery::queryRequested, this, &AnalysisFilterBar::runRequested);
}

void AnalysisFilterBar::setDateQuery(const QString &dateQuery)
{
    // The same text again keeps the user's choice. The built flag is needed because a first call
    // with an empty text would equal the initial m_dateQuery and leave the combo without its first
    // entry.
    if (m_dateBuilt && dateQuery == m_dateQuery)
        return;
    m_dateBuilt = true;
    m_dateQuery = dateQuery;
    const QSignalBlocker block(cmbDateField);
    cmbDateField->clear();
    cmbDateField->addItem(t("NotChosen"), QString());
    const QList<FilterChoice> fields = m_ctx.catalogue ? AnalysisFilterLists::dateFields(*m_ctx.catalogue, dateQuery) : QList<FilterChoice>();
    for (const FilterChoice &c : fields)
        cmbDateField->addItem(c.caption, c.value);
    // Entry 0 stands for no choice, so a single field sits at index 1 and is chosen at once; with
    // several the user has to pick.
    cmbDateField->setCurrentIndex(fields.size() == 1 ? 1 : 0);
    // Any text that is not blank shows this row, even if no field matched; the fast row needs at
    // least one table found.
    m_dateShown = !dateQuery.trimmed().isEmpty();
    m_dateRow->setVisible(m_dateShown);
}

void AnalysisFilterBar::setFastQuery(const QString &fastQuery)
{
    if (m_fastBuilt && fastQuery == m_fastQuery)
        return;
    m_fastBuilt = true;
    m_fastQuery = fastQuery;
    const QList<FilterChoice> tables = m_ctx.catalogue ? AnalysisFilterLists::fastQueryTables(*m_ctx.catalogue, fastQuery) : QList<FilterChoice>();
    {
        const QSignalBlocker block(cmbTable);
        cmbTable->clear();
        cmbTable->addItem(t("NotChosen"), QString());
        for (const FilterChoice &c : tables)
            cmbTable->addItem(c.caption, c.value);
        // Adding the first entry to an empty combo selects it silently here. Going back to -1
        // makes the selection below a real change, even to entry 0, so the signal fires and the
        // query bar follows. Without this, choosing entry 0 would leave the former table's fields
        // in place.
        cmbTable->setCurrentIndex(-1);
    }
    // Selecting hands the table to the query bar (or empties it).
    cmbTable->setCurrentIndex(tables.size() == 1 ? 1 : 0);
    m_fastShown = !tables.isEmpty();
    m_fastRow->setVisible(m_fastShown);
}

QString AnalysisFilterBar::chosenDateField() const { return cmbDateField->currentData().toString(); }
QString AnalysisFilterBar::chosenTable() const { return cmbTable->currentData().toString(); }

// The name must equal the stored value exactly, letter case included. If it is not found, the
// current choice stays as it was.
bool AnalysisFilterBar::chooseDateField(const QString &fullFieldName)
{
    const int i = cmbDateField->findData(fullFieldName);
    if (i < 0)
        return false;
    cmbDateField->setCurrentIndex(i);
    return true;
}

// A change made here fires the same signal as a pick by the user, so it reloads the fields and
// clears the condition. A condition meant for the new table must be set afterwards. Choosing the
// table already chosen fires nothing and keeps the condition.
bool AnalysisFilterBar::chooseTable(const QString &table)
{
    const int i = cmbTable->findData(table);
    if (i < 0)
        return false;
    cmbTable->setCurrentIndex(i);
    return true;
}

QString AnalysisFilterBar::dateCondition()
{
    const QString field = chosenDateField();
    // The flag is tested rather than the widget's visibility, which would also be false while the
    // whole page is not on screen.
    if (!m_dateShown || field.isEmpty())
        return QString();
    return dateFrame->BuildDateCondition(field);
}

QString AnalysisFilterBar::fastCondition() const
{
    // The query bar must have a field selected as well; a table alone gives no condition.
    if (!m_fastShown || chosenTable().isEmpty() || fastFrame->cmbField->currentIndex() < 0)
        return QString();
    return fastFrame->condition();
}

void AnalysisFilterBar::showTrend(bool shown, bool yearAndQuarter)
{
    m_trendBox->setVisible(shown);
    rbTrend[int(TrendInterval::Year)]->setVisible(yearAndQuarter);
    rbTrend[int(TrendInterval::Quarter)]->setVisible(yearAndQuarter);
    // The extra row holds both boxes, so it stays as long as either is wanted; showWarning() ends
    // with the same step.
    m_extraRow->setVisible(trendShown() || warningShown());
}

// isVisible() would not do here: it is false for a box whose parent is hidden, so the extra row,
// shown on the strength of this answer, could not appear at all.
bool AnalysisFilterBar::trendShown() const { return !m_trendBox->isHidden(); }
bool AnalysisFilterBar::warningShown() const { return !m_warningBox->isHidden(); }

TrendInterval AnalysisFilterBar::trend() const
{
    const int id = m_trendGroup->checkedId();
    // Month, the constructor's default, also stands in when no button is checked.
    return id < 0 ? TrendInterval::Month : TrendInterval(id);
}

void AnalysisFilterBar::setTrend(TrendInterval interval)
{
    rbTrend[int(interval)]->setChecked(true);
}

void AnalysisFilterBar::showWarning(bool shown, const QString &format, int defaultValue)
{
    m_warningBox->setVisible(shown);
    if (shown) {
        // The first 0 splits the format around the number: "超过 0 天未消费" gives the prefix "超过 " and
        // the suffix " 天未消费". Without a 0 the whole format follows the number.
        const int zero = int(format.indexOf(QLatin1Char('0')));
        spnWarning->setPrefix(zero < 0 ? QString() : format.left(zero));
        spnWarning->setSuffix(zero < 0 ? format : format.mid(zero + 1));
        // Each showing puts the default back over a number the user typed; the spin box keeps it
        // within 0 to 99999.
        spnWarning->setValue(defaultValue);
    }
    m_extraRow->setVisible(trendShown() || warningShown());
}

int AnalysisFilterBar::warning() const { return spnWarning->value(); }

} // namespace tyke
