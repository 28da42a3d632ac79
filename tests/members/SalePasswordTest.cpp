/*
 * Checks how a sale password is typed, compared and kept, from the dialog's own rules up to a
 * member row in a test database. The dialog validates its fields by mode and reports a refusal
 * through the message interceptor, which collects the texts in a list. CheckSalePassword and
 * askSalePassword sit on top: they work from the kept text, run the dialog and hand back a verdict
 * or a new enciphered text. Some runs pass a callback that fills in the dialog, others go through
 * the real modal loop with a queued timer.
 */
#include "foundation/MessageBoxes.h"
#include "foundation/StoredTextCipher.h"
#include "members/SalePasswordRequest.h"
#include "members/TfrmSalePasswordEdit.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
// The interceptor is registered by address and appends to shown, so this object has to outlive the
// dialogs that report to it; the tests declare it before them. The destructor sets the interceptor
// to null rather than restoring an earlier one, so two of these must not overlap.
struct Messages {
    QStringList shown;
    MessageInterceptor interceptor{[this](MessageKind, const QString &t) { shown << t; }, {}};
    Messages() { setMessageInterceptor(&interceptor); }
    ~Messages() { setMessageInterceptor(nullptr); }
};
} // namespace

TEST(SalePassword, ModesAndMessages)
{
    // given is the password the dialog is told to compare with, old is what gets typed into the
    // old-password field. A wrong old password in Change mode gives the same message as a retype
    // that differs; Check mode has its own.
    struct Case {
        const char *name;
        TfrmSalePasswordEdit::Mode mode;
        QString given, old, fresh, retype;
        bool ok;
        QString message;
    } cases[] = {
        {"set matching", TfrmSalePasswordEdit::Set, {}, {}, QStringLiteral("abc"), QStringLiteral("abc"), true, {}},
        {"set differing", TfrmSalePasswordEdit::Set, {}, {}, QStringLiteral("abc"), QStringLiteral("abd"), false, QStringLiteral("二次录入密码不匹配。")},
        {"change right old", TfrmSalePasswordEdit::Change, QStringLiteral("Pw"), QStringLiteral("Pw"), QStringLiteral("x"), QStringLiteral("x"), true, {}},
        {"change wrong case", TfrmSalePasswordEdit::Change, QStringLiteral("Pw"), QStringLiteral("pw"), QStringLiteral("x"), QStringLiteral("x"), false, QStringLiteral("二次录入密码不匹配。")},
        {"check right", TfrmSalePasswordEdit::Check, QStringLiteral("123"), QStringLiteral("123"), {}, {}, true, {}},
        {"check wrong", TfrmSalePasswordEdit::Check, QStringLiteral("123"), QStringLiteral("124"), {}, {}, false, QStringLiteral("密码错误。")},
        // The stored password never keeps blanks at its ends, so typed ones do not count either.
        {"check outer blanks", TfrmSalePasswordEdit::Check, QStringLiteral("123"), QStringLiteral(" 123\t"), {}, {}, true, {}},
        {"check inner blank counts", TfrmSalePasswordEdit::Check, QStringLiteral("1 23"), QStringLiteral("123"), {}, {}, false, QStringLiteral("密码错误。")},
        {"set blanks alike", TfrmSalePasswordEdit::Set, {}, {}, QStringLiteral("abc "), QStringLiteral(" abc"), true, {}},
        {"check empty password", TfrmSalePasswordEdit::Check, QString(), QString(), {}, {}, true, {}},
    };
    for (const auto &c : cases) {
        Messages msgs;
        TfrmSalePasswordEdit dlg(c.mode, c.given);
        dlg.oldEdit()->setText(c.old);
        dlg.newEdit()->setText(c.fresh);
        dlg.retypeEdit()->setText(c.retype);
        EXPECT_EQ(dlg.validate(), c.ok) << c.name;
        EXPECT_EQ(msgs.shown.isEmpty() ? QString() : msgs.shown.last(), c.message) << c.name;
    }
}

TEST(SalePassword, ClearPasswordAcceptsEmptyOld)
{
    Messages msgs;
    TfrmSalePasswordEdit dlg(TfrmSalePasswordEdit::Change, QStringLiteral("secret"), true);
    // isHidden() tells whether the button itself was hidden. isVisible() would be false either
    // way, because the dialog is not shown.
    EXPECT_FALSE(dlg.clearButton()->isHidden());
    dlg.oldEdit()->setText(QStringLiteral("guess"));
    // The click wipes the wrong guess and makes validate() accept the empty old password, although
    // "secret" is the one given.
    dlg.clearButton()->click();
    EXPECT_TRUE(dlg.oldEdit()->text().isEmpty());
    EXPECT_TRUE(dlg.validate());
    EXPECT_TRUE(dlg.newPassword().isEmpty());
    TfrmSalePasswordEdit noRight(TfrmSalePasswordEdit::Change, QStringLiteral("secret"), false);
    EXPECT_TRUE(noRight.clearButton()->isHidden());
}

TEST(SalePassword, CheckReadsTheEncipheredPassword)
{
    Messages msgs;
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Password) VALUES (7, 'x', '%1')").arg(EncipherText(QStringLiteral("8866"))));
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name) VALUES (8, 'y')"));
    // CheckSalePassword blocks in the dialog's modal loop, so the answer is queued first and runs
    // from inside that loop. typed is captured by value since the timer fires after this lambda
    // has returned.
    auto answer = [](const QString &typed) {
        QTimer::singleShot(0, [typed] {
            auto *dlg = qobject_cast<TfrmSalePasswordEdit *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->oldEdit()->setText(typed);
            dlg->okButton()->click();
            // A refused password leaves the dialog open; without this reject() the modal loop, and
            // with it the test, would not end.
            if (dlg->isVisible())
                dlg->reject();
        });
    };
    answer(QStringLiteral("8866"));
    EXPECT_TRUE(CheckSalePassword(t.db(), 7));
    answer(QStringLiteral("8867"));
    EXPECT_FALSE(CheckSalePassword(t.db(), 7));
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("密码错误。"));
    answer(QString()); // no password stored: an empty entry passes
    EXPECT_TRUE(CheckSalePassword(t.db(), 8));
}

// 'abc123' does not decipher, so it is compared as it stands. Had the failed deciphering counted
// as no password, the empty entry would pass as it does for member 8 above.
TEST(SalePassword, AStoredValueThatDoesNotDecipherIsAPasswordInTheClear)
{
    Messages msgs;
    test::TestDatabase t;
    t.exec(QStringLiteral("INSERT INTO U_Member (ID, Name, Password) VALUES (9, 'z', 'abc123')"));
    auto typing = [](const QString &typed) {
        return [typed](TfrmSalePasswordEdit &dlg) {
            dlg.oldEdit()->setText(typed);
            dlg.okButton()->click();
            // The callback replaces the modal loop: a right password makes OK set Accepted, a
            // wrong one leaves the result at its initial Rejected.
            return dlg.result() == QDialog::Accepted;
        };
    };
    EXPECT_FALSE(CheckSalePassword(t.db(), 9, nullptr, typing(QString())));
    EXPECT_EQ(msgs.shown.last(), QStringLiteral("密码错误。"));
    EXPECT_TRUE(CheckSalePassword(t.db(), 9, nullptr, typing(QStringLiteral("abc123"))));
}

// Outer blanks are ignored when the two entries are compared, so " 8866 " and "8866" match, and
// newPassword() hands out the trimmed text.
TEST(SalePassword, ANewPasswordIsKeptWithoutOuterBlanks)
{
    Messages msgs;
    TfrmSalePasswordEdit dlg(TfrmSalePasswordEdit::Set, QString());
    dlg.newEdit()->setText(QStringLiteral(" 8866 "));
    dlg.retypeEdit()->setText(QStringLiteral("8866"));
    ASSERT_TRUE(dlg.validate());
    EXPECT_EQ(dlg.newPassword(), QStringLiteral("8866"));
    EXPECT_EQ(DecipherText(EncipherText(dlg.newPassword())), dlg.newPassword());
}

// Change needs both a saved member and a kept password, and then current carries the clear text to
// compare with. A new member already filled with the default password still gets Set and an empty
// current.
TEST(SalePasswordRequest, AStoredMemberWithAPasswordChangesItEveryoneElseSetsAFirstOne)
{
    const QString enciphered = EncipherText(QStringLiteral("Pw12"));
    struct Case {
        const char *name;
        QString kept;
        bool existing;
        TfrmSalePasswordEdit::Mode mode;
        QString current;
    } cases[] = {
        {"new member with the default", enciphered, false, TfrmSalePasswordEdit::Set, {}},
        {"new member without one", {}, false, TfrmSalePasswordEdit::Set, {}},
        {"stored member", enciphered, true, TfrmSalePasswordEdit::Change, QStringLiteral("Pw12")},
        // An older program kept it in the clear: still the password to name.
        {"stored in the clear", QStringLiteral("old1"), true, TfrmSalePasswordEdit::Change, QStringLiteral("old1")},
        {"stored member without one", {}, true, TfrmSalePasswordEdit::Set, {}},
    };
    for (const Case &c : cases) {
        const SalePasswordRequest r = salePasswordRequest(c.kept, c.existing);
        EXPECT_EQ(r.mode, c.mode) << c.name;
        EXPECT_EQ(r.current, c.current) << c.name;
    }
}

TEST(SalePasswordRequest, WhatIsKeptIsTheEncipheredFormNeverTheClearText)
{
    const QString stored = storedSalePassword(QStringLiteral(" n3w "));
    EXPECT_NE(stored, QStringLiteral("n3w"));
    EXPECT_FALSE(stored.contains(QStringLiteral("n3w")));
    EXPECT_EQ(DecipherText(stored), QStringLiteral("n3w"));
    EXPECT_TRUE(storedSalePassword(QString()).isEmpty()) << "an empty password is no password";
    // The studio's default, whichever way the option holds it.
    for (const QString &option : {QStringLiteral("8888"), EncipherText(QStringLiteral("8888"))}) {
        // An option in the clear is enciphered, while one already enciphered must not be
        // enciphered twice, or deciphering once would not give back 8888.
        const QString d = defaultSalePassword(option);
        EXPECT_NE(d, QStringLiteral("8888"));
        EXPECT_EQ(DecipherText(d), QStringLiteral("8888"));
    }
}

TEST(SalePasswordRequest, AskingKeepsTheNewPasswordOnlyOnOk)
{
    Messages msgs;
    const QString kept = EncipherText(QStringLiteral("Pw12"));
    // Closed: nothing.
    EXPECT_FALSE(askSalePassword(kept, true, false, nullptr, [](TfrmSalePasswordEdit &) { return false; }));
    // The wrong old password is refused by the dialog; the right one gives the new stored form.
    auto change = [](const QString &old) {
        // The callback's result stands for OK or Cancel; false makes askSalePassword return no
        // value.
        return [old](TfrmSalePasswordEdit &dlg) {
            EXPECT_EQ(dlg.mode(), TfrmSalePasswordEdit::Change);
            dlg.oldEdit()->setText(old);
            dlg.newEdit()->setText(QStringLiteral("9x"));
            dlg.retypeEdit()->setText(QStringLiteral("9x"));
            return dlg.validate();
        };
    };
    EXPECT_FALSE(askSalePassword(kept, true, false, nullptr, change(QStringLiteral("pw12"))));
    EXPECT_EQ(msgs.shown.value(0), QStringLiteral("二次录入密码不匹配。"));
    const auto stored = askSalePassword(kept, true, false, nullptr, change(QStringLiteral("Pw12")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(DecipherText(*stored), QStringLiteral("9x"));
    // With the clear right the old one need not be known, and the password can be removed.
    const auto cleared = askSalePassword(kept, true, true, nullptr, [](TfrmSalePasswordEdit &dlg) {
        EXPECT_FALSE(dlg.clearButton()->isHidden());
        dlg.clearButton()->click();
        return dlg.validate();
    });
    // An optional holding an empty text means the password was removed; an optional without a
    // value means nothing is to change.
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->isEmpty());
}
