// The tables of the studio's two database files, as versioned schema steps.
#pragma once
#include "engine/SchemaDefinition.h"

namespace tyke {

// The main database ("Tykeshot") and the SMS database ("Sindle"), schema only;
// the starting content is attached by the resources library.
SchemaDefinition studioMainSchema();
SchemaDefinition studioSmsSchema();

// Column of the code's own view of the schema, for tests and the catalogue checks.
struct SchemaColumn {
    QString table;
    QString column;
    QString kind; // T text, M memo, I integer, D double, C currency, DT date, F flag, B picture
};
std::vector<SchemaColumn> studioMainColumns();
std::vector<SchemaColumn> studioSmsColumns();

} // namespace tyke
