// The studio's own lines on printed sheets: its name for the title, telephone
// and address captioned as the catalogue names them, and the footer text.
#pragma once
#include <QString>

namespace tyke {

class Database;
class TCatalogue;

struct StudioLines {
    QString name;    // the studio's name (empty when not recorded)
    QString tel;     // "<caption>: <telephone>", empty when none
    QString address; // "<caption>: <address>", empty when none
    QString footer;  // the studio's remark

    // From the studio record (U_Company, ID 1); all empty when it cannot be read.
    static StudioLines read(Database &db, const TCatalogue *catalogue);
};

} // namespace tyke
