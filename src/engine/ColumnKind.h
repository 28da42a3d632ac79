// Storage kinds of columns, as the translator types expressions by them.
#pragma once
#include <QString>

namespace tyke {

enum class ColumnKind { Unknown, Text, Integer, Double, Money, Date, Flag, Blob };

// Declared SQLite type names the studio schema uses for each kind. Text types
// carry COLLATE NOCASE so that '=' ignores ASCII case, as Jet's does.
ColumnKind columnKindFromDeclaredType(const QString &declared);
QString declaredTypeForKind(ColumnKind kind);

} // namespace tyke
