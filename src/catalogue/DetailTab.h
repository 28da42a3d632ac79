// A detail tab of a master list: its caption and the detail table it shows.
#pragma once
#include <QString>

namespace tyke {

struct DetailTab {
    QString caption;
    QString detail;
    bool operator==(const DetailTab &o) const { return caption == o.caption && detail == o.detail; }
};

} // namespace tyke
