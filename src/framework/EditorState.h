// What an editor widget shows, as one comparable value: taken when a record
// starts and again at save, it tells whether the person changed the editor.
#pragma once
#include <QVariant>

class QWidget;

namespace tyke {

// Text edits, pick lists, date and number boxes, check boxes, memos and picture
// labels; any other widget is read through its "value" property.
QVariant editorState(const QWidget *editor);

} // namespace tyke
