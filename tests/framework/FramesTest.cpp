/*
 * Drives three frames the way a user would, through their own buttons, actions and editors, and
 * reads the outcome back from a callback, a signal or a saved file. Only the memo test opens a
 * database, because its phrases come from table rows. Each test builds its own frames and shares
 * no fixture with the others.
 */
#include "framework/FrameworkContext.h"
#include "framework/TframeCheckMemo.h"
#include "framework/TframePopup.h"
#include "framework/TframeRichEdit.h"
#include "support/TestDatabase.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAction>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tyke;

TEST(TframeCheckMemo, LineRules)
{
    // Equal lines are removed from the end: taking 满意 out of 满意, 预约, 满意 keeps the first one and
    // leaves no trailing newline.
    struct Case {
        const char *name;
        QString text;
        QString line;
        QString removed;
    } cases[] = {
        {"later of two equal lines goes", QStringLiteral("满意\n预约\n满意"), QStringLiteral("满意"), QStringLiteral("满意\n预约")},
        {"only line", QStringLiteral("满意"), QStringLiteral("满意"), QString()},
        {"absent line leaves the text", QStringLiteral("预约"), QStringLiteral("满意"), QStringLiteral("预约")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TframeCheckMemo::withLastLineRemoved(c.text, c.line), c.removed) << c.name;
    // Adding to empty text puts no newline in front; the separator appears only between two lines.
    EXPECT_EQ(TframeCheckMemo::withLineAdded(QString(), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(TframeCheckMemo::withLineAdded(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a\nb"));
}

TEST(TframeCheckMemo, CheckingWritesTheMemoIntoTheRecord)
{
    test::TestDatabase t;
    // Both rows go in before LoadPhrases runs, and their ByUser value is the string passed to it
    // as first argument.
    t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9200, '已到店', 'U_Touch.Touch', 1, 0)"));
    t.exec(QStringLiteral("INSERT INTO S_CustomizeData (ID, Name, ByUser, List, System) VALUES (9201, '待回访', 'U_Touch.Touch', 2, 0)"));
    FrameworkContext ctx;
    ctx.db = &t.db();
    TframeCheckMemo frame(ctx);
    QString written;
    // Each call replaces the captured text, so the expectations below see only the latest write.
    frame.setWriter([&](const QString &s) { written = s; });
    frame.LoadPhrases(QStringLiteral("U_Touch.Touch"), QStringLiteral("联系内容"));
    ASSERT_GE(frame.lstPhrases->count(), 2);
    const QList<QListWidgetItem *> phrase = frame.lstPhrases->findItems(QStringLiteral("已到店"), Qt::MatchExactly);
    ASSERT_EQ(phrase.size(), 1);
    // The memo already holds the phrase as plain text, so checking it must append a second equal
    // line. Unchecking then removes just one, and the text that was there before survives.
    frame.memo->setPlainText(QStringLiteral("已到店"));
    phrase[0]->setCheckState(Qt::Checked);
    EXPECT_EQ(written, QStringLiteral("已到店\n已到店"));
    phrase[0]->setCheckState(Qt::Unchecked);
    EXPECT_EQ(written, QStringLiteral("已到店"));
    EXPECT_EQ(frame.memo->toPlainText(), QStringLiteral("已到店"));
}

TEST(TframePopup, ChooseAndClose)
{
    TframePopup p;
    auto *list = new QListWidget;
    // The list is created without a parent; setList must make the popup its parent, which then
    // deletes it.
    p.setList(list);
    EXPECT_EQ(list->parent(), &p);
    // Starts as true, so the false expected at the end has to come from the signal.
    bool last = true;
    QObject::connect(&p, &TframePopup::closeRequested, [&](bool chosen) { last = chosen; });
    p.btnChoose->click();
    EXPECT_TRUE(p.chosen());
    EXPECT_TRUE(last);
    // The same popup is closed after a choice, so the earlier chosen state must not stick.
    p.btnClose->click();
    EXPECT_FALSE(p.chosen());
    EXPECT_FALSE(last);
}

TEST(TframeRichEdit, StylesAndDocumentRoundTrip)
{
    QTemporaryDir dir;
    TframeRichEdit frame;
    frame.show();
    frame.editor->insertPlainText(QStringLiteral("生日快乐")); // as typed
    EXPECT_TRUE(frame.actSave->isEnabled());
    // textCursor returns a copy, so the selection takes effect only once it is set back. Copying
    // and the bold action both depend on it.
    QTextCursor c = frame.editor->textCursor();
    c.select(QTextCursor::Document);
    frame.editor->setTextCursor(c);
    EXPECT_TRUE(frame.actCopy->isEnabled());
    frame.actBold->setChecked(true);
    EXPECT_EQ(frame.editor->textCursor().charFormat().fontWeight(), QFont::Bold);

    const QString file = dir.filePath(QStringLiteral("remark.html"));
    ASSERT_TRUE(frame.saveFile(file));
    // The name is asked of the class, not of this frame.
    EXPECT_EQ(TframeRichEdit::documentName(), file);
    EXPECT_FALSE(frame.actSave->isEnabled());
    TframeRichEdit other;
    ASSERT_TRUE(other.openFile(file, true));
    EXPECT_EQ(other.editor->toPlainText(), QStringLiteral("生日快乐"));
    EXPECT_TRUE(other.editor->isReadOnly());
    QTextCursor o(other.editor->document());
    // charFormat describes the character before the cursor, so the cursor steps past the first one
    // to read its weight.
    o.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(o.charFormat().fontWeight(), QFont::Bold);
    // A named document is saved under its name without asking.
    other.editor->setReadOnly(false);
    other.editor->append(QStringLiteral("再见"));
    EXPECT_TRUE(other.save());
    // A fresh frame reads the file from disk, so text held only in the other editor could not
    // satisfy the check.
    TframeRichEdit third;
    ASSERT_TRUE(third.openFile(file, false));
    EXPECT_TRUE(third.editor->toPlainText().contains(QStringLiteral("再见")));
}
