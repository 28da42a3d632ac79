// One entry of a staff or department choice list: the name shown and its id.
#pragma once
#include <QString>

namespace tyke {

struct ChoiceItem {
    QString name;
    qint64 id = 0;
    bool operator==(const ChoiceItem &o) const { return name == o.name && id == o.id; }
};

// How a choice list starts and shows its names.
enum class ChoiceStyle {
    Plain = 0,      // names only
    EmptyFirst = 1, // an empty entry with id 0 first
    AllFirst = 2,   // "<全部>" with id 0 first
    Including = 3,  // every name shown as "包括 " + name
};

} // namespace tyke
