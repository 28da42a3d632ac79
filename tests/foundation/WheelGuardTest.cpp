/*
 * Sends a made-up wheel notch to a combo box, a spin box and a date box inside a long scrolled
 * form and checks which widget reacts. GuardWheel runs once on the scroll area, after the boxes
 * are in it. The loop then measures each box without focus, and the last step gives the spin box
 * the focus and expects its value to move.
 */
#include "foundation/WheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tyke;

namespace {
// One notch down over the middle of w.
void wheelDown(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // Qt counts wheel turns in eighths of a degree, so -120 is one 15-degree notch towards the
    // user. sendEvent delivers it before returning, so callers can compare values at once.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(WheelGuard, ValueBoxesTakeTheWheelOnlyWhenFocusedAndOtherwiseTheFormScrolls)
{
    QScrollArea area;
    auto *form = new QWidget;
    auto *lay = new QVBoxLayout(form);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")});
    auto *spin = new QSpinBox;
    spin->setRange(0, 30);
    spin->setValue(5);
    auto *date = new QDateEdit(QDate(2020, 5, 1));
    lay->addWidget(combo);
    lay->addWidget(spin);
    lay->addWidget(date);
    // Without the extra height the scroll bar would have no range in an area 200 pixels high.
    lay->addSpacing(3000); // a long form
    area.setWidget(form);
    area.resize(300, 200);
    GuardWheel(&area);
    area.show();
    QApplication::setActiveWindow(&area);

    struct Case {
        const char *name;
        QWidget *box;
        std::function<QVariant()> value;
    } cases[] = {
        {"pick list", combo, [&] { return QVariant(combo->currentIndex()); }},
        {"number box", spin, [&] { return QVariant(spin->value()); }},
        {"date box", date, [&] { return QVariant(date->date()); }},
    };
    for (const Case &c : cases) {
        area.verticalScrollBar()->setValue(0);
        area.setFocus();
        const QVariant before = c.value();
        wheelDown(c.box);
        EXPECT_EQ(c.value(), before) << c.name << ": unfocused, the value stays";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.name << ": and the form scrolls";
        EXPECT_NE(c.box->focusPolicy(), Qt::WheelFocus) << c.name;
    }
    // Focused, the box takes the wheel as usual.
    spin->setFocus();
    ASSERT_TRUE(spin->hasFocus());
    wheelDown(spin);
    EXPECT_EQ(spin->value(), 4);
}
