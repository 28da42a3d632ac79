/*
 * Reads an editor through a chain of casts and returns the first match's content as a QVariant, so
 * that two readings can be compared. A widget that matches no class falls through to its "value"
 * property, and a null pointer gives an invalid QVariant.
 */
#include "framework/EditorState.h"

#include "framework/TMoneyEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace tyke {

QVariant editorState(const QWidget *w)
{
    if (!w)
        return QVariant();
    // The amount, not its formatted text (which changes with the focus).
    if (auto *m = qobject_cast<const TMoneyEdit *>(w))
        return m->value();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    // Both parts are needed: in an editable box the typed text can change while the index stays
    // the same.
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return QVariantList{c->currentIndex(), c->currentText()};
    if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
        return d->dateTime();
    if (auto *s = qobject_cast<const QDoubleSpinBox *>(w))
        return s->value();
    if (auto *s = qobject_cast<const QSpinBox *>(w))
        return s->value();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable() ? QVariant(b->isChecked()) : QVariant(b->text());
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->toHtml();
    // The cache key stands in for the picture, so a different pixmap shows up without comparing
    // pixels.
    if (auto *l = qobject_cast<const QLabel *>(w))
        return QVariantList{l->text(), l->pixmap().cacheKey()};
    // Composite editors of our own publish what they show as "value".
    return w->property("value");
}

} // namespace tyke
