/*
 * Edits the rules by which members earn points and stores them as options. The constructor only
 * builds the widgets, so load() has to be called to fill them from the current options.
 * updateEnabled() keeps the inputs in step with their check boxes, and rules() turns the widgets
 * back into a PointRules. ValidateAndSave() first parses each visible amount, then writes all
 * option texts in one transaction. The credit line flag, fixed at construction, decides whether
 * the credit rules are shown, checked and used.
 */
#include "members/TfrmPointSetEdit.h"

#include "engine/Database.h"
#include "framework/FrameworkContext.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TOptionStore.h"
#include "resources/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("PointSet/") + QLatin1String(key)); }

// A whole amount takes up to nine digits, any other up to twelve digits with up to four decimals,
// so "250.5" fits the second kind and not the first. A minus sign fits neither. An empty box fits
// both, so the parse functions decide in the end.
QLineEdit *amount(QWidget *parent, bool whole)
{
    auto *e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(whole ? QStringLiteral("[0-9]{0,9}") : QStringLiteral("[0-9]{0,12}(\\.[0-9]{0,4})?")), e));
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(90);
    return e;
}
} // namespace

TfrmPointSetEdit::TfrmPointSetEdit(FrameworkContext &context, bool creditLine, QWidget *parent)
    : TfrmModal(parent), m_ctx(context), m_creditLine(creditLine)
{
    setWindowTitle(s("Title"));
    tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, s("PageGeneral"));
    auto *v = new QVBoxLayout(page);

    chkUsePoint = new QCheckBox(s("UsePoint"), page);
    edtMoneyToPoint = amount(page, false);
    chkUseRecommend = new QCheckBox(s("UseRecommend"), page);
    edtRecommendPoint = amount(page, true);
    chkUsePointStart = new QCheckBox(s("UsePointStart"), page);
    edtPointStart = amount(page, false);
    grpAccountPoint = new QGroupBox(s("AccountPoint"), page);
    rdoAccountOnSale = new QRadioButton(s("OnSale"), grpAccountPoint);
    rdoAccountOnTopUp = new QRadioButton(s("OnTopUp"), grpAccountPoint);
    chkUseCreditedPoint = new QCheckBox(s("UseCreditedPoint"), page);
    edtCreditedToPoint = amount(page, false);
    grpCreditedPoint = new QGroupBox(s("CreditedPoint"), page);
    rdoCreditOnSale = new QRadioButton(s("OnSale"), grpCreditedPoint);
    rdoCreditOnRepay = new QRadioButton(s("OnRepay"), grpCreditedPoint);
    // Each radio group is exclusive on its own.
    for (QGroupBox *g : {grpAccountPoint, grpCreditedPoint}) {
        auto *gl = new QHBoxLayout(g);
        // The buttons are found in the order they were created, which puts the sale choice first
        // in both groups.
        for (QRadioButton *r : g->findChildren<QRadioButton *>())
            gl->addWidget(r);
        gl->addStretch(1);
    }

    v->addWidget(chkUsePoint);
    v->addWidget(line({new QLabel(s("MoneyBefore"), page), edtMoneyToPoint, new QLabel(s("MoneyAfter"), page)}));
    v->addWidget(line({chkUseRecommend, edtRecommendPoint, new QLabel(s("PointUnit"), page)}));
    v->addWidget(line({chkUsePointStart, edtPointStart, new QLabel(s("StartAfter"), page)}));
    v->addWidget(grpAccountPoint);
    // Everything about credit sits in this one container, so a single setVisible() shows or hides
    // it. The widgets exist even when hidden, and load() and rules() go on using them.
    m_creditRow = new QWidget(page);
    auto *cv = new QVBoxLayout(m_creditRow);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->addWidget(chkUseCreditedPoint);
    cv->addWidget(line({new QLabel(s("CreditBefore"), m_creditRow), edtCreditedToPoint,
                        new QLabel(s("MoneyAfter"), m_creditRow)}));
    cv->addWidget(grpCreditedPoint);
    v->addWidget(m_creditRow);
    v->addStretch(1);
    m_creditRow->setVisible(m_creditLine);
    body()->addWidget(tabs);

    for (QCheckBox *c : {chkUsePoint, chkUseRecommend, chkUsePointStart, chkUseCreditedPoint})
        connect(c, &QCheckBox::toggled, this, &TfrmPointSetEdit::updateEnabled);
    btnOK->setDefault(true);
    setMinimumWidth(420);
}

// Sets the parts side by side in a new row widget, pushed to the left by the stretch. The row
// takes its parent from the first part, so the list must not be empty, and the first part must
// already have the right parent.
QWidget *TfrmPointSetEdit::line(const QList<QWidget *> &parts)
{
    auto *w = new QWidget(parts.first()->parentWidget());
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *p : parts)
        l->addWidget(p);
    l->addStretch(1);
    return w;
}

void TfrmPointSetEdit::load()
{
    const PointRules r = PointRules::read([this](const QString &key) { return m_ctx.option(key); });
    chkUsePoint->setChecked(r.usePoint);
    edtMoneyToPoint->setText(r.moneyToPoint.toSqlText());
    chkUseRecommend->setChecked(r.useRecommend);
    edtRecommendPoint->setText(QString::number(r.recommendPoint));
    chkUsePointStart->setChecked(r.usePointStart);
    edtPointStart->setText(r.pointStart.toSqlText());
    (r.accountPoint == 1 ? rdoAccountOnTopUp : rdoAccountOnSale)->setChecked(true);
    // The credit rules are read only while credit is in use.
    chkUseCreditedPoint->setChecked(m_creditLine && r.useCreditedPoint);
    edtCreditedToPoint->setText(r.creditedToPoint.toSqlText());
    (m_creditLine && r.creditedPoint == 1 ? rdoCreditOnRepay : rdoCreditOnSale)->setChecked(true);
    // Needed although the check boxes are connected: toggled is not emitted when setChecked()
    // leaves the state as it was, so a box that stays unchecked would not update its inputs.
    updateEnabled();
}

// Works on two levels: the main box enables the rule boxes, and an amount also needs its own box
// checked. With points on and recommending off, the recommend box can be clicked but its amount
// cannot be edited. Only the enabled state changes; checks and texts stay, and rules() reads them
// either way.
void TfrmPointSetEdit::updateEnabled()
{
    const bool on = chkUsePoint->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{edtMoneyToPoint, chkUseRecommend, chkUsePointStart,
                                                       grpAccountPoint, chkUseCreditedPoint})
        w->setEnabled(on);
    edtRecommendPoint->setEnabled(on && chkUseRecommend->isChecked());
    edtPointStart->setEnabled(on && chkUsePointStart->isChecked());
    edtCreditedToPoint->setEnabled(on && chkUseCreditedPoint->isChecked());
    grpCreditedPoint->setEnabled(on && chkUseCreditedPoint->isChecked());
}

// The results of the parse functions are not looked at here, so the texts have to be checked
// first, as ValidateAndSave() does. Without the credit line the credit rate goes unchecked, and
// the credited rule is always off.
PointRules TfrmPointSetEdit::rules() const
{
    PointRules r;
    r.usePoint = chkUsePoint->isChecked();
    parsePointRate(edtMoneyToPoint->text(), &r.moneyToPoint);
    r.useRecommend = chkUseRecommend->isChecked();
    parseRecommendPoint(edtRecommendPoint->text(), &r.recommendPoint);
    r.usePointStart = chkUsePointStart->isChecked();
    parsePointStart(edtPointStart->text(), &r.pointStart);
    // Mirrors load(), which takes 1 as the top-up choice and any other value as the sale choice.
    r.accountPoint = rdoAccountOnTopUp->isChecked() ? 1 : 0;
    r.useCreditedPoint = m_creditLine && chkUseCreditedPoint->isChecked();
    parsePointRate(edtCreditedToPoint->text(), &r.creditedToPoint);
    r.creditedPoint = rdoCreditOnRepay->isChecked() ? 1 : 0;
    return r;
}

// The parsed values are used for checking alone; rules() reads the texts again for saving. Each
// refusal puts the focus on the box at fault before its message.
bool TfrmPointSetEdit::ValidateAndSave()
{
    // A rate of zero would stop every order from being saved; refuse it here.
    Money rate;
    if (!parsePointRate(edtMoneyToPoint->text(), &rate)) {
        edtMoneyToPoint->setFocus();
        ShowInformation(this, s("RateRefused").arg(s("MoneyBefore")));
        return false;
    }
    // Checked only when the credit row is shown, as the user could not correct a hidden box.
    if (m_creditLine && !parsePointRate(edtCreditedToPoint->text(), &rate)) {
        edtCreditedToPoint->setFocus();
        ShowInformation(this, s("RateRefused").arg(s("CreditBefore")));
        return false;
    }
    qint64 points = 0;
    if (!parseRecommendPoint(edtRecommendPoint->text(), &points)) {
        edtRecommendPoint->setFocus();
        ShowInformation(this, s("RecommendRefused"));
        return false;
    }
    Money start;
    if (!parsePointStart(edtPointStart->text(), &start)) {
        edtPointStart->setFocus();
        ShowInformation(this, s("StartRefused"));
        return false;
    }
    // All the rules change together or none does.
    if (!m_ctx.db || !m_ctx.options)
        return false;
    // If the transaction did not start, ok is false from the outset, the loop ends before its
    // first write and the rollback path is taken.
    Transaction tx(m_ctx.db->connection());
    bool ok = tx.isActive();
    for (const auto &kv : rules().optionTexts(m_creditLine)) {
        if (!ok)
            break;
        // The first option that cannot be written ends the loop on the next pass, and the rollback
        // takes back those written before it.
        ok = m_ctx.options->SetOption(kv.first, kv.second, true); // a failure shows its own message
    }
    if (ok && tx.commit())
        return true;
    tx.rollback();
    m_ctx.options->Load(m_ctx.options->personnelId()); // the cached options follow the database again
    // If ok is still true here, every write worked and the commit failed, so this is the one
    // message the user gets. After a failed write a second message would only repeat the first.
    if (ok)
        ShowInformation(this, messages::kWriteFailed);
    return false;
}

} // namespace tyke
