/*
 * Serves three modes of password entry with one set of fields, of which the mode decides the
 * visible ones. OK goes through accept to validate, which compares the trimmed entries with the
 * plain password given at construction and with each other; the dialog closes only when they
 * match, and a caller then reads newPassword. CheckSalePassword builds on this for a member: it
 * reads and deciphers the stored password and runs the dialog in Check mode.
 */
#include "members/TfrmSalePasswordEdit.h"

#include "engine/Database.h"
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tyke {

TfrmSalePasswordEdit::TfrmSalePasswordEdit(Mode mode, const QString &password, bool canClear, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_given(password)
{
    setWindowTitle(QStringLiteral("消费密码"));
    setToolTip(QStringLiteral("请录入消费密码"));
    m_old = new QLineEdit;
    m_new = new QLineEdit;
    m_retype = new QLineEdit;
    for (QLineEdit *e : {m_old, m_new, m_retype}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
    }

    // The hint reads as an instruction, not as a greyed-out label.
    auto *hint = new QLabel(QStringLiteral("请录入消费密码"));
    hint->setStyleSheet(QStringLiteral("font-weight: bold; padding-bottom: 6px;"));
    auto *form = new QFormLayout;
    form->addRow(mode == Check ? QStringLiteral("密码(&P):") : QStringLiteral("原密码(&S):*"), m_old);
    form->addRow(QStringLiteral("新密码(&N):*"), m_new);
    form->addRow(QStringLiteral("确认新密码(&P):*"), m_retype);
    // Hiding the form row takes the label along with its field. Set leaves the two new entries,
    // Check only the first one, Change all three.
    form->setRowVisible(m_old, mode != Set);
    form->setRowVisible(m_new, mode != Check);
    form->setRowVisible(m_retype, mode != Check);

    m_clear = new QPushButton(QStringLiteral("清除密码"));
    m_clear->setVisible(mode == Change && canClear);
    m_ok = new QPushButton(QStringLiteral("确定"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(hint);
    v->addLayout(form);
    v->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &TfrmSalePasswordEdit::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clearing changes only what validate compares with; nothing is stored here. If both new
    // fields stay empty as well, OK passes and newPassword returns an empty string.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // With the password cleared, OK accepts an empty old password.
        m_given.clear();
        m_old->clear();
        m_new->setFocus();
    });
    (mode == Set ? m_new : m_old)->setFocus();
}

// QString::trimmed would not do: it also strips Unicode spaces such as the ideographic space and
// keeps control characters like code 1. Blanks inside stay, so a tab followed by "ab c " becomes
// "ab c". For text made of blanks alone the first loop runs up to the end, the second does not
// start, and the result is empty.
QString trimmedPassword(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

QString TfrmSalePasswordEdit::newPassword() const
{
    return trimmedPassword(m_new->text());
}

bool TfrmSalePasswordEdit::validate()
{
    // Case matters; blanks and control characters at either end do not, as the
    // stored (deciphered) password never keeps them.
    const QString given = trimmedPassword(m_given);
    const QString old = trimmedPassword(m_old->text());
    const QString fresh = trimmedPassword(m_new->text());
    const QString retype = trimmedPassword(m_retype->text());
    switch (m_mode) {
    case Set:
        if (fresh != retype) {
            m_new->setFocus();
            ShowWarning(this, QStringLiteral("二次录入密码不匹配。"));
            return false;
        }
        return true;
    case Change:
        if (old != given || fresh != retype) {
            m_new->setFocus();
            ShowWarning(this, QStringLiteral("二次录入密码不匹配。"));
            return false;
        }
        return true;
    case Check:
        if (old != given) {
            m_old->setFocus();
            ShowWarning(this, QStringLiteral("密码错误。"));
            return false;
        }
        return true;
    }
    // Reached only with a mode outside the three cases, which counts as refused.
    return false;
}

void TfrmSalePasswordEdit::accept()
{
    if (validate())
        QDialog::accept();
}

// A failed read returns false before any dialog appears, so it counts as a failed check. A missing
// member row gives an empty password, and the dialog still opens and then accepts an empty entry.
bool CheckSalePassword(Database &db, qint64 memberId, QWidget *parent, const SalePasswordRunner &run)
{
    ResultSet rs;
    if (!db.OpenQuery(QStringLiteral("SELECT Password FROM U_Member WHERE ID = ") + QString::number(memberId), rs))
        return false;
    // Never "no password" for a value that is there but does not decipher.
    const QString stored = rs.isEmpty() ? QString() : SecretFromStored(rs.text(0, QStringLiteral("Password")));
    TfrmSalePasswordEdit dlg(TfrmSalePasswordEdit::Check, stored, false, parent);
    return run ? run(dlg) : dlg.exec() == QDialog::Accepted;
}

} // namespace tyke
