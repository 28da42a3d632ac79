// An editor writes the fields the person changed and nothing else: a value goes
// into the record only when it differs from what was loaded.
#pragma once
#include <QString>
#include <QVariant>

namespace tyke {

class EditRecordSet;

// Blank text and NULL are the same; numbers compare by value, dates by day and time.
bool sameFieldValue(const QVariant &loaded, const QVariant &edited);
// Sets the field when the value differs from the loaded one (always on a new row,
// unless the value is blank). True when it was set.
bool setIfChanged(EditRecordSet &record, const QString &field, const QVariant &value);
// Text from an editor: trimmed, blank as NULL.
QVariant textValue(const QString &text);

} // namespace tyke
