// Fills the condition templates of the query bars: "%s" left to right, "%%" as one "%".
#pragma once
#include <QString>
#include <QStringList>

namespace tyke::querytext {

// The template with each "%s" replaced by the next argument (missing ones by nothing).
QString fill(const QString &tmpl, const QStringList &args);
// The template of the string table under key, filled.
QString fillKey(const QString &key, const QStringList &args);

} // namespace tyke::querytext
