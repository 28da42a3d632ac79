// Pick lists, date boxes and number boxes change their value under the mouse
// wheel. On a form the person scrolls, that silently changes data: they take the
// wheel only while they have the focus, otherwise it scrolls the form.
#pragma once

class QWidget;

namespace tyke {

// Guards every pick list, date and number box under root (root included), now;
// later calls guard widgets added since. Focus by click or Tab still works.
void GuardWheel(QWidget *root);

} // namespace tyke
