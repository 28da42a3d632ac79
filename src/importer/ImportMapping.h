// The mapping of one source table onto a target table, kept as a list keyed by
// source field (no text format to split: a "#" in a header is just a character).
#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace tyke::importer {

// A field the person may fill: its caption and its column.
struct TargetChoice {
    QString caption;   // S_FieldInfo.SetName
    QString field;     // S_FieldInfo.FieldName
};

struct MappingEntry {
    QString sourceField;
    QString targetCaption;   // empty: not imported
    QString targetField;
    bool generatedName = false;   // a blank header named F1, F2, …
};

// A related type or person chosen for every imported row; id empty when none.
struct RelatedChoice {
    QString name;
    QString id;
    bool isSet() const { return !id.isEmpty(); }
};

struct ImportMapping {
    QVector<MappingEntry> entries;
    RelatedChoice type;
    RelatedChoice person;

    // One entry per source field, none mapped.
    static ImportMapping forFields(const QStringList &fields);
    bool hasTargets() const;
    // Empties every target (the "清空映射" button).
    void clearTargets();
};

// Maps every entry to the first choice whose field or caption contains the source
// field name or is contained in it (case-sensitive); entries with no match and
// blank-header fields keep what they have.
void autoMap(ImportMapping &mapping, const QVector<TargetChoice> &choices);

} // namespace tyke::importer
