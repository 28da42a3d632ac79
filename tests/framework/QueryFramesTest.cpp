// The query frames build from widget input the same conditions as their logic classes.
#include "engine/SqlText.h"
#include "framework/TframeDateQuery.h"
#include "framework/TframeFastQuery.h"
#include "framework/TframeMyQuery.h"
#include "catalogue/TCatalogue.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <gtest/gtest.h>

namespace tyke {
namespace {

// Three parallel lists joined by position: entry 1 is the caption 年龄, the column Age and the type
// 28. The tests use these positions as field indexes.
const QString kNames = QStringLiteral("姓名,年龄,生日");
const QString kFields = QStringLiteral("Name,Age,Birthday");
const QString kTypes = QStringLiteral("3,28,27");

// The logic class given the same three choices.
QString expected(int field, int op, const QString &value)
{
    // Follows the order a user works in: field, operator, value. The value comes last because in
    // the frame a change of field clears it.
    FastQueryCondition logic;
    logic.SetFields(kNames, kFields, kTypes);
    logic.chooseField(field);
    logic.chooseOperator(op);
    logic.setValue(value);
    return logic.BuildCondition();
}

void pressKey(QWidget *w, int key)
{
    // sendEvent delivers the key before it returns, so the frame need not be visible and no event
    // loop has to run.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

TEST(TframeFastQuery, WidgetChoicesBuildTheLogicCondition)
{
    // Declared before the frame, so that what the handlers write to by reference outlives it.
    QStringList shown;
    int requests = 0;
    TframeFastQuery frame;
    frame.setMessageHandler([&](const QString &m) { shown << m; });
    QObject::connect(&frame, &TframeFastQuery::queryRequested, [&] { ++requests; });
    frame.SetFields(kNames, kFields, kTypes);
    ASSERT_EQ(frame.cmbField->count(), 3);

    frame.cmbField->setCurrentIndex(1);
    // The operators offered depend on the field: Age has seven, and the last, index 6, takes a
    // range.
    ASSERT_EQ(frame.cmbOperator->count(), 7);
    frame.cmbOperator->setCurrentIndex(6);
    ASSERT_NE(frame.edtValue->validator(), nullptr);
    // validate takes its text and position by reference and may change them, so both have to be
    // variables.
    QString probe = QStringLiteral("abc");
    int pos = 0;
    EXPECT_EQ(frame.edtValue->validator()->validate(probe, pos), QValidator::Invalid);
    probe = QStringLiteral("10/20");
    EXPECT_EQ(frame.edtValue->validator()->validate(probe, pos), QValidator::Acceptable);
    frame.edtValue->setText(QStringLiteral("10/20"));
    frame.actFilter->trigger();
    const QString first = expected(1, 6, QStringLiteral("10/20"));
    EXPECT_EQ(first, QStringLiteral("AND (Age BETWEEN 10 AND 20) "));
    // The filter action adds to the condition so far; that was empty, so the result is this one
    // part alone.
    EXPECT_EQ(frame.condition(), first);

    frame.cmbField->setCurrentIndex(0);
    EXPECT_TRUE(frame.edtValue->text().isEmpty()) << "choosing a field clears the value";
    frame.cmbOperator->setCurrentIndex(2);
    frame.edtValue->setText(QStringLiteral("张"));
    frame.actFilter->trigger();
    // Filtering again keeps the first part and puts the new one behind it, which narrows the rows
    // further.
    EXPECT_EQ(frame.condition(), first + expected(0, 2, QStringLiteral("张")));

    // Enter in the value box runs the query, replacing the condition.
    pressKey(frame.edtValue, Qt::Key_Return);
    EXPECT_EQ(frame.condition(), expected(0, 2, QStringLiteral("张")));
    // Two filters and one Enter; choosing a field or an operator requests nothing by itself.
    EXPECT_EQ(requests, 3);

    // This operator of the text field takes no value, so the box is both emptied and locked.
    frame.cmbOperator->setCurrentIndex(8);
    EXPECT_FALSE(frame.edtValue->isEnabled());
    EXPECT_TRUE(frame.edtValue->text().isEmpty());

    frame.actClear->trigger();
    EXPECT_TRUE(frame.condition().isEmpty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST(TframeFastQuery, MalformedRangeIsRefused)
{
    QStringList shown;
    TframeFastQuery frame;
    frame.setMessageHandler([&](const QString &m) { shown << m; });
    frame.SetFields(kNames, kFields, kTypes);
    frame.cmbField->setCurrentIndex(1);
    frame.cmbOperator->setCurrentIndex(6);
    // The second bound is missing. Set by code, the text reaches the query action just as a half
    // typed one would.
    frame.edtValue->setText(QStringLiteral("10/"));
    frame.actQuery->trigger();
    EXPECT_TRUE(frame.condition().isEmpty());
    // Comparing the whole list also proves that the message came exactly once.
    EXPECT_EQ(shown, QStringList{QStringLiteral("请录入正确的查询条件。")});
}

TEST(TframeFastQuery, PresetQueryShowsItsChoices)
{
    TframeFastQuery frame;
    frame.SetFields(kNames, kFields, kTypes);
    // The field is named by its column, not its caption. The call sets all three widgets and
    // builds the condition without any action being triggered.
    ASSERT_TRUE(frame.PresetQuery(QStringLiteral("Birthday"), 6, QStringLiteral("2")));
    EXPECT_EQ(frame.cmbField->currentIndex(), 2);
    EXPECT_EQ(frame.cmbOperator->currentIndex(), 6);
    EXPECT_EQ(frame.cmbOperator->currentText(), QStringLiteral("月为"));
    EXPECT_EQ(frame.edtValue->text(), QStringLiteral("2"));
    EXPECT_EQ(frame.condition(), QStringLiteral("AND (MONTH(Birthday) = 2) "));
}

TEST(TframeFastQuery, LoadFieldsFromTheCatalogue)
{
    test::TestDatabase t;
    TCatalogue catalogue(t.db());
    ASSERT_TRUE(catalogue.LoadTableCatalogue());
    ASSERT_TRUE(catalogue.LoadFieldCatalogue());
    const QList<FieldInfoRow> offered = catalogue.QueryableFields(QStringLiteral("U_Member"));
    // Guards the first() further down, and makes sure the equal counts are not both zero.
    ASSERT_FALSE(offered.isEmpty());
    TframeFastQuery frame;
    frame.setDatabase(&t.db());
    frame.LoadFields(catalogue, QStringLiteral("U_Member"));
    ASSERT_EQ(frame.cmbField->count(), offered.size());
    EXPECT_EQ(frame.cmbField->itemText(0), offered.first().setName);
    EXPECT_EQ(frame.logic().tableName(), QStringLiteral("U_Member"));
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join(QLatin1Char('|')).toStdString();
}

TEST(TframeDateQuery, PresetsCalendarAndEmptyEdits)
{
    test::TestDatabase t;
    // A fixed day makes "this month" come out as 1 to 31 December 2026 whenever the test runs.
    t.conn().clock().setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    QStringList shown;
    TframeDateQuery frame;
    frame.setDatabase(&t.db());
    frame.setMessageHandler([&](const QString &m) { shown << m; });
    const QString f = QStringLiteral("U_Sale.CreateDate");

    // The argument decides which entry starts out selected; 2 gives the current month.
    frame.SetPeriodChoices(2);
    ASSERT_EQ(frame.cmbDate->count(), 17);
    EXPECT_EQ(frame.cmbDate->currentText(), QStringLiteral("本月"));
    EXPECT_EQ(frame.startDate(), QDate(2026, 12, 1));
    EXPECT_EQ(frame.endDate(), QDate(2026, 12, 31));
    // A named period is compared with NOW() rather than with the two dates on display.
    EXPECT_EQ(frame.BuildDateCondition(f), QStringLiteral("AND (DATEDIFF('m', U_Sale.CreateDate, NOW()) = 0) "));

    // Picking a day in a calendar makes the range the user's own.
    frame.edtForm->setDate(QDate(2026, 12, 3));
    // setDate does not make the calendar emit clicked, so the signal a mouse click would send is
    // raised by hand.
    emit frame.edtForm->calendarWidget()->clicked(QDate(2026, 12, 3));
    EXPECT_EQ(frame.cmbDate->currentText(), QStringLiteral("<自定义>"));
    EXPECT_EQ(frame.startDate(), QDate(2026, 12, 3));
    // The end is still the last day of the month chosen before; only the start was picked. The
    // range runs from the first to the last second of those days.
    EXPECT_EQ(frame.BuildDateCondition(f),
              QStringLiteral("AND (U_Sale.CreateDate BETWEEN #2026-12-03 00:00:00# AND #2026-12-31 23:59:59#) "));

    // Delete empties the start, and the condition changes from BETWEEN to a day difference that
    // limits the end alone.
    pressKey(frame.edtForm, Qt::Key_Delete);
    EXPECT_FALSE(frame.startDate().has_value());
    EXPECT_EQ(frame.BuildDateCondition(f),
              QStringLiteral("AND (DATEDIFF('d', U_Sale.CreateDate, #2026-12-31 23:59:00#) >= 0) "));

    // 5 January 2027 lies after the end, still 31 December 2026, so no condition is built and the
    // user is told.
    frame.setStartDate(QDate(2027, 1, 5));
    EXPECT_TRUE(frame.BuildDateCondition(f).isEmpty());
    EXPECT_EQ(shown.size(), 1) << "a start after the end is reported";

    frame.cmbDate->setCurrentIndex(0);
    EXPECT_FALSE(frame.edtForm->isEnabled());
    EXPECT_FALSE(frame.edtTo->isEnabled());
    // With the first entry chosen, a start date set by code must not bring a condition back.
    frame.setStartDate(QDate(2026, 1, 1));
    EXPECT_TRUE(frame.BuildDateCondition(f).isEmpty());

    // A number that matches no choice leaves the list without a selection.
    frame.SetPeriodChoices(9);
    EXPECT_EQ(frame.cmbDate->currentIndex(), -1);
}

TEST(TframeMyQuery, LoadsOnFirstDropDownAndChooses)
{
    test::TestDatabase t;
    // Both rows carry the module name the frame is given below, which is how it finds them.
    t.exec(QStringLiteral("INSERT INTO S_TreeView (ID, ParentID, Name, QuerySql, [Module]) VALUES "
                          "(9101, 2, '甲', 'AND (1 = 1) ', 'QueryFrameTest')"));
    t.exec(QStringLiteral("INSERT INTO S_TreeView (ID, ParentID, Name, QuerySql, [Module]) VALUES "
                          "(9102, 2, '乙', 'AND (2 = 2) ', 'QueryFrameTest')"));
    TframeMyQuery frame;
    frame.setDatabase(&t.db());
    frame.SetSavedQueryModule(QStringLiteral("QueryFrameTest"));
    // Only the entry for "none chosen" is there; the saved queries are not read until the list is
    // opened.
    ASSERT_EQ(frame.cmbMyQuery->count(), 1);
    EXPECT_EQ(frame.cmbMyQuery->currentText(), QStringLiteral("<未选用>"));

    // The Down key stands for opening the list: the two saved rows join the first entry, making 3.
    pressKey(frame.cmbMyQuery, Qt::Key_Down);
    ASSERT_EQ(frame.cmbMyQuery->count(), 3);
    frame.cmbMyQuery->setCurrentIndex(2);
    EXPECT_EQ(frame.SavedCondition(), QStringLiteral("AND (2 = 2) "));
    // Going back to the first entry drops the saved condition.
    frame.cmbMyQuery->setCurrentIndex(0);
    EXPECT_TRUE(frame.SavedCondition().isEmpty());

    // The name is the same as before, yet the loaded entries are discarded and will be read again
    // at the next opening.
    frame.SetSavedQueryModule(QStringLiteral("QueryFrameTest"));
    EXPECT_EQ(frame.cmbMyQuery->count(), 1) << "a new module setting starts over";
}

} // namespace
} // namespace tyke
