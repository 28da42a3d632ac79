/*
 * Decides whether an edited value really differs from the loaded one, so that an unchanged field
 * stays out of the record. setIfChanged asks sameFieldValue, which tries blanks first, then
 * numbers, dates, bytes and finally text. textValue prepares editor text so that it meets the same
 * idea of blank.
 */
#include "admin/EditedFields.h"

#include "framework/EditRecordSet.h"

#include <QDate>
#include <QDateTime>

namespace tyke {

namespace {
bool blank(const QVariant &v)
{
    // Zero and false are not blank: only invalid, null or empty values are.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
}

bool numeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}
} // namespace

bool sameFieldValue(const QVariant &loaded, const QVariant &edited)
{
    if (blank(loaded) || blank(edited))
        return blank(loaded) && blank(edited);
    if (numeric(loaded) && numeric(edited))
        return loaded.toDouble() == edited.toDouble();
    const bool loadedDate = loaded.typeId() == QMetaType::QDate || loaded.typeId() == QMetaType::QDateTime;
    const bool editedDate = edited.typeId() == QMetaType::QDate || edited.typeId() == QMetaType::QDateTime;
    if (loadedDate || editedDate) {
        auto moment = [](const QVariant &v) {
            // A plain date counts as midnight, so 1 March equals 1 March 00:00 but not 1 March
            // 10:00.
            return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        };
        return moment(loaded) == moment(edited);
    }
    if (loaded.typeId() == QMetaType::QByteArray || edited.typeId() == QMetaType::QByteArray)
        return loaded.toByteArray() == edited.toByteArray();
    // Mixed types end up here as text: the number 5 equals the text "5".
    return loaded.toString() == edited.toString();
}

bool setIfChanged(EditRecordSet &record, const QString &field, const QVariant &value)
{
    // A new row has no loaded value to compare with, so a 0 is still written there.
    if (record.state() == EditRecordSet::State::Insert ? blank(value) : sameFieldValue(record.value(field), value))
        return false;
    record.setValue(field, value);
    return true;
}

QVariant textValue(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace tyke
