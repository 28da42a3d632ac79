// Reading SQLite values the way Jet's functions read their arguments, and
// returning results; shared by the jet_* function files.
#pragma once
#include "engine/JetDateMath.h"

#include <QString>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace tyke::jetvalue {

std::string_view textOf(sqlite3_value *v);
void resultQString(sqlite3_context *ctx, const QString &s);
void resultMoment(sqlite3_context *ctx, const jetdate::Moment &m);
// Whole numbers come back as integers, others as reals.
void resultNumber(sqlite3_context *ctx, double d);
void mismatch(sqlite3_context *ctx);
// Jet reads a string as a number when all of it (blanks aside) is one.
bool parseNumber(std::string_view s, double *out);
// A value as a number: numbers as they are, numeric text read; false for anything else.
bool numberOf(sqlite3_value *v, double *out);
bool isNumberValue(sqlite3_value *v);
// 1 date read, 0 NULL, -1 not a date.
int momentOf(sqlite3_value *v, jetdate::Moment *m);
QString textValue(sqlite3_value *v);
// Appends a value's text the Jet way (numbers without SQLite's ".0").
void appendText(std::string &out, sqlite3_value *v);

} // namespace tyke::jetvalue
