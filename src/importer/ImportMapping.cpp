/*
 * Builds a mapping with one entry per source field, fills in its targets by comparing names, and
 * tells whether anything is mapped at all.
 */
#include "importer/ImportMapping.h"

#include "importer/SourceReader.h"

namespace tyke::importer {

ImportMapping ImportMapping::forFields(const QStringList &fields)
{
    ImportMapping m;
    for (int i = 0; i < fields.size(); ++i)
        m.entries.push_back({fields[i], QString(), QString(), isGeneratedFieldName(fields[i], i)});
    return m;
}

bool ImportMapping::hasTargets() const
{
    for (const MappingEntry &e : entries)
        if (!e.sourceField.isEmpty() && !e.targetField.isEmpty())
            return true;
    return false;
}

void ImportMapping::clearTargets()
{
    for (MappingEntry &e : entries) {
        e.targetCaption.clear();
        e.targetField.clear();
    }
}

void autoMap(ImportMapping &mapping, const QVector<TargetChoice> &choices)
{
    for (MappingEntry &e : mapping.entries) {
        const QString &s = e.sourceField;
        // A made-up name says nothing about the column's content.
        if (s.isEmpty() || e.generatedName)
            continue;
        for (const TargetChoice &c : choices) {
            // Every string contains the empty one, so a blank field would match every source
            // field; a blank caption is ruled out below for the same reason.
            if (c.field.isEmpty())
                continue;
            // Order decides: with "NameCode" listed before "Name", the source field "Name" takes
            // "NameCode".
            if (c.field.contains(s) || s.contains(c.field) || (!c.caption.isEmpty() && (c.caption.contains(s) || s.contains(c.caption)))) {
                e.targetCaption = c.caption;
                e.targetField = c.field;
                break;
            }
        }
    }
}

} // namespace tyke::importer
