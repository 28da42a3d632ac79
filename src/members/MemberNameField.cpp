/*
 * Keeps a voucher's member field and the chosen member in step. Typed text goes through lookUp and
 * a dialog choice through pick; both end in choose, which stores the member and emits
 * memberChosen, while a search without a single match ends in clearMember. setMember is the silent
 * way in: it emits neither signal. An m_id of 0 means that no member is set, whatever the text
 * shows.
 */
#include "members/MemberNameField.h"

#include "foundation/MessageBoxes.h"
#include "framework/FrameworkContext.h"
#include "members/TfrmModalSelect.h"
#include "resources/StringTable.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tyke {

namespace {
QString s(const char *key) { return Str(QStringLiteral("Vouchers/") + QLatin1String(key)); }
}

MemberNameField::MemberNameField(FrameworkContext &context, bool withPersonnel, QWidget *parent)
    : QWidget(parent), m_ctx(context), m_withPersonnel(withPersonnel)
{
    edit = new QLineEdit(this);
    edit->setPlaceholderText(s("MemberPlaceholder"));
    button = new QPushButton(QStringLiteral("…"), this);
    button->setFixedWidth(28);
    button->setToolTip(s("MemberPickHint"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(edit, 1);
    l->addWidget(button);
    setFocusProxy(edit);
    // Enter and leaving the field both end editing: one look-up per change of text.
    connect(edit, &QLineEdit::editingFinished, this, &MemberNameField::lookUp);
    connect(button, &QPushButton::clicked, this, &MemberNameField::pick);
}

void MemberNameField::setMember(qint64 id, const QString &name, const QString &cardNumber)
{
    m_id = id;
    m_name = name;
    edit->setText(name);
    edit->setToolTip(cardNumber);
}

void MemberNameField::setLocked(bool locked)
{
    // lookUp tests this flag itself; pick does not, so hiding the button is what keeps a person
    // from changing a locked member.
    edit->setReadOnly(locked);
    button->setVisible(!locked);
}

void MemberNameField::lookUp()
{
    if (edit->isReadOnly())
        return;
    const QString typed = edit->text().trimmed();
    if (m_id != 0 && typed == m_name)
        return;
    if (typed.isEmpty()) {
        clearMember();
        return;
    }
    // m_lastFailed stays until choose clears it or another text fails, so the same text is not
    // searched again while no member is set.
    if (m_id == 0 && typed == m_lastFailed)
        return; // already said: no one, or several
    const MemberLookupResult r = lookUpMember(*m_ctx.db, typed, m_withPersonnel);
    switch (r.outcome) {
    case LookupOutcome::One:
        choose(r);
        return;
    case LookupOutcome::Several:
        clearMember();
        // Set before the message box opens: the box takes the focus, which can end editing again
        // and call lookUp with the same text.
        m_lastFailed = typed;
        ShowInformation(window(), s("SeveralMembers"));
        return;
    case LookupOutcome::None:
    case LookupOutcome::Failed:
        clearMember();
        m_lastFailed = typed;
        return;
    }
}

void MemberNameField::pick()
{
    TfrmModalSelect dlg(m_ctx, window());
    dlg.setTableName(QStringLiteral("U_Member"));
    dlg.setColumns(s("SelectColumns"));
    const bool ok = selectRun ? selectRun(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok || !dlg.hasSelection())
        return;
    MemberLookupResult r;
    r.outcome = LookupOutcome::One;
    r.id = dlg.selectedId();
    r.name = dlg.value(QStringLiteral("Name")).toString();
    r.vipNo = dlg.value(QStringLiteral("VIPNO")).toString();
    // Filled here even when m_withPersonnel is off.
    r.personnelId = dlg.value(QStringLiteral("PersonnelID")).toLongLong();
    r.personnel = dlg.value(QStringLiteral("Personnel")).toString();
    choose(r);
}

void MemberNameField::choose(const MemberLookupResult &r)
{
    m_lastFailed.clear();
    setMember(r.id, r.name, r.vipNo);
    emit memberChosen(r);
}

void MemberNameField::clearMember()
{
    const bool had = m_id != 0;
    m_id = 0;
    m_name.clear();
    edit->setToolTip(QString());
    // The typed text is left in place. An empty field that held no member emits nothing.
    if (had || !edit->text().trimmed().isEmpty())
        emit memberCleared();
}

} // namespace tyke
