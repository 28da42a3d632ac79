/*
 * Installs one shared event filter on combo boxes and spin boxes (date boxes derive from the
 * latter), so a wheel turn over one without focus moves the surrounding form instead. GuardWheel
 * finds the widgets, guard() prepares each one once, and the filter then decides for each wheel
 * event who gets it.
 */
#include "foundation/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

namespace tyke {

namespace {

class WheelFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || w->hasFocus())
            return false;
        // Not ours to take: the form around it scrolls instead.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            // The nearest enclosing scroll area takes the wheel; areas further out are not tried.
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                auto *wheel = static_cast<QWheelEvent *>(event);
                QWidget *viewport = area->viewport();
                const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
                // The event's position is local to the watched box, so a copy is built with the
                // position in viewport coordinates.
                QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                      wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                                      wheel->source());
                QCoreApplication::sendEvent(viewport, &forwarded);
                return true;
            }
        }
        // With no scroll area around, returning true keeps the event from the box, while ignoring
        // it lets Qt offer it to the parent.
        event->ignore();
        return true;
    }
};

WheelFilter &filter()
{
    static WheelFilter f;
    return f;
}

void guard(QWidget *w)
{
    if (w->property("tykeWheelGuarded").toBool())
        return;
    w->setProperty("tykeWheelGuarded", true);
    // The wheel no longer gives the focus either.
    if (w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(&filter());
}

bool isValueBox(QWidget *w)
{
    return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
}

} // namespace

void GuardWheel(QWidget *root)
{
    if (!root)
        return;
    if (isValueBox(root))
        guard(root);
    for (QWidget *w : root->findChildren<QWidget *>())
        if (isValueBox(w))
            guard(w);
}

} // namespace tyke
